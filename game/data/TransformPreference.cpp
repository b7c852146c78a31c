#include "game/data/TransformPreference.h"

#include "game/data/StoredPlace.h"

#include "engine/core/PlayerPrefs.h"

#include <cmath>

namespace game {

using namespace engine;

void TransformPreference::Start() {
    rect = GetComponent<ui::RectTransform>();
    defaultPos = transform()->position();
    Load();
}

void TransformPreference::MoveTo(Vector2 p) {
    if (rect) rect->transform()->SetPosition({p.x, p.y, 0});
}

void TransformPreference::Load() {
    if (saveName.empty() || !rect) return;
    const std::string text = PlayerPrefs::GetString(saveName);
    if (text.empty()) return;
    std::optional<Vector2> p = ParseStoredPlace(text);
    if (!p) {
        Log::Warning("TransformPreference - the stored place of {} cannot be read; the laid-out place is kept",
                     saveName);
        return;
    }
    // a place stored on a larger window (or edited by hand) must not leave the control
    // out of reach: it is held on the screen
    const Vector2 screen = Input::screenSize();
    p->x = Mathf::Clamp(p->x, 0.0f, screen.x);
    p->y = Mathf::Clamp(p->y, 0.0f, screen.y);
    MoveTo(*p);
    UpdateTarget();
}

void TransformPreference::OnDrag(ui::PointerEventData& e) { MoveTo(e.position); }

void TransformPreference::OnEndDrag(ui::PointerEventData&) { Save(); }

void TransformPreference::Save() {
    if (saveName.empty() || !rect) return;
    const Vector3 p = rect->transform()->position();
    PlayerPrefs::SetString(saveName, WriteStoredPlace(p));
    // written at once: a layout the player took the trouble to arrange must not wait
    // for a clean exit
    PlayerPrefs::Save();
    UpdateTarget();
}

void TransformPreference::UpdateTarget() {
    if (updateTarget && rect) updateTarget->transform()->SetPosition(rect->transform()->position());
}

void TransformPreference::Forget() {
    if (rect) rect->transform()->SetPosition(defaultPos);
    if (saveName.empty()) return;
    PlayerPrefs::DeleteKey(saveName);
    PlayerPrefs::Save();
}

} // namespace game

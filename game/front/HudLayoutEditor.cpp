/*
 * Opens and closes the layer of drag handles and carries their places over to the controls.
 * Visibility and pointer input are switched together in Show, while the object itself stays
 * active. Mirroring and resetting work on the handles, going through each handle's
 * TransformPreference to store or forget its place.
 */
#include "game/front/HudLayoutEditor.h"

#include "engine/ui/RectTransform.h"

namespace game {

using namespace engine;

void HudLayoutEditor::Awake() { Show(false); }

void HudLayoutEditor::Show(bool on) {
    open_ = on;
    if (ui::CanvasGroup* g = group.get()) {
        g->SetAlpha(on ? 1.0f : 0.0f);
        g->interactable = on;
        g->blocksRaycasts = on;
    }
}

void HudLayoutEditor::Open() {
    if (GameObject* r = returnTo.get()) r->SetActive(false);
    // above whatever the scene laid out after it
    transform()->SetAsLastSibling();
    Show(true);
}

void HudLayoutEditor::Close() {
    for (auto& h : handles)
        if (h) h->UpdateTarget();
    Show(false);
    if (GameObject* r = returnTo.get()) r->SetActive(true);
}

void HudLayoutEditor::LeftHanded() {
    const float width = Input::screenSize().x;
    for (auto& h : handles) {
        TransformPreference* p = h.get();
        ui::RectTransform* rt = p ? p->rect.get() : nullptr;
        if (!rt) continue;
        // the rectangle's box mirrored, whatever its pivot
        const ui::Rect box = rt->screenRect();
        // Moves the box so its left gap becomes its right gap: on a width of 1000, a box from 100
        // to 300 shifts by 600 to 700..900.
        const float dx = (width - box.xMax()) - box.x;
        Vector3 at = rt->transform()->position();
        rt->transform()->SetPosition({at.x + dx, at.y, at.z});
        p->Save();
    }
}

void HudLayoutEditor::ResetLayout() {
    for (auto& h : handles)
        if (TransformPreference* p = h.get()) {
            // The stored place is dropped first, then the control is brought to its handle.
            p->Forget();
            p->UpdateTarget();
        }
}

} // namespace game

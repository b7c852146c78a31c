/*
 * Shows and hides a dialog with two tweens, one on the box's scale and one on the group's alpha.
 * Open activates the object first and then animates both in; Close animates them out and
 * deactivates the object when the alpha tween completes. Each kills the running tweens before
 * starting its own, so that an opening and a closing never pull on the same value.
 */
#include "game/front/DialogModal.h"

#include "game/audio/AudioBox.h"

#include "engine/anim/Tween.h"

namespace game {

using namespace engine;

void DialogModal::Start() {
    if (rect) {
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
    }
    // opened by another component's first run in the same frame: it stays open
    if (!openedEarly_) gameObject()->SetActive(false);
}

bool DialogModal::isOpen() const { return gameObject()->activeSelf() && !closing_; }

void DialogModal::Open() {
    closing_ = false;
    openedEarly_ = true;
    gameObject()->SetActive(true);
    if (box) {
        Tween::Kill(box.get());
        box->SetLocalScale(Vector3::zero());
        Tween::Scale(box.get(), 1.0f, 0.3f)->From(Vector3::zero())->SetEase(Ease::OutBack);
    }
    if (ui::CanvasGroup* g = canvasGroup.get()) {
        Tween::Kill(g);
        // Starts from the current alpha, so reopening halfway through a fade carries on from
        // there.
        Tween::To<float>(g, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, 1.0f, 0.3f);
    }
}

void DialogModal::Close() {
    AudioBox::Play("ui/click");
    closing_ = true;
    if (box) {
        Tween::Kill(box.get());
        Tween::Scale(box.get(), 1.2f, 0.2f);
    }
    ui::CanvasGroup* g = canvasGroup.get();
    if (!g) {
        gameObject()->SetActive(false);
        return;
    }
    Tween::Kill(g);
    // The completion runs after the fade, when the dialog may already be destroyed; the Ref is
    // tested before any member is touched.
    Ref<GameObject> self(gameObject());
    Tween::To<float>(g, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, 0.0f, 0.3f)
        ->SetEase(Ease::OutExpo)
        ->OnComplete([this, self] {
            if (!self) return;
            self->SetActive(false);
            closing_ = false;
        });
}

void DialogModal::CloseGroup() {
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (auto* d = t->GetChild(i)->GetComponent<DialogModal>()) d->Close();
}

} // namespace game

#include "game/world/WorldKeys.h"

#include "game/front/DialogModal.h"
#include "game/world/WorldController.h"

#include "engine/ui/InputField.h"

namespace game {

using namespace engine;

DialogModal* WorldKeys::OpenDialog() const {
    WorldController* w = WorldController::Instance;
    Transform* list = w && w->dialogModalList ? w->dialogModalList->transform() : nullptr;
    for (int i = 0; list && i < list->childCount(); ++i)
        if (auto* d = list->GetChild(i)->GetComponent<DialogModal>(); d && d->isOpen()) return d;
    return nullptr;
}

void WorldKeys::Update() {
    WorldController* w = WorldController::Instance;
    if (!w || ui::InputField::AnyFocused()) return;
    if (DialogModal* d = OpenDialog()) {
        if (Input::GetKeyDown(Key::Escape) || Input::GetKeyDown(Key::Return)) d->Close();
        return;
    }
    if (Input::GetKeyDown(Key::Escape) && w->mode() != WorldController::Mode::Main) {
        w->ModeMain();
        return;
    }
    if (w->mode() != WorldController::Mode::Campaign) return;
    auto usable = [](const Ref<ui::Button>& b) { return b && b->IsInteractable(); };
    const float wheel = Input::mouseScrollDelta().y;
    // the wheel turned away from the player pages back, like a list scrolling up
    if (Input::GetKeyDown(Key::Left) || wheel > 0) {
        if (usable(w->campaignScene.prevBtn)) w->PrevMap();
    } else if (Input::GetKeyDown(Key::Right) || wheel < 0) {
        if (usable(w->campaignScene.nextBtn)) w->NextMap();
    }
}

} // namespace game

#include "game/world/WorldKeys.h"

#include "game/world/WorldController.h"

#include "engine/ui/InputField.h"

namespace game {

using namespace engine;

void WorldKeys::Update() {
    WorldController* w = WorldController::Instance;
    if (!w || w->mode() != WorldController::Mode::Campaign || ui::InputField::AnyFocused()) return;
    auto usable = [](const Ref<ui::Button>& b) { return b && b->IsInteractable(); };
    const float wheel = Input::mouseScrollDelta().y;
    // turned away from the player it pages back, like a list scrolling up
    if (wheel > 0 && usable(w->campaignScene.prevBtn)) w->PrevMap();
    else if (wheel < 0 && usable(w->campaignScene.nextBtn)) w->NextMap();
}

} // namespace game

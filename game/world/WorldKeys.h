#pragma once
// The mouse wheel pages the stage map in the Campaign mode, as far as the page arrows
// allow (the arrows themselves answer the arrow keys, dialogs and back buttons Escape).

#include "engine/core/Engine.h"

namespace game {

class WorldKeys : public engine::Behaviour {
public:
    void Update() override;
};

} // namespace game

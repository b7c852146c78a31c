#pragma once
// The world menu at a desk: Escape closes the open dialog or goes back to the Main
// mode, Enter confirms the open dialog, and in the Campaign mode the arrow keys and
// the mouse wheel page the stage map (as far as the page arrows allow). Keys typed
// into a text field stay there.

#include "engine/core/Engine.h"

namespace game {

class DialogModal;

class WorldKeys : public engine::Behaviour {
public:
    void Update() override;

private:
    DialogModal* OpenDialog() const;
};

} // namespace game

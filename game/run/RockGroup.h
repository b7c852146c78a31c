#pragma once
// A pile of rocks held still until the vehicle comes near, then let go once.

#include "engine/core/Engine.h"

#include <vector>

namespace engine {
class Rigidbody;
}

namespace game {

class RockGroup : public engine::Behaviour {
public:
    /// metres ahead of the vehicle's position one second from now at which the rocks fall
    static constexpr float kReleaseDistance = 80;
    /// the bodies of the group's object and its descendants, found at first run
    std::vector<engine::Ref<engine::Rigidbody>> childRbList;

    void Start() override;
    void Update() override;
};

} // namespace game

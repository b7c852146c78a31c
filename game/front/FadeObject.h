#pragma once
// Camera occlusion fade: scenery between the camera and the player's vehicle turns
// see-through so that it never hides the vehicle.
//
// Every such object carries a FadeObject (on the object that has the collider). One
// FadeObjectManager per scene sweeps a box from the main camera to the player each
// physics step; what it touches gets the see-through material in every slot of every
// mesh, what it touched the step before and misses now gets its own materials back.
// Materials are swapped once on entering and once on leaving, never every step.

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Material.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Renderer;
}

namespace game {

class FadeObject : public engine::Behaviour {
public:
    /// put on every slot of every mesh while faded
    std::shared_ptr<engine::Material> fadeMaterial;
    /// the faded opacity; the look is the fade material's, nothing reads this
    float fadeTo = 0.25f;
    bool faded = false;
    /// each mesh renderer of the object and its active children with its shared
    /// materials, recorded when it first runs (in hierarchy order)
    std::vector<std::pair<engine::Ref<engine::Renderer>, std::vector<std::shared_ptr<engine::Material>>>>
        meshMaterial;

    /// fades the object, unless it already is
    void TryFade();
    /// puts the recorded materials back, unless the object is gone
    void Resume();

    /// a manager starts or stops listing the object; the last one to let go resumes
    /// it, so that two managers over one object do not undo each other's fade
    void Hold() { ++holders_; }
    void Release();

    void Start() override;

private:
    void Record();
    bool recorded_ = false;
    int holders_ = 0;
};

class FadeObjectManager : public engine::Behaviour {
public:
    /// the layers the sweep can hit
    int layerMask = ~0;
    /// half extents of the swept box, metres (a 2 m cube by default)
    engine::Vector3 boxCastSize{1, 1, 1};
    /// added to the sweep's start and direction
    engine::Vector3 boxCastCenter{0, 0, 0};
    std::string playerTag = "Player";
    engine::Ref<engine::GameObject> player;
    /// the objects faded by the last sweep
    std::vector<engine::Ref<FadeObject>> fadeObjectList;
    /// whether trigger volumes count (scenery with no solid body, a tree's crown, is
    /// given a trigger volume to be found by)
    engine::QueryTriggerInteraction triggers = engine::QueryTriggerInteraction::Collide;

    void FixedUpdate() override;
    /// a manager that stops gives back what it faded
    void OnDisable() override;

private:
    // kept between steps so that a warm sweep allocates nothing
    std::vector<engine::RaycastHit> hits_;
    std::vector<engine::Ref<FadeObject>> next_;
};

} // namespace game

#pragma once
// The builder every vehicle template shares: body, wheels, module list, pick-up reach,
// smoke, fire, road noise, driver and reset bubble, all in the layout the vehicle code
// reads. A vehicle differs by its frame (sizes, handling), its dressing and its skill.

#include "content/vehicles/VehicleSheet.h"

#include "game/vehicle/Vehicle.h"

#include "engine/anim/CameraShaker.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <memory>
#include <string>

namespace content::kit {

constexpr int kBodyLayer = game::Vehicle::kPlayerLayer;

/// the shared materials of one vehicle, named after it
struct Looks {
    std::shared_ptr<engine::Material> steel, dark, glass, tyre, tank, olive, brass, skin, shirt, lamp, fire;
    static const Looks& For(const std::string& vehicle);
};

engine::GameObject* Node(const std::string& name, engine::Transform* parent, engine::Vector3 at = {},
                         int layer = kBodyLayer);
/// a primitive part: `size` is its local scale, `euler` its local turn in degrees
engine::GameObject* Part(const std::string& name, engine::Transform* parent, engine::PrimitiveType type,
                         engine::Vector3 at, engine::Vector3 size, std::shared_ptr<engine::Material> material,
                         engine::Vector3 euler = {});
/// a cylinder lying across the car (wheels, drums)
engine::GameObject* CrossCylinder(const std::string& name, engine::Transform* parent, engine::Vector3 at, float radius,
                                  float width, std::shared_ptr<engine::Material> material);
/// a cylinder pointing along the car (barrels, pipes)
engine::GameObject* LengthCylinder(const std::string& name, engine::Transform* parent, engine::Vector3 at,
                                   float radius, float length, std::shared_ptr<engine::Material> material);

/// what a skill builder gets: the vehicle, its root and the module list
struct Build {
    const std::string& name;
    const VehicleSheet& sheet;
    const Looks& looks;
    game::Vehicle* vehicle;
    engine::Transform* root;
    engine::Transform* moduleList;
};

struct Frame {
    std::string name;
    engine::VehicleDef def;
    /// the painted hull box and its centre height
    engine::Vector3 bodySize{1.8f, 0.6f, 4.0f};
    float bodyY = 0.2f;
    /// the skid plate under the floor
    float skidY = -0.14f;
    engine::Vector3 skidSize{1.6f, 0.08f, 3.6f};
    /// the painted cabin box; its centre
    engine::Vector3 cabinSize{1.5f, 0.55f, 1.9f};
    engine::Vector3 cabinAt{0, 0.75f, -0.2f};
    float wheelX = 0.8f, wheelZ = 1.3f, wheelY = -0.3f, wheelRadius = 0.35f, wheelWidth = 0.26f;
    /// the bolt-on modules are drawn for the Golf's hull; this stretches them to another
    engine::Vector3 moduleScale{1, 1, 1};
    /// moves the gun ring from the Golf's roof to this vehicle's
    engine::Vector3 weaponOffset{};
    engine::Vector3 driverAt{-0.35f, 0.45f, -0.15f};
    engine::ShakePreset crashShake{.strength = 1.2f, .frequency = 14, .sustain = 0.15f, .fadeOut = 0.45f};
    /// extra looks on the root (a pickup's bed, a plough)
    std::function<void(const Build&)> dress;
    /// fills one skill variant object ("1" is variant 0, "2" variant 1)
    std::function<void(const Build&, engine::GameObject* variant, int index)> skill;
};

/// the whole template of `frame`, with its sheet read from assets/vehicles/<name>.json
engine::GameObject* BuildVehicle(const Frame& frame);

} // namespace content::kit

// The hazards' templates: the blasts of bombs, mines, fuel barrels and the boss's
// rockets, and the landmine that some road pieces carry. Bombs and mines hurt the vehicle directly;
// their blasts only blow up bodies nearby and push loose ones. The boss's rockets hurt
// through their blast alone.

#include "content/effects/Blasts.h"
#include "content/enemies/Enemies.h"

#include "game/enemies/Hazards.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

#include <memory>

namespace content {

using namespace engine;

GameObject* BuildLandmine(Transform* parent) {
    GameObject* root = GameObject::Create("Landmine", parent);
    root->layer = kHazardLayer;
    auto* trigger = root->AddComponent<SphereCollider>(1.1f, Vector3{0, 0.3f, 0});
    trigger->SetIsTrigger(true);
    static const auto casing = std::make_shared<Material>("Landmine Casing", Color(0.2f, 0.22f, 0.16f));
    static const auto fuse = [] {
        auto m = std::make_shared<Material>("Landmine Fuse", Color(0.9f, 0.1f, 0.05f));
        m->EnableKeyword("_EMISSION");
        m->SetColor("_EmissionColor", Color(1.0f, 0.15f, 0.05f));
        return m;
    }();
    GameObject* body = CreatePrimitive(PrimitiveType::Cylinder, casing, root->transform());
    body->name = "Casing";
    body->layer = kHazardLayer;
    body->transform()->SetLocalPosition({0, 0.06f, 0});
    body->transform()->SetLocalScale({0.7f, 0.06f, 0.7f});
    GameObject* top = CreatePrimitive(PrimitiveType::Sphere, fuse, root->transform());
    top->name = "Fuse";
    top->layer = kHazardLayer;
    top->transform()->SetLocalPosition({0, 0.14f, 0});
    top->transform()->SetLocalScale({0.16f, 0.1f, 0.16f});
    auto* glow = top->AddComponent<Light>();
    glow->type = LightType::Point;
    glow->range = 3;
    glow->intensity = 1.5f;
    glow->color = Color(1, 0.2f, 0.1f);
    auto* mine = root->AddComponent<game::ZombieLandmine>();
    mine->explodeFx = Resources::LoadObject("Effects/Blast/Mine");
    return root;
}

void RegisterHazards() {
    Resources::Register("Effects/Blast/Bomb", [] {
        return effects::BuildBlast({.radius = 4, .damage = 0, .power = 5000, .size = 1.4f,
                                   .tally = game::HazardTally::Source::Bomb});
    });
    Resources::Register("Effects/Blast/Mine", [] {
        return effects::BuildBlast({.radius = 4, .damage = 0, .power = 6000, .size = 1.8f,
                                   .tally = game::HazardTally::Source::Mine});
    });
    Resources::Register("Effects/Blast/BossRocket", [] {
        return effects::BuildBlast({.radius = 4,
                                   .damage = 10,
                                   .power = 8000,
                                   .size = 1.6f,
                                   .damagePlayer = true,
                                   .tally = game::HazardTally::Source::Boss});
    });
    // a barrel of fuel on the roadside: it goes up when the vehicle (or a body it throws)
    // knocks it, blowing apart the zombies about it and sparing the vehicle
    Resources::Register("Effects/Blast/Barrel", [] {
        return effects::BuildBlast({.radius = 6, .damage = 0, .power = 7000, .size = 2});
    });
    Resources::Register("Hazards/Landmine", [] { return BuildLandmine(); });
}

} // namespace content

/*
 * Builds the hazards and supplies that road pieces ask for. Each public function first compares
 * the current road level with a minimum and returns null, with nothing created, when it is too
 * low. MineSlot and Supplies put their variants side by side under one slot node and then add the
 * random components that pick and shift them. Sapling is instead a single body held by a breakable
 * joint.
 */
#include "content/road/RoadHazards.h"

#include "content/enemies/Enemies.h"
#include "content/packs/Packs.h"
#include "content/road/Blocks.h"
#include "content/road/Scenery.h"

#include "game/enemies/Character.h"
#include "game/enemies/Hazards.h"
#include "game/front/dressing/RandomDressing.h"
#include "game/front/dressing/SceneDressing.h"
#include "game/run/LevelObject.h"
#include "game/vehicle/Vehicle.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"

#include <memory>

namespace content::road::hazards {

using namespace engine;

namespace {

using MaterialPtr = std::shared_ptr<Material>;

struct Palette {
    MaterialPtr bark = std::make_shared<Material>("SaplingBark", Color{0.42f, 0.3f, 0.2f, 1});
    MaterialPtr leaves = std::make_shared<Material>("SaplingLeaves", Color{0.28f, 0.5f, 0.22f, 1});
    MaterialPtr crate = std::make_shared<Material>("SupplyCrate", Color{0.36f, 0.42f, 0.26f, 1});
    MaterialPtr stencil = std::make_shared<Material>("SupplyStencil", Color{0.9f, 0.85f, 0.6f, 1});
    MaterialPtr barrel = std::make_shared<Material>("FuelBarrel", Color{0.78f, 0.16f, 0.1f, 1});
    MaterialPtr band = std::make_shared<Material>("FuelBarrelBand", Color{0.95f, 0.8f, 0.15f, 1});
};

Palette& P() {
    static Palette p;
    return p;
}

GameObject* Node(const char* name, Transform* parent, Vector3 at = {}) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->SetLocalPosition(at);
    return g;
}

/// a loose prop knocked open by the vehicle, or by a body it throws
void Deploys(GameObject* g, const char* templ, float chance) {
    auto* deploy = g->AddComponent<game::CollisionDeploy>();
    // A mask with one bit per layer, so 1 << 6 stands for layer 6. A layer left out of it does not
    // open the prop.
    deploy->collisionLayer =
        (1 << game::Vehicle::kPlayerLayer) | (1 << 6) | (1 << game::Character::kDeadLayer);
    // Looked up while the piece is being built, so the template has to be registered by then.
    deploy->deployObject = Resources::LoadObject(templ);
    deploy->chance = chance;
}

/// a prop that moves once the car comes near and is cleared when far behind
void Loose(GameObject* g, float mass) {
    g->layer = scenery::kNoCrashLayer;
    g->AddComponent<Rigidbody>(RigidbodyDef{.mass = mass, .angularDrag = 0.4f});
    g->AddComponent<game::RigidbodyHelper>();
    g->AddComponent<game::AutoDestroy>();
}

/// whether the piece being laid is on a road of `level` or higher
bool FromLevel(int level) { return game::LevelObjectGroup::CurrentLevel() >= level; }

} // namespace

GameObject* MineSlot(Transform* piece, Vector3 at, int fromLevel) {
    if (!FromLevel(fromLevel)) return nullptr;
    GameObject* slot = Node("Mine", piece, at);
    BuildLandmine(slot->transform());
    // Two empty nodes beside the mine make three children, so an even pick lays a mine one time in
    // three.
    Node("Nothing", slot->transform());
    Node("Nothing", slot->transform());
    slot->AddComponent<game::RandomChild>();
    slot->AddComponent<game::RandomTransform>()->randomPosition.radius = {1.5f, 0, 3};
    return slot;
}

GameObject* Sapling(Transform* piece, Vector3 at, float height) {
    if (!FromLevel(kFirstLevel)) return nullptr;
    GameObject* t = Node("Sapling", piece, at);
    // no crash damage: it gives way, the joint's pull slows the car a little
    t->layer = scenery::kNoCrashLayer;
    // The node's origin is at the foot, so the box is raised by half the height to stand on the
    // ground.
    t->AddComponent<BoxCollider>(Vector3{0.5f, height, 0.5f}, Vector3{0, height / 2, 0});
    t->AddComponent<Rigidbody>(RigidbodyDef{.mass = kSaplingMass, .angularDrag = 0.3f});
    auto* root = t->AddComponent<FixedJoint>();
    // Force and torque share one limit, so a hard enough pull or twist frees the sapling. The
    // joint needs the Rigidbody added above it.
    root->breakForce = kSaplingBreakForce;
    root->breakTorque = kSaplingBreakForce;
    t->AddComponent<game::Tree>();
    Block(t->transform(), "Trunk", PrimitiveType::Cylinder, P().bark, {0, height * 0.35f, 0},
          {0.3f, height * 0.35f, 0.3f});
    // For a 3.2 m sapling the crown is 1.6 m tall about y = 2.4, so its top ends level with the
    // box at 3.2.
    Block(t->transform(), "Crown", PrimitiveType::Sphere, P().leaves, {0, height * 0.75f, 0},
          {height * 0.45f, height * 0.5f, height * 0.45f});
    return t;
}

GameObject* Supplies(Transform* piece, Vector3 at) {
    if (!FromLevel(kFirstLevel)) return nullptr;
    GameObject* slot = Node("Supplies", piece, at);
    GameObject* crate = Block(slot->transform(), "SupplyCrate", PrimitiveType::Cube, P().crate, {0, 0.5f, 0},
                              {1, 1, 1});
    crate->AddComponent<BoxCollider>();
    // A child of the crate, so it moves with it; 0.51 sets it just proud of the top face at 0.5.
    Block(crate->transform(), "Stencil", PrimitiveType::Cube, P().stencil, {0, 0.51f, 0}, {0.6f, 0.02f, 0.2f});
    Loose(crate, 20);
    // Index 2 is "Packs/Ammo"; reordering kPaths would change what the crates hold.
    Deploys(crate, packs::kPaths[2], kCrateChance);

    GameObject* barrel = Block(slot->transform(), "FuelBarrel", PrimitiveType::Cylinder, P().barrel, {0, 0.5f, 0},
                               {0.6f, 0.5f, 0.6f});
    // Local sizes, before the barrel's scale: radius 0.5 x 0.6 = 0.3 m and height 2 x 0.5 = 1 m.
    barrel->AddComponent<CapsuleCollider>(0.5f, 2.0f);
    Block(barrel->transform(), "Band", PrimitiveType::Cylinder, P().band, {0, 0.4f, 0}, {1.04f, 0.08f, 1.04f});
    Loose(barrel, 30);
    Deploys(barrel, "Effects/Blast/Barrel", 1);

    // The third choice beside crate and barrel: an empty roadside. The random components come
    // after it, once the variants exist.
    Node("Nothing", slot->transform());
    slot->AddComponent<game::RandomChild>();
    slot->AddComponent<game::RandomRotation>()->step = 45;
    slot->AddComponent<game::RandomTransform>()->randomPosition.radius = {0.8f, 0, 2};
    return slot;
}

} // namespace content::road::hazards

/*
 * Builds the scenery beside the road and in the showroom. House, Tree and Prop work alike: a slot
 * node at the asked place, several complete variants as its children, then DressSlot, whose random
 * components pick, turn and shift them. Houses and trees also get SeeThrough, which gives them a
 * transparent material for the manager made by AddOcclusionFade. That manager is limited to layer
 * 0, and Loose moves props to another layer, which keeps them out of it. Paints and fade materials
 * are shared between the objects.
 */
#include "content/road/Scenery.h"

#include "content/road/Blocks.h"
#include "content/effects/Fire.h"

#include "game/front/FadeObject.h"
#include "game/front/dressing/RandomDressing.h"
#include "game/front/dressing/SceneDressing.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/render/effects/ParticleSystem.h"
#include "engine/render/passes/EffectsPass.h"

#include <memory>
#include <utility>
#include <vector>

namespace content::road::scenery {

using namespace engine;
using MaterialPtr = std::shared_ptr<Material>;

namespace {

MaterialPtr Paint(const char* name, Color c) { return std::make_shared<Material>(name, c); }

// The vectors are lists for RandomPaint to choose from. Entry 0 is the paint a block is built
// with, and for walls and leaves also the fade tint, so no list may be empty.
struct Palette {
    std::vector<MaterialPtr> walls = {Paint("Wall", {0.82f, 0.76f, 0.64f, 1}), Paint("WallBlue", {0.6f, 0.66f, 0.72f, 1}),
                                      Paint("WallSage", {0.66f, 0.72f, 0.6f, 1}), Paint("WallRose", {0.8f, 0.62f, 0.56f, 1})};
    std::vector<MaterialPtr> roofs = {Paint("Roof", {0.55f, 0.24f, 0.18f, 1}), Paint("RoofSlate", {0.3f, 0.32f, 0.36f, 1}),
                                      Paint("RoofMoss", {0.3f, 0.38f, 0.26f, 1})};
    std::vector<MaterialPtr> leaves = {Paint("Leaves", {0.2f, 0.45f, 0.24f, 1}), Paint("LeavesDark", {0.14f, 0.34f, 0.2f, 1}),
                                       Paint("LeavesAutumn", {0.62f, 0.42f, 0.16f, 1})};
    MaterialPtr barn = Paint("Barn", {0.58f, 0.16f, 0.12f, 1});
    MaterialPtr barnRoof = Paint("BarnRoof", {0.25f, 0.24f, 0.24f, 1});
    MaterialPtr wood = Paint("Wood", {0.48f, 0.33f, 0.2f, 1});
    MaterialPtr darkWood = Paint("DeadWood", {0.3f, 0.25f, 0.21f, 1});
    MaterialPtr stone = Paint("Stone", {0.52f, 0.52f, 0.55f, 1});
    MaterialPtr soot = Paint("Soot", {0.16f, 0.15f, 0.15f, 1});
    MaterialPtr glass = Paint("Window", {0.22f, 0.27f, 0.32f, 1});
    MaterialPtr crate = Paint("Crate", {0.66f, 0.5f, 0.3f, 1});
    std::vector<MaterialPtr> barrels = {Paint("BarrelRust", {0.45f, 0.28f, 0.18f, 1}),
                                        Paint("BarrelBlue", {0.2f, 0.32f, 0.55f, 1}),
                                        Paint("BarrelRed", {0.62f, 0.16f, 0.12f, 1})};
    MaterialPtr lamp = Paint("Lamp", {0.25f, 0.22f, 0.2f, 1});
    MaterialPtr steel = Paint("Steel", {0.4f, 0.42f, 0.45f, 1});
};

Palette& P() {
    static Palette p;
    return p;
}

/// one see-through material per tint, shared by everything of that look
MaterialPtr FadeMaterial(Color tint) {
    // The cache lives as long as the program. A linear search will do, since the tints come from a
    // handful of fixed paints.
    static std::vector<std::pair<Color, MaterialPtr>> made;
    for (auto& [c, m] : made)
        if (c == tint) return m;
    // The tint's own alpha is dropped for 0.28.
    auto m = std::make_shared<Material>("SeeThrough", Color{tint.r, tint.g, tint.b, 0.28f});
    m->transparent = true;
    made.emplace_back(tint, m);
    return m;
}

GameObject* Node(const char* name, Transform* parent, Vector3 at = {}) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->SetLocalPosition(at);
    return g;
}

void RandomPaint(GameObject* g, const std::vector<MaterialPtr>& seeds) {
    g->AddComponent<game::RandomMeshRenderer>()->materialSeed = seeds;
}

/// the slot's dressing, added after its variants: which one, its turn, its place
void DressSlot(GameObject* slot, int turnStep, Vector3 radius, Vector3 grow = {1, 1, 1}) {
    slot->AddComponent<game::RandomChild>();
    slot->AddComponent<game::RandomRotation>()->step = turnStep;
    slot->AddComponent<game::RandomTransform>()->randomPosition.radius = radius;
    // Scaling is added only when grow differs from 1 on some axis; houses and props leave it out.
    if (!(grow == Vector3{1, 1, 1})) slot->AddComponent<game::RandomScale>()->multipler = grow;
}

void Cottage(Transform* slot, Vector3 size) {
    GameObject* h = Node("Cottage", slot);
    // One box on the root stands for the whole house; roof, door and windows add no colliders. It
    // is raised by half its height because the node's origin is on the ground.
    h->AddComponent<BoxCollider>(size, Vector3{0, size.y / 2, 0});
    RandomPaint(Block(h->transform(), "Walls", PrimitiveType::Cube, P().walls[0], {0, size.y / 2, 0}, size), P().walls);
    // The roof is half as tall as the walls and centred a quarter of their height above them, so
    // it rests on top: over 3.5 m walls it spans 3.5 to 5.25 m. It overhangs by 0.2 m on each
    // side.
    RandomPaint(Block(h->transform(), "Roof", PrimitiveType::Wedge, P().roofs[0], {0, size.y + size.y * 0.25f, 0},
                      {size.x + 0.4f, size.y * 0.5f, size.z + 0.4f}),
                P().roofs);
    // Centred 0.02 m outside the wall, so the front face stands clear of the wall's plane and does
    // not flicker against it.
    Block(h->transform(), "Door", PrimitiveType::Cube, P().wood, {0, 0.9f, -size.z / 2 - 0.02f}, {1, 1.8f, 0.05f});
    for (float side : {-1.0f, 1.0f})
        Block(h->transform(), "Window", PrimitiveType::Cube, P().glass, {side * size.x * 0.3f, size.y * 0.6f, -size.z / 2 - 0.02f},
              {0.9f, 0.8f, 0.05f});
    // The tint is that of walls[0] whichever paint is drawn, so the cottages share one fade
    // material.
    SeeThrough(h, P().walls[0]->color());
}

void Barn(Transform* slot, Vector3 size) {
    // Larger than the size asked for: 6 by 3.5 by 7 m becomes 6.9 by 4.725 by 7.7. Leave room for
    // this when placing a house.
    const Vector3 s{size.x * 1.15f, size.y * 1.35f, size.z * 1.1f};
    GameObject* h = Node("Barn", slot);
    h->AddComponent<BoxCollider>(s, Vector3{0, s.y / 2, 0});
    Block(h->transform(), "Walls", PrimitiveType::Cube, P().barn, {0, s.y / 2, 0}, s);
    Block(h->transform(), "Roof", PrimitiveType::Wedge, P().barnRoof, {0, s.y + s.y * 0.3f, 0},
          {s.x + 0.5f, s.y * 0.6f, s.z + 0.4f});
    Block(h->transform(), "Gate", PrimitiveType::Cube, P().wood, {0, 1.4f, -s.z / 2 - 0.02f}, {2.4f, 2.8f, 0.05f});
    SeeThrough(h, P().barn->color());
}

void Ruin(Transform* slot, Vector3 size) {
    // Only the height shrinks: walls of 3.5 m are left standing at about 1.9 m.
    const Vector3 s{size.x, size.y * 0.55f, size.z};
    GameObject* h = Node("Ruin", slot);
    h->AddComponent<BoxCollider>(s, Vector3{0, s.y / 2, 0});
    Block(h->transform(), "Walls", PrimitiveType::Cube, P().stone, {0, s.y / 2, 0}, s);
    // A thin sooty slab over the top of the block, set in by 0.2 m on each side.
    Block(h->transform(), "Burnt", PrimitiveType::Cube, P().soot, {0, s.y + 0.05f, 0}, {s.x - 0.4f, 0.1f, s.z - 0.4f});
    Block(h->transform(), "Beam", PrimitiveType::Cube, P().darkWood, {0.4f, s.y + 0.6f, 0}, {0.25f, 0.25f, s.z * 0.9f},
          {0, 0, 18});
    SeeThrough(h, P().stone->color());
}

void Fir(Transform* slot, float height) {
    GameObject* t = Node("Fir", slot);
    // As a trigger the box does not stop a car. It wraps the whole tree and is wider than the
    // crown: 4.8 m against 2.52 m for a 6 m fir.
    t->AddComponent<BoxCollider>(Vector3{height * 0.8f, height, height * 0.8f}, Vector3{0, height / 2, 0})->SetIsTrigger(true);
    Block(t->transform(), "Trunk", PrimitiveType::Cylinder, P().wood, {0, height * 0.2f, 0}, {0.35f, height * 0.2f, 0.35f});
    // Offers just the two green paints; the autumn one is left to Broadleaf.
    RandomPaint(Block(t->transform(), "Crown", PrimitiveType::Cone, P().leaves[0], {0, height * 0.62f, 0},
                      {height * 0.42f, height * 0.7f, height * 0.42f}),
                {P().leaves[0], P().leaves[1]});
    SeeThrough(t, P().leaves[0]->color());
}

void Broadleaf(Transform* slot, float height) {
    GameObject* t = Node("Broadleaf", slot);
    t->AddComponent<BoxCollider>(Vector3{height * 0.8f, height, height * 0.8f}, Vector3{0, height / 2, 0})->SetIsTrigger(true);
    Block(t->transform(), "Trunk", PrimitiveType::Cylinder, P().wood, {0, height * 0.25f, 0}, {0.4f, height * 0.25f, 0.4f});
    // The crown is wider than it is tall, 0.62 against 0.52 of the height, and may take any of the
    // leaf paints.
    RandomPaint(Block(t->transform(), "Crown", PrimitiveType::Sphere, P().leaves[0], {0, height * 0.66f, 0},
                      {height * 0.62f, height * 0.52f, height * 0.62f}),
                P().leaves);
    SeeThrough(t, P().leaves[0]->color());
}

void DeadTree(Transform* slot, float height) {
    GameObject* t = Node("DeadTree", slot);
    // Narrower than the box of the leafy trees, 0.5 of the height instead of 0.8, as there is no
    // crown to cover.
    t->AddComponent<BoxCollider>(Vector3{height * 0.5f, height, height * 0.5f}, Vector3{0, height / 2, 0})->SetIsTrigger(true);
    Block(t->transform(), "Trunk", PrimitiveType::Cylinder, P().darkWood, {0, height * 0.4f, 0}, {0.3f, height * 0.4f, 0.3f});
    // The branches' sideways offsets are fixed in metres while their heights are shares of the
    // tree's, so a taller tree carries them higher but not further out.
    Block(t->transform(), "Branch", PrimitiveType::Cylinder, P().darkWood, {0.5f, height * 0.6f, 0},
          {0.14f, height * 0.18f, 0.14f}, {0, 0, -40});
    Block(t->transform(), "Branch", PrimitiveType::Cylinder, P().darkWood, {-0.4f, height * 0.7f, 0.2f},
          {0.12f, height * 0.14f, 0.12f}, {20, 0, 35});
    SeeThrough(t, P().darkWood->color());
}

/// a prop that moves once the car comes near and is cleared when far behind
void Loose(GameObject* g, float mass) {
    // Leaving layer 0 also takes the prop out of the mask set in AddOcclusionFade.
    g->layer = kNoCrashLayer;
    g->AddComponent<Rigidbody>(RigidbodyDef{.mass = mass, .angularDrag = 0.4f});
    g->AddComponent<game::RigidbodyHelper>();
    g->AddComponent<game::AutoDestroy>();
}

// Returns the node so that the caller can add to it, as BurningBarrel does.
GameObject* Fire(Transform* parent, Vector3 at) {
    GameObject* g = Node("Fire", parent, at);
    effects::AddFire(g, {.additive = true, .flicker = 1.8f});
    return g;
}

} // namespace

void DressShowroom(Transform* stage) {
    // a loose wood behind the platform, thinner toward the middle so the views stay open
    const Vector3 trees[] = {{-13, 0, 9},  {-9, 0, 14},  {-16, 0, 18}, {-5, 0, 22}, {4, 0, 24},
                             {10, 0, 16},  {15, 0, 11},  {18, 0, 20},  {-20, 0, 26}, {13, 0, 28}};
    // The same slots as on the road, so each tree here is also one of several variants.
    for (const Vector3& at : trees) Tree(stage, at, 6);
    BurningBarrel(stage, {-11, 0, 7});
    BurningBarrel(stage, {13, 0, -3});
    // clear of the way the vehicle on show drives off
    for (const Vector3& at : {Vector3{-6, 0, -2}, Vector3{7, 0, -4}}) Prop(stage, at);
}

void AddOcclusionFade() {
    // Each call makes another manager, so call this once per scene.
    GameObject* g = GameObject::Create("FadeObjectManager");
    // scenery lies on layer 0; the car's own colliders and the props are left out
    g->AddComponent<game::FadeObjectManager>()->layerMask = 1 << 0;
}

// Goes on the object that holds the collider, as the callers do, and not on its painted children.
void SeeThrough(GameObject* g, Color tint) { g->AddComponent<game::FadeObject>()->fadeMaterial = FadeMaterial(tint); }

GameObject* House(Transform* piece, Vector3 at, Vector3 size, float yaw) {
    GameObject* slot = Node("House", piece, at);
    // The yaw is set on the slot, so the variants below inherit it and are built unturned.
    slot->transform()->SetLocalEulerAngles({0, yaw, 0});
    Cottage(slot->transform(), size);
    Cottage(slot->transform(), size); // the cottage comes up twice as often as the others
    Barn(slot->transform(), size);
    Ruin(slot->transform(), size);
    DressSlot(slot, 6, {0.6f, 0, 1.5f});
    return slot;
}

GameObject* Tree(Transform* piece, Vector3 at, float height) {
    GameObject* slot = Node("Tree", piece, at);
    Fir(slot->transform(), height);
    Broadleaf(slot->transform(), height * 0.9f);
    // A second, taller fir: at height 6 the variants are firs of 6 and 6.6 m, a broadleaf of 5.4 m
    // and a dead tree of 4.8 m. An even pick gives a fir half the time.
    Fir(slot->transform(), height * 1.1f);
    DeadTree(slot->transform(), height * 0.8f);
    DressSlot(slot, 180, {0.7f, 0, 1.2f}, {1.2f, 1.35f, 1.2f});
    return slot;
}

GameObject* Prop(Transform* piece, Vector3 at) {
    GameObject* slot = Node("Prop", piece, at);
    GameObject* crate = Block(slot->transform(), "Crate", PrimitiveType::Cube, P().crate, {0, 0.45f, 0}, {0.9f, 0.9f, 0.9f});
    crate->AddComponent<BoxCollider>();
    Loose(crate, 15);
    GameObject* barrel = Block(slot->transform(), "Barrel", PrimitiveType::Cylinder, P().barrels[0], {0, 0.5f, 0},
                               {0.6f, 0.5f, 0.6f});
    // Sizes before the barrel's scale: radius 0.5 x 0.6 = 0.3 m, height 2 x 0.5 = 1 m.
    barrel->AddComponent<CapsuleCollider>(0.5f, 2.0f);
    RandomPaint(barrel, P().barrels);
    Loose(barrel, 25);
    GameObject* stack = Node("Stack", slot->transform());
    for (int i = 0; i < 2; ++i) {
        // Centres at 0.4 and 1.2 m let the two 0.8 m crates touch. The upper one is shifted by 0.2
        // m and turned by 25 degrees.
        GameObject* c = Block(stack->transform(), "Crate", PrimitiveType::Cube, P().crate, {i * 0.2f, 0.4f + i * 0.8f, 0},
                              {0.8f, 0.8f, 0.8f}, {0, i * 25.0f, 0});
        c->AddComponent<BoxCollider>();
        // Each crate has a body of its own, so the stack can fall apart when hit.
        Loose(c, 12);
    }
    // The fourth choice, so an even pick leaves one slot in four bare.
    Node("Nothing", slot->transform());
    DressSlot(slot, 180, {0.8f, 0, 2});
    return slot;
}

GameObject* BurningBarrel(Transform* piece, Vector3 at) {
    GameObject* g = Node("BurningBarrel", piece, at);
    GameObject* barrel = Block(g->transform(), "Barrel", PrimitiveType::Cylinder, P().barrels[0], {0, 0.5f, 0},
                               {0.7f, 0.5f, 0.7f});
    barrel->AddComponent<BoxCollider>();
    // Lit just above the barrel's top at 1 m. AutoDestroy sits on the fire alone; the barrel gets
    // no Rigidbody and stays put.
    Fire(g->transform(), {0, 1.05f, 0})->AddComponent<game::AutoDestroy>();
    // There is one variant only, so the barrel is shifted but needs no pick.
    g->AddComponent<game::RandomTransform>()->randomPosition.radius = {0.5f, 0, 1.5f};
    return g;
}

GameObject* WarningLamp(Transform* parent, Vector3 at, Color color) {
    GameObject* g = Block(parent, "WarningLamp", PrimitiveType::Sphere, P().lamp, at, {0.32f, 0.32f, 0.32f});
    // The colour goes on this component because P().lamp is shared by the other lamps. The sphere
    // has no collider, so nothing bumps into it.
    auto* flash = g->AddComponent<game::FlashMaterial>();
    flash->color = color;
    flash->duration = 0.45f;
    return g;
}

} // namespace content::road::scenery

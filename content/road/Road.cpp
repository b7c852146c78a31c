/*
 * Builds the templates the campaign road is laid from, each a tree of coloured primitives with a
 * RoadModule on its root. Register hands one builder per "Road/..." path to Resources. A builder
 * calls NewPiece for the root, lays flat ground with Ground, then adds slopes, scenery and hazards
 * in local metres, with z along the road and the piece centred on z = 0. Successors are named by
 * path, so pieces link through the registry and not through pointers. Hazards depend on the road
 * level at the time the builder runs.
 */
#include "content/road/Road.h"

#include "content/road/Blocks.h"
#include "content/road/RoadHazards.h"
#include "content/road/Scenery.h"

#include "game/run/LevelObject.h"
#include "game/run/RoadModule.h"
#include "game/run/RockGroup.h"
#include "game/run/StageCheck.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"

#include <cmath>

namespace content::road {

using namespace engine;
using game::RoadModule;

namespace {

// One material per look, held by shared pointer: blocks of different pieces use the same object,
// so a change to it shows on each of them.
struct Paints {
    std::shared_ptr<Material> asphalt = std::make_shared<Material>("Asphalt", Color{0.25f, 0.25f, 0.28f, 1});
    std::shared_ptr<Material> line = std::make_shared<Material>("Line", Color{0.93f, 0.9f, 0.78f, 1});
    std::shared_ptr<Material> grass = std::make_shared<Material>("Grass", Color{0.42f, 0.55f, 0.3f, 1});
    std::shared_ptr<Material> dirt = std::make_shared<Material>("Dirt", Color{0.5f, 0.42f, 0.32f, 1});
    std::shared_ptr<Material> kerb = std::make_shared<Material>("Kerb", Color{0.72f, 0.7f, 0.66f, 1});
    std::shared_ptr<Material> red = std::make_shared<Material>("Red", Color{0.78f, 0.18f, 0.14f, 1});
    std::shared_ptr<Material> white = std::make_shared<Material>("White", Color{0.93f, 0.93f, 0.93f, 1});
    std::shared_ptr<Material> wood = std::make_shared<Material>("Wood", Color{0.48f, 0.33f, 0.2f, 1});
    std::shared_ptr<Material> stone = std::make_shared<Material>("Stone", Color{0.52f, 0.52f, 0.55f, 1});
    std::shared_ptr<Material> water = std::make_shared<Material>("Water", Color{0.2f, 0.35f, 0.5f, 1});
    std::shared_ptr<Material> rust = std::make_shared<Material>("Rust", Color{0.45f, 0.28f, 0.18f, 1});
    std::shared_ptr<Material> hay = std::make_shared<Material>("Hay", Color{0.85f, 0.74f, 0.4f, 1});
    std::shared_ptr<Material> steel = std::make_shared<Material>("Steel", Color{0.4f, 0.42f, 0.45f, 1});
};

// The set is made on the first call, when a builder first needs a paint, and not at program start.
Paints& P() {
    static Paints p;
    return p;
}

// ---- building blocks ----

/// a block the vehicle drives on or bumps into (layer 0)
GameObject* Solid(Transform* parent, const char* name, const std::shared_ptr<Material>& m, Vector3 pos, Vector3 scale,
                  Vector3 euler = {}) {
    GameObject* g = Block(parent, name, PrimitiveType::Cube, m, pos, scale, euler);
    g->AddComponent<BoxCollider>();
    return g;
}

/// a slab whose top runs from (z0, h0) to (z1, h1) across the asphalt
GameObject* Slope(Transform* parent, const char* name, float z0, float h0, float z1, float h1, float width,
                  const std::shared_ptr<Material>& m) {
    const float thick = 1;
    // z1 must lie beyond z0: with a negative run atan2 gives an angle past 90 degrees and the slab
    // turns over.
    float run = z1 - z0, rise = h1 - h0;
    // Length is measured along the slope, not along the road: RampUp's 12 m run and 1.6 m rise
    // give about 12.11 m.
    float len = std::sqrt(run * run + rise * rise);
    // A climb needs a negative pitch, hence the sign: RampUp gets about -7.6 degrees, and Landing,
    // which falls 1.6 m over 18 m, about +5.1.
    float pitch = -std::atan2(rise, run) * Mathf::Rad2Deg;
    Vector3 topMid{0, (h0 + h1) / 2, (z0 + z1) / 2};
    Quaternion q = Quaternion::Euler(pitch, 0, 0);
    // The heights describe the top face but a cube is placed by its centre, so the centre moves
    // half the thickness along the slab's own down direction. Moving it straight down in y would
    // leave the top slightly off the asked heights.
    Vector3 centre = topMid - (q * Vector3::up()) * (thick / 2);
    return Solid(parent, name, m, centre, {width, thick, len}, {pitch, 0, 0});
}

// The seed list comes in by value, so the moves below empty this copy and leave kAll whole for the
// next piece. The length matches the ground its builder lays, 40 going with -20 to 20; the two are
// written separately, so change them together.
GameObject* NewPiece(const char* name, int length, bool mirror, std::vector<std::string> seeds) {
    GameObject* g = GameObject::Create(name);
    auto* m = g->AddComponent<RoadModule>();
    m->length = length;
    m->mirror = mirror;
    for (auto& s : seeds) m->nextRoadModuleSeed.push_back({std::move(s)});
    return g;
}

/// ground from z0 to z1 (piece-local), asphalt, centre dashes and kerbs
void Ground(Transform* t, float z0, float z1, bool kerbs = true, bool asphalt = true) {
    float len = z1 - z0, mid = (z0 + z1) / 2;
    // One metre thick and centred at -0.5, which puts the surface to drive on at y = 0.
    Solid(t, "Ground", P().grass, {0, -0.5f, mid}, {kGroundHalfWidth * 2, 1, len});
    if (asphalt) {
        // Asphalt and dashes are thin layers without colliders. Their tops rise in steps, 0 for
        // grass, 0.02 for asphalt and 0.035 for dashes, so no two share a plane and flicker.
        Block(t, "Asphalt", PrimitiveType::Cube, P().asphalt, {0, 0.01f, mid}, {kRoadHalfWidth * 2, 0.02f, len});
        // Dashes are 3 m long, one every 8 m, and one that would overrun z1 is left out. From -20
        // to 20 they start at -18, -10, -2, 6 and 14; the next 40 m piece starts its first at what
        // would be 22, so the rhythm carries on.
        for (float z = z0 + 2; z + 3 <= z1; z += 8)
            Block(t, "Dash", PrimitiveType::Cube, P().line, {0, 0.025f, z + 1.5f}, {0.25f, 0.02f, 3});
    }
    // Walls 1 m high from x = 16.5 to 17.5 on both sides, within the ground's half width of 18.
    if (kerbs)
        for (float side : {-1.0f, 1.0f})
            Solid(t, "Kerb", P().kerb, {side * (kKerbX + 0.5f), 0.5f, mid}, {1, 1, len});
}

void Tree(Transform* t, Vector3 at, float height) { scenery::Tree(t, at, height); }

void House(Transform* t, Vector3 at, Vector3 size, float yaw) { scenery::House(t, at, size, yaw); }

// the banner hangs above anything the chase camera reaches (4.2 m over the car), so the
// camera passes under it instead of through it
constexpr float kBannerBottom = 7.0f;

// The posts stand at x = 6.2 on either side and are 0.4 m wide, so their outer faces lie at 6.4,
// where the 12.8 m banner ends too. The posts have colliders, the banner has none.
void Gate(Transform* t, float z, const std::shared_ptr<Material>& banner) {
    const float top = kBannerBottom + 0.9f;
    for (float side : {-1.0f, 1.0f})
        Solid(t, "Post", P().steel, {side * (kRoadHalfWidth + 1.2f), top / 2, z}, {0.4f, top, 0.4f});
    Block(t, "Banner", PrimitiveType::Cube, banner, {0, kBannerBottom + 0.45f, z}, {kRoadHalfWidth * 2 + 2.8f, 0.9f, 0.2f});
}

// ---- the pieces ----
// Ordinary pieces all start and end on flat asphalt at y = 0, so any one may follow any other.

const std::vector<std::string> kAll = {"Road/Straight", "Road/Bumps",  "Road/Ramp",   "Road/Bridge", "Road/Broken",
                                       "Road/Rocks",    "Road/Houses", "Road/Forest", "Road/Fields"};

// Only flat pieces may follow, so the run does not open with humps, a ramp or a gap. The five 2 m
// stripes have centres from -4 to 4 and fill the 10 m of asphalt exactly.
GameObject* Start() {
    GameObject* g = NewPiece("Start", 30, false, {"Road/Straight", "Road/Houses", "Road/Forest", "Road/Fields"});
    Ground(g->transform(), -15, 15);
    Gate(g->transform(), 6, P().white);
    // start stripes across the asphalt
    for (int i = 0; i < 5; ++i)
        Block(g->transform(), "Stripe", PrimitiveType::Cube, i % 2 ? P().white : P().red,
              {-kRoadHalfWidth + 1 + i * 2.0f, 0.03f, 6}, {2, 0.02f, 0.8f});
    return g;
}

// Supplies and MineSlot return null below road level 2; the builder needs no check, since it does
// not use what they return.
GameObject* Straight() {
    GameObject* g = NewPiece("Straight", 40, true, kAll);
    Ground(g->transform(), -20, 20);
    Tree(g->transform(), {-12, 0, -10}, 6);
    Tree(g->transform(), {13, 0, 8}, 5.5f);
    scenery::Prop(g->transform(), {-6.5f, 0, 4});
    scenery::Prop(g->transform(), {7, 0, -8});
    hazards::Supplies(g->transform(), {4, 0, 14});
    hazards::MineSlot(g->transform(), {-1.5f, 0, -6}, 2);
    return g;
}

GameObject* Bumps() {
    GameObject* g = NewPiece("Bumps", 40, true, kAll);
    Ground(g->transform(), -20, 20);
    // low humps across the asphalt, gentle enough to drive over at speed
    for (float z : {-12.0f, -4.0f, 4.0f, 12.0f}) {
        // Two slabs meet at a crest of 0.25 m, each about 9.5 degrees steep. The crests are 8 m
        // apart and a hump is 3 m long, which leaves 5 m of level road between them.
        Slope(g->transform(), "BumpUp", z - 1.5f, 0, z, 0.25f, kRoadHalfWidth * 2, P().asphalt);
        Slope(g->transform(), "BumpDown", z, 0.25f, z + 1.5f, 0, kRoadHalfWidth * 2, P().asphalt);
    }
    // Centred on the flat between the hump that ends at z = 5.5 and the one that begins at 10.5.
    hazards::MineSlot(g->transform(), {2, 0, 8}, 3);
    return g;
}

// The dirt parts join end to end: up from z = -22 to -10, level to -4, down to 14. Neighbours must
// agree in z and height at each joint, or the car meets a step. Flat ground runs beneath the whole
// length.
GameObject* Ramp() {
    GameObject* g = NewPiece("Ramp", 60, false, kAll);
    Transform* t = g->transform();
    Ground(t, -30, 30);
    // up, a short plateau, and a long landing back down to the road
    Slope(t, "RampUp", -22, 0, -10, 1.6f, kRoadHalfWidth * 2, P().dirt);
    // Centre 1.1 and height 1 put the top at 1.6, where RampUp ends and Landing begins.
    Solid(t, "Plateau", P().dirt, {0, 1.1f, -7}, {kRoadHalfWidth * 2, 1, 6});
    Slope(t, "Landing", -4, 1.6f, 14, 0, kRoadHalfWidth * 2, P().dirt);
    for (float side : {-1.0f, 1.0f}) {
        // The markers stand a metre before the foot of the ramp and 0.6 m outside the asphalt,
        // each with a lamp above it.
        Block(t, "Chevron", PrimitiveType::Cube, P().red, {side * (kRoadHalfWidth + 0.6f), 0.6f, -23}, {0.3f, 1.2f, 0.3f});
        scenery::WarningLamp(t, {side * (kRoadHalfWidth + 0.6f), 1.4f, -23}, {1, 0.55f, 0.05f, 1});
        Tree(t, {side * 12.5f, 0, 18}, 6.5f);
    }
    return g;
}

// Ground is laid only for the two 10 m banks, so the deck alone carries the car over the 30 m
// between. Its top is level with them at y = 0, but it is 1 m narrower on each side than the
// asphalt.
GameObject* Bridge() {
    GameObject* g = NewPiece("Bridge", 50, false, kAll);
    Transform* t = g->transform();
    // banks at both ends, a narrow deck between, water far below with a trigger that takes the vehicle
    Ground(t, -25, -15);
    Ground(t, 15, 25);
    const float deckHalf = 4;
    Solid(t, "Deck", P().wood, {0, -0.25f, 0}, {deckHalf * 2, 0.5f, 30});
    for (float side : {-1.0f, 1.0f}) {
        // The inner faces lie at x = 4 on either side, right on the deck's edge, so the railings
        // take none of its width.
        Solid(t, "Railing", P().steel, {side * (deckHalf + 0.15f), 0.5f, 0}, {0.3f, 1, 30});
        for (float z = -14; z <= 14; z += 7)
            Block(t, "Pillar", PrimitiveType::Cylinder, P().stone, {side * (deckHalf - 1), -6, z}, {0.8f, 6, 0.8f});
        // the banks' edges: a wall along the gap so nothing rolls off the bank beside the deck
        Solid(t, "BankWall", P().stone, {side * (deckHalf + 7.25f), 0.5f, -15.25f}, {14.5f - 1, 1, 0.5f});
        // 13.5 m wide about x = 11.25, a wall runs from 4.5, just outside the railing, to 18, the
        // edge of the ground.
        Solid(t, "BankWall", P().stone, {side * (deckHalf + 7.25f), 0.5f, 15.25f}, {14.5f - 1, 1, 0.5f});
        for (float z : {-15.25f, 15.25f}) scenery::WarningLamp(t, {side * (deckHalf + 0.8f), 1.2f, z}, {1, 0.1f, 0.05f, 1});
    }
    Block(t, "Water", PrimitiveType::Cube, P().water, {0, -9, 0}, {kGroundHalfWidth * 2, 0.1f, 30});
    GameObject* dead = GameObject::Create("DeadZone", t);
    dead->tag = "Dead";
    dead->transform()->SetLocalPosition({0, -8, 0});
    // 3 m tall about y = -8, the zone reaches up to -6.5, so a falling car meets it before the
    // water at -9. It must stay a trigger, or bodies would land on it instead of entering it.
    auto* trigger = dead->AddComponent<BoxCollider>(Vector3{kGroundHalfWidth * 2 + 8, 3, 30});
    trigger->SetIsTrigger(true);
    return g;
}

GameObject* Broken() {
    GameObject* g = NewPiece("Broken", 40, true, kAll);
    Transform* t = g->transform();
    // Without asphalt there are no dashes either. The slabs and gravel below take its place, while
    // the ground block stays the solid surface.
    Ground(t, -20, 20, true, false);
    // cracked slabs, each a little tilted, with gravel between them
    float zs[] = {-16, -9, -2, 5, 12, 17.5f};
    // Paired with zs by index: the slabs span -19 to -13, -12 to -6 and so on, with gaps of 0.5 to
    // 1.5 m. Keep both arrays and the loop count in step.
    float lens[] = {6, 6, 6, 6, 5, 5};
    // The turn is about the up axis, so the slabs lie flat and only skewed. They have no collider:
    // the gaps are seen, not felt.
    for (int i = 0; i < 6; ++i)
        Block(t, "Slab", PrimitiveType::Cube, P().asphalt, {(i % 2 ? 0.4f : -0.3f), 0.03f, zs[i]},
              {kRoadHalfWidth * 2 - (i % 3) * 0.8f, 0.06f, lens[i]}, {0, (i % 2 ? 3.0f : -2.0f), 0});
    // Its top at 0.01 lies below the slabs' 0.06, so it shows only where they leave it bare.
    Block(t, "Gravel", PrimitiveType::Cube, P().dirt, {0, 0.005f, 0}, {kRoadHalfWidth * 2 + 1, 0.01f, 40});
    // loose chunks by the roadside, low enough to roll over
    for (int i = 0; i < 6; ++i) {
        // Sides alternate while the distance from the centre line cycles through 6.5, 7.5 and 8.5
        // m.
        float side = i % 2 ? 1.0f : -1.0f;
        Solid(t, "Chunk", P().asphalt, {side * (kRoadHalfWidth + 1.5f + (i % 3)), 0.12f, -15.0f + i * 6},
              {1.2f, 0.24f, 0.9f}, {0, i * 33.0f, 0});
    }
    scenery::BurningBarrel(t, {-kRoadHalfWidth - 4, 0, 6});
    scenery::Prop(t, {5.5f, 0, -6});
    scenery::Prop(t, {-6, 0, 11});
    // the broken road is where mines were laid
    hazards::MineSlot(t, {-2, 0, -9}, 2);
    hazards::MineSlot(t, {2.5f, 0, 8}, 2);
    return g;
}

GameObject* Rocks() {
    GameObject* g = NewPiece("Rocks", 40, true, kAll);
    Transform* t = g->transform();
    Ground(t, -20, 20);
    // a mound beside the road with a pile of loose rocks on it, let go when the vehicle comes near
    GameObject* mound = Block(t, "Mound", PrimitiveType::Wedge, P().dirt, {12.5f, 1.5f, 0}, {7, 3, 14}, {0, -90, 0});
    // A solid box would give the wedge a flat top 3 m up and hold the rocks there. The yaw of -90
    // swaps the footprint to 14 m in x, so the mound begins at x = 5.5, just off the asphalt.
    mound->AddComponent<BoxCollider>()->SetIsTrigger(true);
    scenery::SeeThrough(mound, P().dirt->color());
    GameObject* pile = GameObject::Create("RockPile", t);
    pile->transform()->SetLocalPosition({12, 3.2f, 0});
    // Added while the pile is still empty; the rocks become its children in the loop below.
    pile->AddComponent<game::RockGroup>();
    for (int i = 0; i < 6; ++i) {
        // Sizes cycle through 0.9, 1.15 and 1.4 m. Below, i / 3 is integer division: rocks 0 to 2
        // form the lower row, 3 to 5 lie 1.1 m higher.
        float s = 0.9f + 0.25f * (i % 3);
        GameObject* rock = Block(pile->transform(), "Rock", PrimitiveType::Cube, P().stone,
                                 {-1.0f + (i % 3) * 1.1f, (i / 3) * 1.1f, -3.0f + i * 1.2f}, {s, s, s},
                                 {i * 21.0f, i * 37.0f, i * 13.0f});
        rock->AddComponent<BoxCollider>();
        rock->AddComponent<Rigidbody>(RigidbodyDef{.mass = 150, .angularDrag = 0.5f});
        scenery::SeeThrough(rock, P().stone->color());
    }
    return g;
}

GameObject* Houses() {
    GameObject* g = NewPiece("Houses", 40, true, kAll);
    Transform* t = g->transform();
    Ground(t, -20, 20);
    // A quarter turn swaps width and depth: this 6 by 7 m house covers x from -15 to -8 before its
    // dressing shifts it.
    House(t, {-11.5f, 0, -10}, {6, 3.5f, 7}, 90);
    House(t, {11.5f, 0, 3}, {6, 4, 8}, -90);
    House(t, {-11, 0, 12}, {5, 3, 6}, 90);
    Solid(t, "Mailbox", P().red, {7, 0.6f, -4}, {0.4f, 1.2f, 0.4f});
    hazards::Supplies(t, {-5.5f, 0, 2});
    return g;
}

GameObject* Forest() {
    GameObject* g = NewPiece("Forest", 40, true, kAll);
    Transform* t = g->transform();
    Ground(t, -20, 20);
    for (int i = 0; i < 5; ++i) {
        // A fixed scatter, not a random one: i * 37 mod 5 gives 0, 2, 4, 1, 3, so wob is 0, 1, 2,
        // 0.5 and 1.5 m. Trees stand back from the road by that much.
        float wob = static_cast<float>((i * 37) % 5) * 0.5f;
        Tree(t, {-9.5f - wob, 0, -17.0f + i * 8.5f}, 5.5f + wob);
        Tree(t, {10.0f + wob, 0, -13.0f + i * 8.0f}, 6.5f - wob * 0.5f);
    }
    // saplings at the wood's edge, by the asphalt, that a car knocks flat
    for (int i = 0; i < 4; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        hazards::Sapling(t, {side * (kRoadHalfWidth + 1.2f + (i % 3) * 0.6f), 0, -15.0f + i * 9.5f}, 3.2f + (i % 2) * 0.6f);
    }
    return g;
}

/// scenery that changes with the stage's road level: farm land, then wrecks, then ruins
GameObject* Fields() {
    GameObject* g = NewPiece("Fields", 40, true, kAll);
    Transform* t = g->transform();
    Ground(t, -20, 20);
    GameObject* group = GameObject::Create("LevelObjects", t);
    // Makes a child of the group bound to a range of road levels and returns its transform, so
    // that whatever is parented to it belongs to that range.
    auto level = [&](const char* name, int lo, int hi) {
        GameObject* o = GameObject::Create(name, group->transform());
        auto* l = o->AddComponent<game::LevelObject>();
        l->roadMinLevel = lo;
        l->roadMaxLevel = hi;
        return o->transform();
    };
    // Farm, Wrecks and Ruins take levels 1, 2 and 3 without overlap; Sign spans all three.
    Transform* farm = level("Farm", 1, 1);
    for (int i = 0; i < 4; ++i)
        Block(farm, "Hay", PrimitiveType::Cylinder, P().hay, {-10.0f - (i % 2) * 2, 0.7f, -12.0f + i * 7},
              {1.4f, 0.7f, 1.4f}, {0, 0, 90});
    for (float z = -18; z <= 18; z += 4)
        Block(farm, "Fence", PrimitiveType::Cube, P().wood, {8.5f, 0.6f, z}, {0.15f, 1.2f, 0.15f});
    Transform* wrecks = level("Wrecks", 2, 2);
    Solid(wrecks, "Wreck", P().rust, {-9, 0.7f, -6}, {2, 1.4f, 4.2f}, {0, 25, 0});
    Solid(wrecks, "Wreck", P().rust, {10, 0.5f, 9}, {2, 1, 4}, {0, -70, 8});
    scenery::BurningBarrel(wrecks, {-9, 0, -2});
    scenery::Prop(wrecks, {6.5f, 0, 2});
    Transform* ruins = level("Ruins", 3, 3);
    Solid(ruins, "Ruin", P().stone, {-11, 1.5f, 0}, {4, 3, 0.6f}, {0, 80, 0});
    Solid(ruins, "Ruin", P().stone, {11, 1, -8}, {0.6f, 2, 5});
    Transform* always = level("Sign", 1, 3);
    Block(always, "SignPost", PrimitiveType::Cylinder, P().steel, {7, 1.2f, 14}, {0.12f, 1.2f, 0.12f});
    Block(always, "SignBoard", PrimitiveType::Cube, P().white, {7, 2.4f, 14}, {1.4f, 0.8f, 0.08f});
    // Added once the four level children are in place; keep it after the last call of level.
    group->AddComponent<game::LevelObjectGroup>();
    return g;
}

GameObject* End() {
    GameObject* g = NewPiece("End", 40, false, {"Road/Straight"});
    Transform* t = g->transform();
    Ground(t, -20, 20);
    Gate(t, 0, P().red);
    // the road ends here: a row of barriers across it
    for (int i = -3; i <= 3; ++i)
    {
        // In C++ -3 % 2 is -1, which still counts as true, so odd barriers are red on both sides
        // of the middle. At 2 m wide and 2.2 m apart they cover x from -7.6 to 7.6.
        Solid(t, "Barrier", i % 2 ? P().red : P().white, {i * 2.2f, 0.6f, 17}, {2, 1.2f, 0.6f});
        scenery::WarningLamp(t, {i * 2.2f, 1.4f, 17}, {1, 0.5f, 0.05f, 1});
    }
    // Closes the verges that the barriers leave open, across the full ground and over the last
    // metre of the piece.
    Solid(t, "Wall", P().stone, {0, 1.5f, 19.5f}, {kGroundHalfWidth * 2, 3, 1});
    return g;
}

} // namespace

// Seeds are plain strings, so the names in kAll and in the shorter lists must match these paths
// exactly. A new piece needs a line here and a place in a seed list to be offered as a successor.
void Register() {
    Resources::Register("Road/Start", Start);
    Resources::Register("Road/End", End);
    Resources::Register("Road/Straight", Straight);
    Resources::Register("Road/Bumps", Bumps);
    Resources::Register("Road/Ramp", Ramp);
    Resources::Register("Road/Bridge", Bridge);
    Resources::Register("Road/Broken", Broken);
    Resources::Register("Road/Rocks", Rocks);
    Resources::Register("Road/Houses", Houses);
    Resources::Register("Road/Forest", Forest);
    Resources::Register("Road/Fields", Fields);

    // An empty optional means the object is null or not a road piece, while an empty list means a
    // piece without successors. Otherwise there is one entry per seed, in order.
    game::StageCheck::roadSeeds = [](GameObject* piece) -> std::optional<std::vector<GameObject*>> {
        auto* m = piece ? piece->GetComponent<RoadModule>() : nullptr;
        if (!m) return std::nullopt;
        std::vector<GameObject*> out;
        for (const auto& seed : m->nextRoadModuleSeed) out.push_back(seed.Get());
        return out;
    };
}

} // namespace content::road

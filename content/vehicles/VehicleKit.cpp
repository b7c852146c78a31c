// The shared vehicle builder: every template of the roster is this body, wheel and module
// layout with its own sizes, handling, dressing and skill.

#include "content/vehicles/VehicleKit.h"
#include "content/vehicles/Vehicles.h"

#include "content/effects/Fire.h"
#include "content/effects/GunEffects.h"
#include "content/audio/AudioContent.h"

#include "game/front/dressing/SceneDressing.h"
#include "game/vehicle/Gun.h"
#include "game/vehicle/Skill.h"
#include "game/vehicle/Vehicle.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/synth/Recipes.h"
#include "engine/audio/synth/Synth.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/render/effects/ParticleSystem.h"

#include <map>
#include <memory>
#include <string>

namespace content {

using namespace engine;

namespace kit {

namespace {

/// the pick-up reach: a layer of its own, so that a pack entering it starts flying
/// instead of being collected
constexpr int kReachLayer = 2;

// The vehicle's name goes in front of each material's name, so the sets of two vehicles can be
// told apart.
Looks MakeLooks(const std::string& v) {
    auto mat = [&](const char* what, Color c) { return std::make_shared<Material>(v + " " + what, c); };
    Looks m{.steel = mat("Steel", Color(0.55f, 0.57f, 0.6f)),
            .dark = mat("Dark", Color(0.12f, 0.12f, 0.13f)),
            .glass = mat("Glass", Color(0.15f, 0.22f, 0.28f)),
            .tyre = mat("Tyre", Color(0.08f, 0.08f, 0.08f)),
            .tank = mat("Tank", Color(0.62f, 0.18f, 0.12f)),
            .olive = mat("Olive", Color(0.33f, 0.38f, 0.2f)),
            .brass = mat("Brass", Color(0.8f, 0.64f, 0.25f)),
            .skin = mat("Skin", Color(0.85f, 0.66f, 0.52f)),
            .shirt = mat("Shirt", Color(0.2f, 0.3f, 0.45f)),
            .lamp = mat("Lamp", Color(1, 0.95f, 0.8f)),
            .fire = mat("Flame", Color(1, 0.55f, 0.15f))};
    // The lamp and flame materials need both steps: the keyword turns the glow on and the colour
    // says how strong and in what tint.
    m.lamp->EnableKeyword("_EMISSION");
    m.lamp->SetColor("_EmissionColor", Color(1, 0.9f, 0.7f));
    m.fire->EnableKeyword("_EMISSION");
    m.fire->SetColor("_EmissionColor", Color(1, 0.6f, 0.2f));
    return m;
}

} // namespace

// Each set is made on first request and kept for the whole run. A std::map does not move its
// entries when others are added, so the returned reference stays valid. All copies of a vehicle
// share these materials, and a change to one shows on every copy.
const Looks& Looks::For(const std::string& vehicle) {
    static std::map<std::string, Looks> looks;
    auto it = looks.find(vehicle);
    if (it == looks.end()) it = looks.emplace(vehicle, MakeLooks(vehicle)).first;
    return it->second;
}

// The position is relative to the parent, so a scaled parent such as a module group stretches it
// too.
GameObject* Node(const std::string& name, Transform* parent, Vector3 at, int layer) {
    GameObject* g = GameObject::Create(name, parent);
    g->layer = layer;
    g->transform()->SetLocalPosition(at);
    return g;
}

// The size becomes the local scale, and anything hung below a part would be stretched by it. That
// is why pivots and groups are plain nodes and the parts are their leaves. The layer is always the
// body layer, whatever the parent has.
GameObject* Part(const std::string& name, Transform* parent, PrimitiveType type, Vector3 at, Vector3 size,
                 std::shared_ptr<Material> material, Vector3 euler) {
    GameObject* g = CreatePrimitive(type, std::move(material), parent);
    g->name = name;
    g->layer = kBodyLayer;
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalEulerAngles(euler);
    g->transform()->SetLocalScale(size);
    return g;
}

// The cylinder primitive stands along y, 1 across and 2 high, hence the doubled radius and the
// halved width. A radius of 0.2 and a width of 1.2 give the scale 0.4, 0.6, 0.4, and the quarter
// turn about z then lays it across the car.
GameObject* CrossCylinder(const std::string& name, Transform* parent, Vector3 at, float radius, float width,
                          std::shared_ptr<Material> material) {
    return Part(name, parent, PrimitiveType::Cylinder, at, {radius * 2, width / 2, radius * 2}, std::move(material),
                {0, 0, 90});
}

// The same measures as CrossCylinder, but the quarter turn is about x, so the cylinder runs along
// the car.
GameObject* LengthCylinder(const std::string& name, Transform* parent, Vector3 at, float radius, float length,
                           std::shared_ptr<Material> material) {
    return Part(name, parent, PrimitiveType::Cylinder, at, {radius * 2, length / 2, radius * 2}, std::move(material),
                {90, 0, 0});
}

namespace {

// All the stages are built together and left active here; choosing among them is not this
// builder's work.
void BuildArmor(Transform* list, const Looks& m, Vector3 scale) {
    Transform* group = Node("Armor", list)->transform();
    // The scale moves the parts as well as stretching them: with the Bulldog's 1.2 along z the
    // bull bar goes from 2.08 to about 2.5, ahead of a body that ends at 2.4.
    group->SetLocalScale(scale);
    Transform* bars = Node("0", group)->transform(); // bull bar and rear bumper guard
    Part("Bull Bar", bars, PrimitiveType::Cube, {0, 0.05f, 2.08f}, {1.9f, 0.14f, 0.1f}, m.steel);
    Part("Rear Guard", bars, PrimitiveType::Cube, {0, 0.05f, -2.08f}, {1.9f, 0.14f, 0.1f}, m.steel);
    Transform* sides = Node("2", group)->transform(); // riveted door plates
    for (float x : {-0.93f, 0.93f})
        Part(x < 0 ? "Plate Left" : "Plate Right", sides, PrimitiveType::Cube, {x, 0.25f, 0}, {0.06f, 0.36f, 2.6f},
             m.olive);
    // The grille leans by the same -25 degrees as the windscreen of BuildVehicle, to follow the
    // glass.
    Transform* cage = Node("4", group)->transform(); // roof cage and window grille
    Part("Roof Cage", cage, PrimitiveType::Cube, {0, 1.1f, -0.2f}, {1.45f, 0.07f, 1.75f}, m.dark);
    Part("Grille", cage, PrimitiveType::Cube, {0, 0.8f, 0.82f}, {1.4f, 0.45f, 0.05f}, m.dark, {-25, 0, 0});
}

void BuildFuel(Transform* list, const Looks& m, Vector3 scale) {
    Transform* group = Node("Fuel", list)->transform();
    group->SetLocalScale(scale);
    Transform* tank = Node("0", group)->transform(); // the tank under the boot
    CrossCylinder("Tank", tank, {0, -0.08f, -1.55f}, 0.2f, 1.2f, m.dark);
    Transform* cans = Node("2", group)->transform(); // jerry cans on the back
    for (float x : {-0.45f, 0.45f})
        Part("Jerry Can", cans, PrimitiveType::Cube, {x, 0.35f, -2.12f}, {0.42f, 0.45f, 0.18f}, m.tank);
    Transform* drums = Node("4", group)->transform(); // drums strapped on the boot
    // The drums are 0.42 apart with a radius of 0.2 each, which leaves a gap of 0.02 between them.
    for (float z : {-1.42f, -1.84f}) CrossCylinder("Drum", drums, {0, 0.7f, z}, 0.2f, 1.1f, m.tank);
}

/// A gun on a roof ring: the turret turns and tilts toward the aim, the mount stays.
/// `barrels` side by side; the muzzle sits at the first barrel's end.
game::Gun* Turret(Transform* module, const Looks& m, const VehicleSheet::Gun& tuning, int barrels, bool shield,
                  bool drum) {
    Part("Ring", module, PrimitiveType::Cylinder, {0, 1.08f, 0.05f}, {0.5f, 0.05f, 0.5f}, m.dark);
    Part("Post", module, PrimitiveType::Cylinder, {0, 1.18f, 0.05f}, {0.16f, 0.1f, 0.16f}, m.dark);
    // This node is the pivot of the aim. Whatever should turn with the gun hangs below it; the
    // ring and the post hang on the module and stay put.
    Transform* turret = Node("Turret", module, {0, 1.38f, 0.05f})->transform();
    Part("Breech", turret, PrimitiveType::Cube, {0, 0, 0}, {0.16f + 0.12f * (barrels - 1), 0.18f, 0.35f}, m.dark);
    // Barrels lengthen with the level: 0.95 at level 1, 1.15 at level 3.
    const float length = 0.85f + 0.1f * tuning.level;
    GameObject* muzzle = nullptr;
    for (int i = 0; i < barrels; ++i) {
        // One barrel sits in the middle, two sit at -0.12 and 0.12. A third would fall onto the
        // second, so the count has to be 1 or 2, as BuildWeapon passes it.
        const float x = barrels == 1 ? 0 : (i == 0 ? -0.12f : 0.12f);
        LengthCylinder("Barrel", turret, {x, 0, 0.15f + length / 2}, 0.045f, length, m.steel);
        // The barrel runs from 0.15 to 0.15 + length, and the muzzle lies 0.05 beyond its end: at
        // 1.15 for level 1. At least one barrel is required, since the muzzle is used below
        // without a check.
        if (i == 0) muzzle = Node("Muzzle", turret, {x, 0, 0.2f + length});
    }
    if (shield) Part("Shield", turret, PrimitiveType::Cube, {0, 0.02f, 0.3f}, {0.6f, 0.32f, 0.04f}, m.olive);
    // The drum moves out as the breech widens: from 0.2 to 0.26 while the breech's half width goes
    // from 0.08 to 0.14, so the gap stays the same.
    if (drum) CrossCylinder("Drum", turret, {0.2f + 0.06f * (barrels - 1), -0.04f, -0.05f}, 0.11f, 0.1f, m.olive);

    auto* gun = turret->gameObject()->AddComponent<game::Gun>();
    gun->fpm = tuning.fpm;
    gun->damage = tuning.damage;
    gun->muzzle = muzzle;
    gun->bulletTrail = Resources::LoadObject("Effects/BulletTrail");
    // Despite its name this takes a mask of what the shots may hit, the same one the Pickup's
    // rockets use, and not a layer number like that of a GameObject.
    gun->layer = effects::PlayerShotMask();
    gun->hitEffectList = effects::GunHitEffects();
    gun->fire = effects::BuildMuzzleFire(muzzle->transform());
    gun->fireSoundGroup = "effect/gun_fire/diff";
    gun->ammoLessSoundGroup = "effect/gun_empty";
    return gun;
}

/// one module per gun of the sheet, named by its level; looks grow with the level
void BuildWeapon(Transform* list, const Looks& m, const VehicleSheet& sheet, Vector3 offset) {
    // The weapon group is shifted and not scaled like the other modules, so guns keep their size
    // on every vehicle.
    Transform* group = Node("Weapon", list, offset)->transform();
    std::vector<VehicleSheet::Gun> guns = sheet.guns;
    // A sheet without guns still gets one module, built from the default values. The list is
    // copied first because the sheet is read-only here.
    if (guns.empty()) guns.push_back({});
    for (const VehicleSheet::Gun& tuning : guns) {
        Transform* module = Node(std::to_string(tuning.level), group)->transform();
        // Level 1 has one barrel and a drum, level 2 two barrels and neither drum nor shield, and
        // from level 3 on there are two barrels with both.
        const int barrels = tuning.level >= 2 ? 2 : 1;
        Turret(module, m, tuning, barrels, tuning.level >= 3, tuning.level == 1 || tuning.level >= 3);
    }
}

void BuildSpeed(Transform* list, const Looks& m, Vector3 scale) {
    Transform* group = Node("Speed", list)->transform();
    group->SetLocalScale(scale);
    Transform* intake = Node("0", group)->transform(); // scoop on the bonnet
    Part("Scoop", intake, PrimitiveType::Wedge, {0, 0.55f, 1.35f}, {0.55f, 0.14f, 0.6f}, m.dark);
    Transform* pipes = Node("2", group)->transform(); // side exhausts
    for (float x : {-0.98f, 0.98f}) LengthCylinder("Exhaust", pipes, {x, -0.02f, -0.6f}, 0.07f, 1.4f, m.steel);
    Transform* wing = Node("4", group)->transform(); // rear wing
    Part("Wing", wing, PrimitiveType::Cube, {0, 1.08f, -1.95f}, {1.7f, 0.05f, 0.35f}, m.dark);
    // The struts end at 0.9 + 0.175 = 1.075, inside the wing, whose underside is at 1.055.
    for (float x : {-0.6f, 0.6f})
        Part("Strut", wing, PrimitiveType::Cube, {x, 0.9f, -1.95f}, {0.05f, 0.35f, 0.1f}, m.dark);
}

// Needs the vehicle component and the module list in the build, so BuildVehicle calls it after
// both exist.
void BuildSkill(const Build& b, const Frame& frame) {
    GameObject* group = Node("Skill", b.moduleList);
    auto* skill = group->AddComponent<game::Skill>();
    skill->title = b.sheet.skillTitle;
    skill->description = b.sheet.skillDescription;
    skill->icon.key = "skill/" + b.sheet.skillKind;
    // Only the kind "golf" is passive; any other text, even an empty one, counts as active. The
    // kind comes from the sheet but the component from the frame's callback, so the two have to
    // agree.
    skill->type = b.sheet.skillKind == "golf" ? game::Skill::Types::Passive : game::Skill::Types::Active;
    b.vehicle->_skill = skill;
    // Both variants are always built, index 0 under the name "1" and index 1 under "2". Without a
    // callback the nodes are still there, but empty.
    for (int variant = 0; variant < 2; ++variant) {
        GameObject* v = Node(variant == 0 ? "1" : "2", group->transform());
        if (frame.skill) frame.skill(b, v, variant);
    }
}

// The clip is static, so every vehicle built in a run shares the same one.
AudioClipPtr RoadNoiseClip() {
    // made when first played: a headless run renders no sample of it
    static AudioClipPtr clip = synth::RenderDeferred(VehicleSoundRecipes().front());
    return clip;
}

GameObject* BuildSmoke(Transform* parent, Vector3 bonnet) {
    GameObject* g = Node("Smoke", parent, bonnet);
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.startLifetime = MinMax::Between(1.2f, 1.8f);
    ps->main.startSpeed = MinMax::Between(1.0f, 2.0f);
    ps->main.startSize = MinMax::Between(0.4f, 0.9f);
    ps->main.startColor = MinMaxColor(Color(0.3f, 0.3f, 0.3f, 0.6f));
    ps->main.gravityModifier = -0.05f;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    // The cap is never the limit: 18 a second for at most 1.8 seconds makes about 32 live puffs.
    ps->main.maxParticles = 60;
    ps->emission.rateOverTime = 18;
    ps->shape.angle = 15;
    ps->shape.radius = 0.25f;
    ps->shape.rotation = {-90, 0, 0}; // up out of the bonnet
    // Smoke and fire are built with the car but start switched off; the vehicle gets both nodes
    // and BuildVehicle never turns them on.
    g->SetActive(false);
    return g;
}

GameObject* BuildFire(Transform* parent, Vector3 bonnet) {
    GameObject* g = Node("Fire", parent, bonnet + Vector3(0, -0.05f, 0.05f));
    // a burning bonnet: bigger and busier than a barrel's fire
    effects::AddFire(g, {.lifetime = {0.4f, 0.7f},
                         .speed = {1.5f, 2.5f},
                         .size = {0.3f, 0.7f},
                         .maxParticles = 80,
                         .rate = 40,
                         .angle = 10,
                         .radius = 0.3f,
                         .lightRatio = 0.1f,
                         .maxLights = 3,
                         .lightRange = 4,
                         .flicker = 1.5f});
    g->SetActive(false);
    return g;
}

/// a seated figure; its animator leans it into the turn from the float "InputH" (-1..1)
Animator* BuildDriver(Transform* parent, const Looks& m, Vector3 at) {
    GameObject* driver = Node("Driver", parent, at);
    Transform* d = driver->transform();
    // The animation curves find these nodes by path, such as "Torso/ArmL", so the names and the
    // nesting must match the curves below.
    Transform* torso = Node("Torso", d, {0, 0.3f, 0})->transform();
    Part("Chest", torso, PrimitiveType::Capsule, {0, 0, 0}, {0.38f, 0.25f, 0.28f}, m.shirt);
    Transform* head = Node("Head", torso, {0, 0.38f, 0})->transform();
    Part("Face", head, PrimitiveType::Sphere, {0, 0, 0}, Vector3(0.24f, 0.24f, 0.24f), m.skin);
    for (int side : {-1, 1}) {
        Transform* arm = Node(side < 0 ? "ArmL" : "ArmR", torso, {0.2f * side, 0.12f, 0.05f})->transform();
        Part("Sleeve", arm, PrimitiveType::Cube, {0, -0.05f, 0.2f}, {0.09f, 0.09f, 0.4f}, m.shirt, {20, 0, 0});
    }
    // The steering wheel hangs on the driver node and not on the torso, so it stays still while
    // the figure leans.
    Part("Wheel", d, PrimitiveType::Cylinder, {0, 0.42f, 0.45f}, {0.34f, 0.015f, 0.34f}, m.dark, {-60, 0, 0});

    // Each clip is a held pose: both keys of a curve have the same value, so looping shows no
    // movement. The factor k is -1, 0 or 1 and mirrors the pose from left to right.
    auto lean = [](const char* name, float k) {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = name;
        clip->length = 1;
        clip->loop = true;
        clip->SetRotationCurve("Torso", {{0, {0, 0, -12 * k}}, {1, {0, 0, -12 * k}}});
        // The head is a child of the torso, so its roll works against the lean: at k = 1 the torso
        // rolls by -12 and the head by +6, which leaves the face tilted by only -6 while it looks
        // 20 degrees into the turn.
        clip->SetRotationCurve("Torso/Head", {{0, {0, 20 * k, 6 * k}}, {1, {0, 20 * k, 6 * k}}});
        clip->SetRotationCurve("Torso/ArmL", {{0, {-10 * k, 0, 0}}, {1, {-10 * k, 0, 0}}});
        clip->SetRotationCurve("Torso/ArmR", {{0, {10 * k, 0, 0}}, {1, {10 * k, 0, 0}}});
        return std::shared_ptr<const AnimationClip>(clip);
    };
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Driver";
    controller->parameters.push_back({.name = "InputH", .type = AnimatorParameterType::Float});
    AnimatorState steer;
    steer.name = "Steer";
    steer.blendParameter = "InputH";
    // The blend needs no transitions between states: an input of 0.5 lies halfway between upright
    // and right, which rolls the torso by about -6 degrees.
    steer.blendTree = {{-1, lean("Lean Left", -1)}, {0, lean("Upright", 0)}, {1, lean("Lean Right", 1)}};
    controller->layers.push_back({.name = "Base", .defaultWeight = 1, .states = {steer}});

    // The animator belongs on the driver node because the curve paths start from there.
    auto* animator = driver->AddComponent<Animator>();
    animator->controller = controller;
    return animator;
}

} // namespace

// Works in a fixed order: body and wheels, the vehicle component with the sheet's numbers, the
// modules, then skill and dressing, and last the effects, sounds and driver. The later steps hand
// their objects to the vehicle component, so it has to exist before them.
GameObject* BuildVehicle(const Frame& frame) {
    const Looks& m = Looks::For(frame.name);
    std::string sheetError;
    // A failed load does not stop the build: the error text is passed on in the vehicle's
    // sheetError, and the car is made from whatever sheet came back.
    VehicleSheet sheet = VehicleSheet::Load(frame.name, &sheetError);

    GameObject* root = GameObject::Create(frame.name);
    root->tag = "Player";
    root->layer = kBodyLayer;
    Transform* r = root->transform();

    // body: chassis and cabin take the crashes; the skid plate under the floor takes
    // landings without damage
    const VehicleDef& def = frame.def;
    const Vector3 hull = frame.bodySize;
    root->AddComponent<Rigidbody>(RigidbodyDef{.mass = def.mass, .angularDrag = 0.3f});
    root->AddComponent<BoxCollider>(hull, Vector3(0, frame.bodyY, 0));
    GameObject* cabin = Node("Cabin", r, frame.cabinAt);
    cabin->tag = "Player";
    cabin->AddComponent<BoxCollider>(frame.cabinSize);
    // The skid has a node of its own because it needs a tag different from the root's.
    GameObject* skid = Node("Skid", r, {0, frame.skidY, 0});
    skid->tag = "NoDamage";
    skid->AddComponent<BoxCollider>(frame.skidSize);

    auto* vc = root->AddComponent<VehicleController>(def);
    struct WheelSpot {
        const char* name;
        float x, z;
        bool front;
    };
    const float wx = frame.wheelX, wz = frame.wheelZ, wr = frame.wheelRadius;
    // Each wheel is two nodes side by side under the root, a hub with the collider and a tyre with
    // the visible parts. The controller gets both, and the model can move and spin without
    // dragging the collider along. All four wheels drive; only the front pair steers.
    for (const WheelSpot& w : {WheelSpot{"FL", -wx, wz, true}, WheelSpot{"FR", wx, wz, true},
                               WheelSpot{"RL", -wx, -wz, false}, WheelSpot{"RR", wx, -wz, false}}) {
        GameObject* hub = Node(std::string("Wheel ") + w.name, r, {w.x, frame.wheelY, w.z});
        auto* wc = hub->AddComponent<WheelCollider>();
        wc->radius = wr;
        GameObject* tyre = Node(std::string("Tyre ") + w.name, r, {w.x, frame.wheelY, w.z});
        CrossCylinder("Rubber", tyre->transform(), {}, wr, frame.wheelWidth, m.tyre);
        // The rim is 0.01 wider than the rubber and shifted 0.01 outward, so its outer face stands
        // 0.015 proud and is not hidden in the tyre.
        CrossCylinder("Rim", tyre->transform(), {w.x < 0 ? -0.01f : 0.01f, 0, 0}, wr * 0.57f, frame.wheelWidth + 0.01f,
                      m.steel);
        vc->wheels.push_back({.collider = wc, .model = tyre->transform(), .steer = w.front, .drive = true});
    }

    auto* vehicle = root->AddComponent<game::Vehicle>();
    vehicle->title = sheet.title;
    vehicle->sheetError = sheetError;
    vehicle->fuelConsumption = sheet.fuelConsumption;
    vehicle->unlockCost = sheet.unlockCost;
    vehicle->upgradeCost = sheet.upgradeCost;
    vehicle->upgradeCostMarkup = sheet.upgradeCostMarkup;
    vehicle->maxAttributeList = sheet.maxAttributeList;
    vehicle->nowAttributeList = sheet.nowAttributeList;
    vehicle->crashShake = frame.crashShake;
    // Paints are made anew for each car, unlike the shared materials of Looks, so changing one
    // car's paint material leaves the others alone.
    for (const auto& paint : sheet.paints)
        vehicle->paintMaterials.push_back(std::make_shared<Material>(paint.name, paint.color));
    // A sheet without paints gives a null material here, which shell and roof are then created
    // with.
    std::shared_ptr<Material> firstPaint = vehicle->paintMaterials.empty() ? nullptr : vehicle->paintMaterials[0];

    // looks: the painted shell, glass and lamps
    const Vector3 cab = frame.cabinSize, cabAt = frame.cabinAt;
    // Shell and roof take the same sizes and centres as the body and cabin colliders, so what is
    // seen is what crashes. These two are the painted meshes.
    GameObject* shell = Part("Shell", r, PrimitiveType::Cube, {0, frame.bodyY, 0}, hull, firstPaint);
    GameObject* top = Part("Roof", r, PrimitiveType::Cube, cabAt, cab, firstPaint);
    vehicle->meshs = {shell->GetComponent<MeshRenderer>(), top->GetComponent<MeshRenderer>()};
    Part("Windscreen", r, PrimitiveType::Cube, {0, cabAt.y + 0.03f, cabAt.z + cab.z / 2 + 0.01f},
         {cab.x - 0.1f, cab.y * 0.82f, 0.04f}, m.glass, {-25, 0, 0});
    Part("Rear Window", r, PrimitiveType::Cube, {0, cabAt.y + 0.03f, cabAt.z - cab.z / 2 - 0.01f},
         {cab.x - 0.1f, cab.y * 0.76f, 0.04f}, m.glass, {20, 0, 0});
    for (float x : {-hull.x * 0.34f, hull.x * 0.34f})
        Part("Headlamp", r, PrimitiveType::Cube, {x, frame.bodyY + 0.08f, hull.z / 2 + 0.01f}, {0.32f, 0.14f, 0.04f},
             m.lamp);

    Transform* list = Node("ModuleList", r)->transform();
    BuildArmor(list, m, frame.moduleScale);
    BuildFuel(list, m, frame.moduleScale);
    BuildWeapon(list, m, sheet, frame.weaponOffset);
    BuildSpeed(list, m, frame.moduleScale);
    // The build is local to this call, so skill and dressing callbacks may use it while they run
    // but must not keep a pointer to it.
    const Build build{frame.name, sheet, m, vehicle, r, list};
    BuildSkill(build, frame);
    if (frame.dress) frame.dress(build);

    GameObject* reach = Node("Supplement Reach", r, {0, 0.3f, 0}, kReachLayer);
    auto* sphere = reach->AddComponent<SphereCollider>(3.0f);
    sphere->SetIsTrigger(true);
    vehicle->supplementSphereCollider = sphere;

    // Smoke and fire share this point, a little above the shell near its front: for the Pickup y
    // is 0.22 + 0.45 = 0.67 over a shell top of 0.545, and z is 2.3 - 0.55 = 1.75.
    const Vector3 bonnet{0, frame.bodyY + 0.45f, hull.z / 2 - 0.55f};
    vehicle->_smoke = BuildSmoke(r, bonnet);
    vehicle->_fire = BuildFire(r, bonnet);

    GameObject* noise = Node("Road Noise", r);
    auto* road = noise->AddComponent<AudioSource>();
    road->clip = RoadNoiseClip();
    road->loop = true;
    // Volume and pitch both start at zero, so the loop is not heard until they are raised through
    // audioRoad.
    road->volume = 0;
    road->pitch = 0;
    vehicle->audioRoad = road;

    // the engine of the sound table, idling when the car stands
    GameObject* engineNode = Node("Engine Sound", r, {0, 0.3f, hull.z / 2 - 0.8f});
    auto* engineSound = engineNode->AddComponent<AudioSource>();
    const auto engineClips = content::audio::Clips("effect", "engine");
    engineSound->clip = engineClips.empty() ? nullptr : engineClips.front();
    engineSound->loop = true;
    engineSound->volume = vehicle->engineIdleVolume;
    engineSound->pitch = vehicle->engineIdlePitch;
    vehicle->audioEngine = engineSound;

    vehicle->characterAnimator = BuildDriver(r, m, frame.driverAt);

    // a glassy dome that the reset swells around the car while it is lifted onto safe ground
    auto bubbleLook = std::make_shared<Material>(frame.name + " Reset Bubble", Color(0.55f, 0.85f, 1.0f, 0.3f));
    // The colour's alpha of 0.3 is meant to show the car through the dome, which takes a
    // transparent material.
    bubbleLook->transparent = true;
    // The dome is sized from the body with room to spare: for the Pickup 1.9 + 2.8 = 4.7 wide and
    // 4.6 + 1.6 = 6.2 long. It stays switched off after the build.
    GameObject* bubble = Part("SafeGroundCleaner", r, PrimitiveType::Sphere, {0, 0.3f, 0},
                              {hull.x + 2.8f, 3.2f, hull.z + 1.6f}, bubbleLook);
    bubble->SetActive(false);
    vehicle->safeGroundCleaner = Ref<GameObject>(bubble);
    return root;
}

} // namespace kit

} // namespace content

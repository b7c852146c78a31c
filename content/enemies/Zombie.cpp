// "Enemies/Zombie": the zombie of every stage. A low-poly figure of primitives on a
// humanoid bone tree, in one of several looks (skin, clothes, build) drawn when it is
// made. Its animator walks or shambles it (mirrored half of the time), crouches,
// leaps, vomits, claws on a layer of its own and clings on another. Eleven of its bones
// are a ragdoll: kinematic bodies with trigger colliders that catch shots while it
// lives, jointed bodies on the dead-body layer once it dies.

#include "content/enemies/Enemies.h"

#include "game/enemies/Character.h"
#include "game/enemies/Hazards.h"
#include "game/enemies/Zombie.h"
#include "game/vehicle/Vehicle.h"
#include "game/vehicle/HitReceiver.h"
#include "game/vehicle/Vehicle.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/render/effects/ParticleSystem.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace content {

using namespace engine;
using game::BodyPart;
using game::Character;
using game::HitReceiver;

namespace {

using MaterialPtr = std::shared_ptr<Material>;

// Each call makes a new material, so the callers keep the results in statics. Called once per
// zombie, it would give each zombie materials of its own and nothing would be shared.
MaterialPtr Look(const char* name, Color c) { return std::make_shared<Material>(name, c); }

/// one way a zombie can look; materials are shared by every zombie of that look
struct Outfit {
    // Skin goes on the skull, neck, chin, forearms and hands; shirt on the torso and upper arms;
    // trousers on the pelvis, thighs and shins.
    MaterialPtr skin, shirt, trousers, shoes;
    /// across the shoulders and hips
    float build;
};

// Filled on the first call and kept for the whole run. BuildZombie draws its index from the size
// of this list, so a new look needs only a new entry here. The four looks share one shoe material.
const std::vector<Outfit>& Outfits() {
    static const std::vector<Outfit> outfits = [] {
        MaterialPtr shoes = Look("Zombie Shoes", Color(0.12f, 0.1f, 0.09f));
        return std::vector<Outfit>{
            {Look("Zombie Skin Grey", Color(0.55f, 0.62f, 0.5f)), Look("Zombie Shirt White", Color(0.7f, 0.68f, 0.6f)),
             Look("Zombie Jeans", Color(0.2f, 0.26f, 0.4f)), shoes, 1.0f},
            {Look("Zombie Skin Pale", Color(0.62f, 0.66f, 0.7f)), Look("Zombie Shirt Plaid", Color(0.55f, 0.15f, 0.12f)),
             Look("Zombie Trousers Brown", Color(0.32f, 0.24f, 0.16f)), shoes, 1.2f},
            {Look("Zombie Skin Rotten", Color(0.58f, 0.55f, 0.32f)), Look("Zombie Overall", Color(0.2f, 0.35f, 0.5f)),
             Look("Zombie Overall Legs", Color(0.18f, 0.32f, 0.46f)), shoes, 0.85f},
            {Look("Zombie Skin Dark", Color(0.36f, 0.4f, 0.3f)), Look("Zombie Hoodie", Color(0.25f, 0.25f, 0.27f)),
             Look("Zombie Shorts", Color(0.42f, 0.38f, 0.3f)), shoes, 1.05f},
        };
    }();
    return outfits;
}

// Used for the chest wound and both eyes whatever the outfit, so it is kept apart from the table
// of looks.
const MaterialPtr& Blood() {
    static const MaterialPtr m = Look("Zombie Blood", Color(0.45f, 0.04f, 0.03f));
    return m;
}
const MaterialPtr& BombLook() {
    static const MaterialPtr m = Look("Zombie Bomb", Color(0.15f, 0.15f, 0.14f));
    return m;
}

// The name matters as much as the place: clips and the avatar find a bone by its path of names
// below the root, so renaming one here without changing the paths leaves its tracks with no
// target. The position is an offset from the parent joint, not from the ground.
GameObject* Bone(const std::string& name, Transform* parent, Vector3 at) {
    GameObject* g = GameObject::Create(name, parent);
    g->layer = Character::kPartLayer;
    g->transform()->SetLocalPosition(at);
    return g;
}

/// a look-only primitive
GameObject* Mesh(const char* name, Transform* bone, PrimitiveType type, Vector3 at, Vector3 size, MaterialPtr m,
                 Vector3 euler = {}) {
    // The size is set on the primitive and not on the bone that carries it. Scaling the bone would
    // stretch the bones below it and move their joints.
    GameObject* g = CreatePrimitive(type, std::move(m), bone);
    g->name = name;
    g->layer = Character::kPartLayer;
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalEulerAngles(euler);
    g->transform()->SetLocalScale(size);
    return g;
}

/// solver passes of a ragdoll's joints each step: fewer than the world's ten, which a
/// limp body does not show, while the joints are most of the solver's work in a fight
constexpr int kRagdollJointPasses = 6;

/// makes `bone` a ragdoll part: a kinematic body with a trigger collider, a receiver
/// that scales shots by `ratio`, jointed to `parent` (none for the hips)
template <class J = CharacterJoint>
J* Ragdoll(GameObject* bone, Character* body, Collider* col, float mass, float ratio, Rigidbody* parent,
           GameObject* lockOn) {
    // The collider must already be on the bone and is passed in, because its shape differs from
    // part to part. Parts are made from the hips outward, since a child's joint needs the parent's
    // Rigidbody to exist.
    col->SetIsTrigger(true);
    auto* rb = bone->AddComponent<Rigidbody>(RigidbodyDef{.mass = mass, .angularDrag = 0.5f, .isKinematic = true});
    auto* part = bone->AddComponent<BodyPart>();
    part->character = body;
    part->rb = rb;
    part->col = col;
    // The character collects its parts in build order: hips, chest, head, then upper arm, lower
    // arm, thigh and shin of the left side and of the right, 3 + 2 x 4 = 11 in all.
    body->bodyPartList.push_back(part);
    auto* hit = bone->AddComponent<HitReceiver>();
    hit->damageRatio = ratio;
    // All parts get the same lock-on object on the chest, so aiming at a shin still locks on to
    // the middle of the body.
    hit->lockonObject = lockOn;
    // The hips are the root of the ragdoll and hang from nothing. They leave here with body, part
    // and receiver complete but no joint, so a null result means "no joint" and not a failure.
    if (!parent) return nullptr;
    // J is CharacterJoint for parts that swing and twist, and HingeJoint for elbows and knees.
    // Axes and limits differ by type, so the caller sets them on the returned joint.
    auto* joint = bone->AddComponent<J>();
    joint->connectedBody = parent;
    joint->solverIterations = kRagdollJointPasses;
    return joint;
}

// ---------------------------------------------------------------- animation

using Keys = std::vector<std::pair<float, Vector3>>;
// The turning of one bone over time: its path below the zombie's root, and keys of a time in
// seconds with Euler angles in degrees.
struct Track {
    std::string path;
    Keys keys;
};

// These paths repeat the bone tree that BuildZombie makes and have to change together with it.
const char* kHips = "Hips";
const char* kChest = "Hips/Chest";
const char* kHead = "Hips/Chest/Head";
const char* kJaw = "Hips/Chest/Head/Jaw";
// The side is put only before the first name, so deeper parts must spell it out: Arm("Left",
// "UpperArm/LeftLowerArm") gives "Hips/Chest/LeftUpperArm/LeftLowerArm".
std::string Arm(const char* side, const char* part) { return std::string("Hips/Chest/") + side + part; }
// Legs hang from the hips and not from the chest, so leaning the chest in a clip does not tilt
// them.
std::string Leg(const char* side, const char* part) { return std::string("Hips/") + side + part; }

/// the same motion with left and right swapped
std::vector<Track> Mirrored(const std::vector<Track>& tracks) {
    // The path is rebuilt in one pass from left to right. Replacing "Left" with "Right" in place
    // and then "Right" with "Left" would turn the first change back.
    // "Hips/LeftUpperLeg/LeftLowerLeg" becomes "Hips/RightUpperLeg/RightLowerLeg"; a path with no
    // side, such as the chest's, stays as it is.
    std::vector<Track> out;
    for (const Track& t : tracks) {
        Track m = t;
        std::string swapped;
        for (size_t i = 0; i < t.path.size();) {
            // Near the end of the path fewer than four characters may remain; compare then takes
            // the shorter rest, which cannot match, so no length check is needed.
            if (t.path.compare(i, 4, "Left") == 0) {
                swapped += "Right";
                i += 4;
            } else if (t.path.compare(i, 5, "Right") == 0) {
                swapped += "Left";
                i += 5;
            } else {
                swapped += t.path[i++];
            }
        }
        m.path = swapped;
        // A mirror image across the body's middle plane keeps the pitch about X and reverses yaw
        // and roll. The shamble's chest lean of (20, 0, -10) becomes (20, 0, 10): just as far
        // forward, but to the other side.
        for (auto& k : m.keys) k.second = {k.second.x, -k.second.y, -k.second.z};
        out.push_back(std::move(m));
    }
    return out;
}

std::shared_ptr<const AnimationClip> Clip(const char* name, float length, bool loop, const std::vector<Track>& rotations,
                                          Vector3 rootVelocity = {}, const Keys& hipsHeight = {}) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->loop = loop;
    // The speed at which the clip carries the whole body. It stays zero for crouch, leap, vomit,
    // claw and cling, so these clips do not walk the zombie forward.
    clip->rootVelocity = rootVelocity;
    for (const Track& t : rotations) clip->SetRotationCurve(t.path, t.keys);
    // The keys are full local positions of the hips and not offsets, so they must be given around
    // the standing height of 1.0 that BuildZombie uses. Clips without them get no position curve
    // at all.
    if (!hipsHeight.empty()) clip->SetPositionCurve(kHips, hipsHeight);
    return clip;
}

/// a walk cycle of `L` seconds: legs swinging by `stride`, arms held out in front
std::vector<Track> WalkTracks(float L, float stride) {
    // Half and quarter of the cycle. With L = 2.4 the legs change places at 1.2 s, the left knee
    // is most bent at 0.6 s and the right one at 1.2 + 0.6 = 1.8 s. The last key of each track
    // equals its first, otherwise the loop would jump.
    const float h = L / 2, q = L / 4;
    return {
        {Leg("Left", "UpperLeg"), {{0, {-stride, 0, 0}}, {h, {stride, 0, 0}}, {L, {-stride, 0, 0}}}},
        {Leg("Right", "UpperLeg"), {{0, {stride, 0, 0}}, {h, {-stride, 0, 0}}, {L, {stride, 0, 0}}}},
        {Leg("Left", "UpperLeg/LeftLowerLeg"), {{0, {5, 0, 0}}, {q, {45, 0, 0}}, {h, {5, 0, 0}}, {L, {5, 0, 0}}}},
        {Leg("Right", "UpperLeg/RightLowerLeg"), {{0, {5, 0, 0}}, {h, {5, 0, 0}}, {h + q, {45, 0, 0}}, {L, {5, 0, 0}}}},
        {Arm("Left", "UpperArm"), {{0, {-70, 0, -8}}, {h, {-80, 0, -8}}, {L, {-70, 0, -8}}}},
        {Arm("Right", "UpperArm"), {{0, {-80, 0, 8}}, {h, {-70, 0, 8}}, {L, {-80, 0, 8}}}},
        {Arm("Left", "UpperArm/LeftLowerArm"), {{0, {-15, 0, 0}}, {L, {-15, 0, 0}}}},
        {Arm("Right", "UpperArm/RightLowerArm"), {{0, {-20, 0, 0}}, {L, {-20, 0, 0}}}},
        {kChest, {{0, {14, -4, 0}}, {h, {14, 4, 0}}, {L, {14, -4, 0}}}},
        {kHead, {{0, {5, 0, 12}}, {h, {-4, 0, 8}}, {L, {5, 0, 12}}}},
        {kJaw, {{0, {0, 0, 0}}, {q, {22, 0, 0}}, {h, {0, 0, 0}}, {L, {0, 0, 0}}}},
    };
}

/// a limp: the left leg drags, the body lurches, one arm hangs
std::vector<Track> ShambleTracks(float L) {
    // The unevenness makes the limp: the left thigh turns through 45 degrees (-30 to 15) with its
    // knee held at 3, the right thigh through only 24. Mirrored turns this into a limp on the
    // other leg, so both kinds come from one set of keys.
    const float h = L / 2;
    return {
        {Leg("Left", "UpperLeg"), {{0, {-30, 0, 0}}, {h, {15, 0, 0}}, {L, {-30, 0, 0}}}},
        {Leg("Right", "UpperLeg"), {{0, {12, 0, 0}}, {h, {-12, 0, 0}}, {L, {12, 0, 0}}}},
        {Leg("Left", "UpperLeg/LeftLowerLeg"), {{0, {3, 0, 0}}, {L, {3, 0, 0}}}},
        {Leg("Right", "UpperLeg/RightLowerLeg"), {{0, {10, 0, 0}}, {h, {35, 0, 0}}, {L, {10, 0, 0}}}},
        {Arm("Left", "UpperArm"), {{0, {-85, 0, -5}}, {h, {-60, 0, -5}}, {L, {-85, 0, -5}}}},
        {Arm("Right", "UpperArm"), {{0, {-10, 0, 12}}, {h, {5, 0, 12}}, {L, {-10, 0, 12}}}},
        {Arm("Left", "UpperArm/LeftLowerArm"), {{0, {-30, 0, 0}}, {L, {-30, 0, 0}}}},
        {Arm("Right", "UpperArm/RightLowerArm"), {{0, {-5, 0, 0}}, {L, {-5, 0, 0}}}},
        {kChest, {{0, {20, 0, -10}}, {h, {20, 0, 6}}, {L, {20, 0, -10}}}},
        {kHead, {{0, {10, 10, -15}}, {h, {0, 0, -5}}, {L, {10, 10, -15}}}},
        {kJaw, {{0, {25, 0, 0}}, {h, {10, 0, 0}}, {L, {25, 0, 0}}}},
    };
}

std::vector<Track> Pose(std::vector<std::pair<std::string, Vector3>> angles, float L) {
    std::vector<Track> out;
    // The same angles at the start and the end give a constant curve, so the bone is held still
    // for the whole clip. L should be the clip's own length.
    for (auto& [path, euler] : angles) out.push_back({path, {{0, euler}, {L, euler}}});
    return out;
}

AnimatorTransition To(const char* state, std::vector<AnimatorCondition> when, float fade = 0.15f) {
    return {.destination = state, .conditions = std::move(when), .duration = fade};
}

std::shared_ptr<const AnimatorController> Controller() {
    // Built on the first call and then handed to every zombie's Animator. It is const from then
    // on, as a change would show on all of them at once.
    static const std::shared_ptr<const AnimatorController> shared = [] {
        auto c = std::make_shared<AnimatorController>();
        c->name = "Zombie";
        using T = AnimatorParameterType;
        // Speed starts at 1 so that the gaits play before anything sets it; the other floats start
        // at 0, including the Multiplier that paces the claws. The name is wrapped in std::string
        // because comparing two char pointers would compare addresses and not text.
        for (auto [name, type] : std::initializer_list<std::pair<const char*, T>>{
                 {"Random01", T::Float}, {"Speed", T::Float}, {"PlayerPivot", T::Float}, {"Multiplier", T::Float},
                 {"Mirror", T::Bool}, {"IsJump", T::Bool}, {"IsCrouch", T::Bool}, {"Crouch", T::Trigger},
                 {"Jump", T::Trigger}, {"Vomit", T::Trigger}})
            c->parameters.push_back({.name = name, .type = type, .defaultFloat = std::string(name) == "Speed" ? 1.0f : 0.0f});

        // at Speed 1 a cycle takes 2.4 s and carries the body 0.4 m/s; Speed runs to 4
        const float L = 2.4f;
        // One cycle covers 0.4 x 2.4 = 0.96 m. At Speed 4 the cycle shrinks to 0.6 s and the pace
        // grows to 1.6 m/s, so steps and ground covered stay in proportion.
        const Vector3 pace{0, 0, 0.4f};
        auto walk = WalkTracks(L, 25);
        auto shamble = ShambleTracks(L);
        auto moving = [&](const char* name, const std::vector<Track>& tracks, Vector3 v) {
            AnimatorState s;
            s.name = name;
            // The hips dip 4 cm at a quarter and at three quarters of the cycle, once for each
            // step, and are back at full height when the legs are furthest apart.
            s.clip = Clip(name, L, true, tracks, v, {{0, {0, 1.0f, 0}}, {L / 4, {0, 0.96f, 0}}, {L / 2, {0, 1.0f, 0}},
                                                   {L * 0.75f, {0, 0.96f, 0}}, {L, {0, 1.0f, 0}}});
            s.speedParameter = "Speed";
            return s;
        };
        using M = ConditionMode;
        // The two ranges overlap slightly on purpose. With "greater than 0.5", a Random01 of
        // exactly 0.5 would match neither and the zombie would be stuck in the selector. A value
        // between 0.4999 and 0.5 matches both, and either gait will do.
        const AnimatorCondition low{M::Less, "Random01", 0.5f}, high{M::Greater, "Random01", 0.4999f};
        const AnimatorCondition plain{M::IfNot, "Mirror"}, mirror{M::If, "Mirror"};
        AnimatorState selector;
        selector.name = "Selector"; // picks a gait for the rest of the zombie's life
        // The four transitions cover every pairing of gait and side, so one of them fits at once,
        // with no fade because the selector has no pose to fade from. Leap and vomit come back
        // through here, and the same gait is picked again as long as Random01 and Mirror are left
        // alone.
        selector.transitions = {To("Walk", {low, plain}, 0), To("Walk Mirror", {low, mirror}, 0),
                                To("Shamble", {high, plain}, 0), To("Shamble Mirror", {high, mirror}, 0)};

        AnimatorState crouch;
        crouch.name = "Crouch";
        // The hips drop to 0.72 to suit the bent legs. With thighs at -70 and knees at 100 degrees
        // the ankles come to about 0.12 m above the ground; at the standing height of 1.0 they
        // would hang at about 0.40 m. The state has no transition of its own, so it is left only
        // through the any-state ones.
        crouch.clip = Clip("Crouch", 1, true,
                           Pose({{Leg("Left", "UpperLeg"), {-70, 0, 0}}, {Leg("Right", "UpperLeg"), {-70, 0, 0}},
                                 {Leg("Left", "UpperLeg/LeftLowerLeg"), {100, 0, 0}},
                                 {Leg("Right", "UpperLeg/RightLowerLeg"), {100, 0, 0}}, {kChest, {35, 0, 0}},
                                 {Arm("Left", "UpperArm"), {-40, 0, -20}}, {Arm("Right", "UpperArm"), {-40, 0, 20}},
                                 {kJaw, {30, 0, 0}}},
                                1),
                           {}, {{0, {0, 0.72f, 0}}, {1, {0, 0.72f, 0}}});
        AnimatorState jump;
        jump.name = "Jump";
        // A held pose that loops, since the length of a leap is not known beforehand.
        jump.clip = Clip("Jump", 1, true,
                         Pose({{Leg("Left", "UpperLeg"), {-45, 0, 0}}, {Leg("Right", "UpperLeg"), {-20, 0, 0}},
                               {Leg("Left", "UpperLeg/LeftLowerLeg"), {70, 0, 0}},
                               {Leg("Right", "UpperLeg/RightLowerLeg"), {40, 0, 0}}, {kChest, {10, 0, 0}},
                               {Arm("Left", "UpperArm"), {-150, 0, -15}}, {Arm("Right", "UpperArm"), {-150, 0, 15}},
                               {kJaw, {35, 0, 0}}},
                              1));
        // The leap ends when IsJump turns false, so IsJump must already be true when the Jump
        // trigger fires; otherwise the state is left as soon as it is entered.
        jump.transitions = {To("Selector", {{M::IfNot, "IsJump"}}, 0.2f)};
        AnimatorState vomit;
        vomit.name = "Vomit";
        // Bends forward by 0.3 s, holds until 1.2 s and straightens by 1.5 s. Only chest, head and
        // jaw have tracks.
        vomit.clip = Clip("Vomit", 1.5f, false,
                          {{kChest, {{0, {14, 0, 0}}, {0.3f, {35, 0, 0}}, {1.2f, {35, 0, 0}}, {1.5f, {14, 0, 0}}}},
                           {kHead, {{0, {0, 0, 0}}, {0.3f, {30, 0, 0}}, {1.2f, {30, 0, 0}}, {1.5f, {0, 0, 0}}}},
                           {kJaw, {{0, {0, 0, 0}}, {0.3f, {40, 0, 0}}, {1.2f, {40, 0, 0}}, {1.5f, {0, 0, 0}}}}});
        // Written out instead of using To, because it waits for the end of the clip (exit time 1)
        // and not for a condition.
        vomit.transitions = {{.destination = "Selector", .hasExitTime = true, .exitTime = 1, .duration = 0.2f}};

        AnimatorLayer base{.name = "Base", .defaultWeight = 1};
        // The mirrored gaits keep the same velocity because it points straight ahead and has no
        // sideways part to reverse. The shamble moves at 0.4 x 0.8 = 0.32 m/s.
        base.states = {selector, moving("Walk", walk, pace), moving("Walk Mirror", Mirrored(walk), pace),
                       moving("Shamble", shamble, pace * 0.8f), moving("Shamble Mirror", Mirrored(shamble), pace * 0.8f),
                       crouch, jump, vomit};
        base.defaultState = "Selector";
        // These can break into whichever base state is playing. They are entered by triggers,
        // which are used up by the transition; a bool left true would keep asking for the same
        // state again.
        base.anyStateTransitions = {To("Crouch", {{M::If, "Crouch"}}), To("Jump", {{M::If, "Jump"}}, 0.1f),
                                    To("Vomit", {{M::If, "Vomit"}}, 0.2f)};
        c->layers.push_back(base);

        // claws swipe at whatever is in reach; only the arms move, the legs walk on below
        AnimatorState claw;
        claw.name = "Claw";
        claw.speedParameter = "Multiplier";
        // The arms work half a cycle apart: while the left one swings from -120 to -40 degrees,
        // the right one rises from -40 to -120, so one claw comes down every 0.3 s.
        claw.clip = Clip("Claw", 0.6f, true,
                         {{Arm("Left", "UpperArm"), {{0, {-120, 0, -10}}, {0.3f, {-40, 0, -10}}, {0.6f, {-120, 0, -10}}}},
                          {Arm("Right", "UpperArm"), {{0, {-40, 0, 10}}, {0.3f, {-120, 0, 10}}, {0.6f, {-40, 0, 10}}}},
                          {Arm("Left", "UpperArm/LeftLowerArm"), {{0, {-40, 0, 0}}, {0.3f, {0, 0, 0}}, {0.6f, {-40, 0, 0}}}},
                          {Arm("Right", "UpperArm/RightLowerArm"), {{0, {0, 0, 0}}, {0.3f, {-40, 0, 0}}, {0.6f, {0, 0, 0}}}},
                          {kJaw, {{0, {10, 0, 0}}, {0.15f, {35, 0, 0}}, {0.3f, {10, 0, 0}}, {0.6f, {10, 0, 0}}}}});
        // At weight 0 the layer does not show, and the base layer has the arms to itself until the
        // weight is raised. The single state loops and has no way out, so the weight alone starts
        // and ends the clawing.
        c->layers.push_back({.name = "Attack", .defaultWeight = 0, .states = {claw}});

        // clinging: arms up holding on, legs dangling
        AnimatorState hang;
        hang.name = "Cling";
        hang.clip = Clip("Cling", 1, true,
                         Pose({{Arm("Left", "UpperArm"), {-160, 0, -20}}, {Arm("Right", "UpperArm"), {-160, 0, 20}},
                               {Arm("Left", "UpperArm/LeftLowerArm"), {-30, 0, 0}},
                               {Arm("Right", "UpperArm/RightLowerArm"), {-30, 0, 0}},
                               {Leg("Left", "UpperLeg"), {-20, 0, 0}}, {Leg("Right", "UpperLeg"), {10, 0, 0}},
                               {Leg("Left", "UpperLeg/LeftLowerLeg"), {30, 0, 0}},
                               {Leg("Right", "UpperLeg/RightLowerLeg"), {50, 0, 0}}, {kJaw, {30, 0, 0}}},
                              1));
        // Hidden by weight 0 like the attack layer. Its pose sets both arms and both legs, so at
        // full weight the walk below no longer shows in the limbs.
        c->layers.push_back({.name = "Hang", .defaultWeight = 0, .states = {hang}});
        return std::shared_ptr<const AnimatorController>(c);
    }();
    return shared;
}

Avatar ZombieAvatar() {
    using B = HumanBodyBones;
    // Ties the humanoid bones to the same paths as the tracks. Hands and feet are listed although
    // they carry no ragdoll body; the jaw is reached only through its path.
    return {{{B::Hips, kHips}, {B::Chest, kChest}, {B::Head, kHead},
             {B::LeftUpperArm, Arm("Left", "UpperArm")}, {B::LeftLowerArm, Arm("Left", "UpperArm/LeftLowerArm")},
             {B::LeftHand, Arm("Left", "UpperArm/LeftLowerArm/LeftHand")},
             {B::RightUpperArm, Arm("Right", "UpperArm")}, {B::RightLowerArm, Arm("Right", "UpperArm/RightLowerArm")},
             {B::RightHand, Arm("Right", "UpperArm/RightLowerArm/RightHand")},
             {B::LeftUpperLeg, Leg("Left", "UpperLeg")}, {B::LeftLowerLeg, Leg("Left", "UpperLeg/LeftLowerLeg")},
             {B::LeftFoot, Leg("Left", "UpperLeg/LeftLowerLeg/LeftFoot")},
             {B::RightUpperLeg, Leg("Right", "UpperLeg")}, {B::RightLowerLeg, Leg("Right", "UpperLeg/RightLowerLeg")},
             {B::RightFoot, Leg("Right", "UpperLeg/RightLowerLeg/RightFoot")}}};
}

// ---------------------------------------------------------------- effects

GameObject* BuildVomit(Transform* head) {
    // A child of the head, so the spray follows the head as the vomit clip bends it down.
    GameObject* g = GameObject::Create("Vomit", head);
    g->transform()->SetLocalPosition({0, -0.05f, 0.15f});
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    ps->main.duration = 1.2f;
    ps->main.startLifetime = MinMax::Between(0.6f, 0.9f);
    ps->main.startSpeed = MinMax::Between(4.0f, 6.0f);
    ps->main.startSize = MinMax::Between(0.08f, 0.18f);
    ps->main.startColor = MinMaxColor(Color(0.45f, 0.55f, 0.12f));
    ps->main.gravityModifier = 1;
    // Drops already in the air keep their own course in the world; in local space they would swing
    // along with the head.
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.maxParticles = 60;
    // A burst gives 45 x 1.2 = 54 drops. With a life of at most 0.9 s about 41 are alive at once,
    // which stays under the cap of 60.
    ps->emission.rateOverTime = 45;
    ps->shape.angle = 8;
    ps->shape.radius = 0.03f;
    // every drop that lands on the vehicle is reported to its Vomit
    ps->collision.enabled = true;
    // One bit for each layer that stops a drop. The loss of 1 below takes all of its life at the
    // first hit, so a drop does not go on to hit something else.
    ps->collision.collidesWith = (1 << 0) | (1 << game::Vehicle::kPlayerLayer) | (1 << 6) | (1 << 17);
    ps->collision.lifetimeLoss = 1;
    ps->collision.bounce = 0;
    return g;
}

GameObject* BuildBodyExplode() {
    GameObject* g = GameObject::Create("BodyExplode");
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.3f;
    ps->main.startLifetime = MinMax::Between(0.6f, 1.2f);
    ps->main.startSpeed = MinMax::Between(3.0f, 8.0f);
    ps->main.startSize = MinMax::Between(0.1f, 0.3f);
    ps->main.startColor = MinMaxColor(Color(0.5f, 0.05f, 0.03f));
    ps->main.gravityModifier = 1;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.maxParticles = 80;
    // 250 a second over 0.3 s gives about 75 drops, just under the cap of 80. A higher rate needs
    // a higher cap, or the last drops are not made.
    ps->emission.rateOverTime = 250;
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    ps->shape.radius = 0.4f;
    return g;
}

// ---------------------------------------------------------------- the figure

GameObject* BuildZombie() {
    const auto& outfits = Outfits();
    const Outfit& o = outfits[static_cast<size_t>(Random::Range(0, static_cast<int>(outfits.size())))];
    // Scales widths and depths only, never the length of a bone, so one set of clips and one
    // capsule height suit all builds. At 1.2 the torso is 0.42 x 1.2 = 0.504 m wide, at 0.85 it is
    // 0.357 m.
    const float w = o.build;

    GameObject* root = GameObject::Create("Zombie");
    root->layer = Character::kAliveLayer;
    Transform* r = root->transform();
    // The body that moves the living zombie as a whole, apart from the bones' kinematic ones. Its
    // rotation is frozen because a capsule standing on its round end would tip over at the first
    // push.
    auto* rb = root->AddComponent<Rigidbody>(
        RigidbodyDef{.mass = 40, .angularDrag = 1, .constraints = RigidbodyConstraints::FreezeRotation});
    // The centre is at half the height, 1.75 / 2 = 0.875, so the capsule's foot is at the root's
    // origin and the root stands on the ground.
    auto* col = root->AddComponent<CapsuleCollider>(0.28f * w, 1.75f, 1, Vector3{0, 0.875f, 0});
    auto* animator = root->AddComponent<Animator>();
    animator->controller = Controller();
    animator->avatar = ZombieAvatar();
    // Lets the clips' root velocity carry the zombie forward; without it the gaits would walk on
    // the spot.
    animator->applyRootMotion = true;
    auto* voice = root->AddComponent<AudioSource>();
    voice->playOnAwake = false;
    voice->spatialBlend = 1;
    voice->maxDistance = 60;

    // Made before the bones, because each ragdoll part stores a pointer to it and adds itself to
    // its list.
    auto* body = root->AddComponent<Character>();
    body->animator = animator;
    body->rb = rb;
    body->col = col;
    body->audioSource = voice;
    body->bodyExplode = Resources::LoadObject("Effects/BodyExplode");

    // bones, with the look of each on it
    GameObject* hips = Bone("Hips", r, {0, 1.0f, 0});
    GameObject* chest = Bone("Chest", hips->transform(), {0, 0.12f, 0});
    GameObject* head = Bone("Head", chest->transform(), {0, 0.55f, 0});
    GameObject* jaw = Bone("Jaw", head->transform(), {0, -0.04f, 0.04f});
    GameObject* lockOn = GameObject::Create("LockOn", chest->transform());
    lockOn->transform()->SetLocalPosition({0, 0.25f, 0});

    Mesh("Pelvis", hips->transform(), PrimitiveType::Cube, {0, 0, 0}, {0.34f * w, 0.2f, 0.2f}, o.trousers);
    GameObject* torso = Mesh("Torso", chest->transform(), PrimitiveType::Cube, {0, 0.22f, 0},
                             {0.42f * w, 0.46f, 0.24f * w}, o.shirt, {0, 0, 0});
    // The torso's front face is at 0.12 x w, so a centre at 0.122 x w lets the thin slab stick out
    // at every build. Flush with the face it would flicker or vanish.
    Mesh("Wound", chest->transform(), PrimitiveType::Cube, {0.08f, 0.3f, 0.122f * w}, {0.1f, 0.12f, 0.02f}, Blood());
    Mesh("Neck", chest->transform(), PrimitiveType::Cylinder, {0, 0.49f, 0}, {0.1f, 0.05f, 0.1f}, o.skin);
    Mesh("Skull", head->transform(), PrimitiveType::Cube, {0, 0.1f, 0}, {0.22f, 0.24f, 0.24f}, o.skin, {0, 0, 4});
    Mesh("Eye", head->transform(), PrimitiveType::Cube, {-0.05f, 0.13f, 0.121f}, {0.04f, 0.03f, 0.01f}, Blood());
    Mesh("Eye", head->transform(), PrimitiveType::Cube, {0.05f, 0.12f, 0.121f}, {0.04f, 0.03f, 0.01f}, Blood());
    Mesh("Chin", jaw->transform(), PrimitiveType::Cube, {0, -0.02f, 0.04f}, {0.18f, 0.06f, 0.14f}, o.skin);

    struct LimbSide {
        const char* name;
        float sign;
    };
    auto* hipsCol = hips->AddComponent<BoxCollider>(Vector3{0.34f * w, 0.22f, 0.22f});
    Ragdoll(hips, body, hipsCol, 8, 1, nullptr, lockOn);
    // Fetched from the bone because Ragdoll returns the joint, and for the hips not even that.
    Rigidbody* hipsRb = hips->GetComponent<Rigidbody>();
    auto* chestCol = chest->AddComponent<BoxCollider>(Vector3{0.42f * w, 0.46f, 0.24f * w}, Vector3{0, 0.22f, 0});
    if (auto* j = Ragdoll(chest, body, chestCol, 12, 1, hipsRb, lockOn)) {
        // The twist axis runs along the bone: up for the chest, which rises from its joint, and
        // down for arms and thighs, which hang from theirs.
        j->twistAxis = Vector3::up();
        j->swingLimit1 = 30;
        j->swingLimit2 = 20;
        j->twistLimit = 20;
    }
    Rigidbody* chestRb = chest->GetComponent<Rigidbody>();
    auto* headCol = head->AddComponent<SphereCollider>(0.14f, Vector3{0, 0.1f, 0});
    // The head has the highest ratio, 2.5, against 1 for hips and chest, 0.6 for upper limbs and
    // 0.5 for lower ones. A hit on the head therefore counts five times one on a shin.
    if (auto* j = Ragdoll(head, body, headCol, 4, 2.5f, chestRb, lockOn)) {
        j->swingLimit1 = 40;
        j->swingLimit2 = 30;
        j->twistLimit = 40;
    }

    // The sign places each limb left or right of the middle: with w = 1 the shoulders are at x =
    // -0.26 and 0.26. The rest of the limb is the same for both sides.
    for (LimbSide s : {LimbSide{"Left", -1}, LimbSide{"Right", 1}}) {
        std::string side = s.name;
        // arm
        GameObject* upper = Bone(side + "UpperArm", chest->transform(), {0.26f * w * s.sign, 0.4f, 0});
        Mesh("Sleeve", upper->transform(), PrimitiveType::Capsule, {0, -0.15f, 0}, {0.13f, 0.17f, 0.13f}, o.shirt);
        GameObject* lower = Bone(side + "LowerArm", upper->transform(), {0, -0.3f, 0});
        Mesh("Forearm", lower->transform(), PrimitiveType::Capsule, {0, -0.13f, 0}, {0.1f, 0.15f, 0.1f}, o.skin);
        GameObject* hand = Bone(side + "Hand", lower->transform(), {0, -0.28f, 0});
        Mesh("Claw", hand->transform(), PrimitiveType::Cube, {0, -0.04f, 0.01f}, {0.08f, 0.12f, 0.05f}, o.skin);
        // Reaches from 0.02 above the shoulder joint to 0.32 below it, a little past the elbow at
        // 0.3, so upper and lower capsules overlap and leave no gap for a shot.
        auto* upperCol = upper->AddComponent<CapsuleCollider>(0.07f, 0.34f, 1, Vector3{0, -0.15f, 0});
        if (auto* j = Ragdoll(upper, body, upperCol, 2.5f, 0.6f, chestRb, lockOn)) {
            j->twistAxis = Vector3::down();
            j->swingAxis = Vector3::forward();
            j->swingLimit1 = 80;
            j->swingLimit2 = 60;
            j->twistLimit = 30;
        }
        // Ends at 0.34, past the wrist at 0.28, and so covers part of the hand, which has no
        // collider of its own.
        auto* lowerCol = lower->AddComponent<CapsuleCollider>(0.06f, 0.36f, 1, Vector3{0, -0.16f, 0});
        if (auto* j = Ragdoll<HingeJoint>(lower, body, lowerCol, 1.5f, 0.5f, upper->GetComponent<Rigidbody>(),
                                          lockOn)) {
            j->axis = Vector3::right();
            // The signs follow the clips, where elbows turn from 0 to -40 and knees from 0 to 100
            // degrees or less. A clip that bent them the other way would leave the joint outside
            // its limits when the ragdoll takes over.
            j->minAngle = -130; // an elbow bends forward only
            j->maxAngle = 0;
        }
        // leg
        GameObject* thigh = Bone(side + "UpperLeg", hips->transform(), {0.1f * w * s.sign, -0.08f, 0});
        Mesh("Thigh", thigh->transform(), PrimitiveType::Capsule, {0, -0.22f, 0}, {0.16f * w, 0.25f, 0.16f * w},
             o.trousers);
        GameObject* shin = Bone(side + "LowerLeg", thigh->transform(), {0, -0.45f, 0});
        Mesh("Shin", shin->transform(), PrimitiveType::Capsule, {0, -0.2f, 0}, {0.13f, 0.23f, 0.13f}, o.trousers);
        GameObject* foot = Bone(side + "Foot", shin->transform(), {0, -0.42f, 0});
        Mesh("Shoe", foot->transform(), PrimitiveType::Cube, {0, -0.03f, 0.05f}, {0.11f, 0.07f, 0.24f}, o.shoes);
        auto* thighCol = thigh->AddComponent<CapsuleCollider>(0.08f * w, 0.48f, 1, Vector3{0, -0.22f, 0});
        if (auto* j = Ragdoll(thigh, body, thighCol, 6, 0.6f, hipsRb, lockOn)) {
            j->twistAxis = Vector3::down();
            j->swingAxis = Vector3::right();
            j->swingLimit1 = 70;
            j->swingLimit2 = 30;
            j->twistLimit = 20;
        }
        auto* shinCol = shin->AddComponent<CapsuleCollider>(0.065f, 0.48f, 1, Vector3{0, -0.2f, 0});
        // The thigh's Rigidbody is there only because its own Ragdoll call has already run; with
        // the order reversed the shin would get no joint.
        if (auto* j = Ragdoll<HingeJoint>(shin, body, shinCol, 3.5f, 0.5f, thigh->GetComponent<Rigidbody>(), lockOn)) {
            j->axis = Vector3::right();
            j->minAngle = 0; // a knee bends backward only
            j->maxAngle = 130;
        }
    }

    // the attack trigger: the reach of its claws in front of it
    GameObject* reach = GameObject::Create("AttackTrigger", r);
    reach->layer = Character::kReachLayer;
    // The box is 0.9 deep and centred 0.45 ahead, so it starts at the zombie's middle and ends 0.9
    // m in front, between 0.5 and 1.7 m above the ground.
    reach->transform()->SetLocalPosition({0, 1.1f, 0.45f});
    reach->AddComponent<BoxCollider>(Vector3{0.9f, 1.2f, 0.9f})->SetIsTrigger(true);

    auto* zombie = root->AddComponent<game::Zombie>();
    zombie->character = body;
    zombie->skinRenderer = torso;
    // both stay only on the zombies that keep them
    GameObject* bomb = Mesh("Bomb", chest->transform(), PrimitiveType::Cylinder, {0, 0.2f, -0.16f * w},
                            {0.16f, 0.14f, 0.16f}, BombLook());
    // Fixed to the chest bone, so it stays on the back through each pose and when the body falls.
    bomb->AddComponent<game::ZombieBomb>()->explodeFx = Resources::LoadObject("Effects/Blast/Bomb");
    zombie->bomb = bomb;
    GameObject* vomit = BuildVomit(head->transform());
    auto* spray = vomit->AddComponent<game::Vomit>();
    spray->ps = vomit->GetComponent<ParticleSystem>();
    spray->jaw = jaw->transform();
    zombie->vomit = vomit;
    return root;
}

} // namespace

void RegisterEnemies() {
    // The builders look up their effects by name when they run. The zombie's bomb needs a blast
    // that RegisterHazards adds last, so all of this must be done before the first zombie is
    // loaded.
    Resources::Register("Effects/BodyExplode", BuildBodyExplode);
    Resources::Register("Enemies/Zombie", BuildZombie);
    RegisterBoss();
    RegisterHazards();
}

// Changes the collision matrix of the whole physics world and not of a single zombie, so one call
// serves them all.
void SetEnemyLayers() {
    // living bones only catch shots; a zombie's reach only feels the vehicle's body
    for (int layer = 0; layer < 32; ++layer) {
        // Runs through all 32 layers, so one put to use later is covered too. In the second call
        // the last argument is false only for the vehicle's layer, which leaves that one pair
        // switched on and the other 31 off.
        Physics::IgnoreLayerCollision(Character::kPartLayer, layer);
        Physics::IgnoreLayerCollision(Character::kReachLayer, layer, layer != game::Vehicle::kPlayerLayer);
    }
    // living zombies jostle through one another rather than pile up
    Physics::IgnoreLayerCollision(Character::kAliveLayer, Character::kAliveLayer);
    // a clinging zombie hangs on its spring rather than shoving the vehicle about
    for (int layer : {3, 6, 17, Character::kAliveLayer})
        Physics::IgnoreLayerCollision(game::Zombie::kHangLayer, layer);
}

} // namespace content

// The character body: damage through its bones' receivers, death into a ragdoll,
// crushing, leaping and landing, blowing apart.

#include "game/enemies/Character.h"
#include "game/vehicle/HitReceiver.h"

#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "tests/support/World.h"

using namespace engine;
using game::BodyPart;
using game::Character;
using game::HitReceiver;

namespace {

/// Answers "CharacterDead" the way a zombie does, and counts it.
class DeathProbe : public Behaviour {
public:
    int deaths = 0;
    void CharacterDead(bool) { ++deaths; }
    // Makes CharacterDead callable by name, which is how the body reaches a component whose type
    // it does not know.
    DEADLINE_METHODS(DeathProbe, Behaviour, DEADLINE_METHOD(DeathProbe, CharacterDead))
};

class CharacterTest : public testing_support::World {
protected:
    GameObject* root = nullptr;
    Character* body = nullptr;
    DeathProbe* probe = nullptr;
    HitReceiver* head = nullptr;
    HitReceiver* arm = nullptr;
    GameObject* chest = nullptr;

    // One frame is exactly one physics step here, so Tick(n) means n steps in the tests below.
    CharacterTest() { frameTime = Time::fixedDeltaTime; }
    // Layer collision settings are global to the physics world and would otherwise carry over into
    // the next test.
    ~CharacterTest() override { Physics::ResetLayerCollisions(); }

    /// a standing body of two bones at `at`; gravity off so that it hangs where it is put
    void Build(Vector3 at = {}, bool gravity = false) {
        root = GameObject::Create("Zombie");
        root->layer = Character::kAliveLayer;
        root->transform()->SetPosition(at);
        auto* rb = root->AddComponent<Rigidbody>(RigidbodyDef{.mass = 60, .useGravity = gravity,
                                                              .constraints = RigidbodyConstraints::FreezeRotation});
        auto* col = root->AddComponent<CapsuleCollider>(0.3f, 1.8f, 1, Vector3{0, 0.9f, 0});
        body = root->AddComponent<Character>();
        body->rb = rb;
        body->col = col;
        probe = root->AddComponent<DeathProbe>();
        chest = GameObject::Create("LockOn", root->transform());
        head = Bone("Head", {0, 1.65f, 0}, 2);
        arm = Bone("Arm", {0.4f, 1.2f, 0}, 0.5f);
        // The first frame comes only after the bones are in bodyPartList, so the body starts with
        // its full set of parts.
        Tick();
    }
    HitReceiver* Bone(const char* name, Vector3 local, float ratio) {
        GameObject* g = GameObject::Create(name, root->transform());
        g->layer = Character::kAliveLayer;
        g->transform()->SetLocalPosition(local);
        auto* part = g->AddComponent<BodyPart>();
        part->character = body;
        part->col = g->AddComponent<SphereCollider>(0.15f);
        // A living bone is a kinematic trigger: shots can find it, but it pushes nothing and
        // nothing pushes it. Death turns both settings round.
        part->col->SetIsTrigger(true);
        part->rb = g->AddComponent<Rigidbody>(RigidbodyDef{.mass = 5, .isKinematic = true});
        body->bodyPartList.push_back(part);
        auto* r = g->AddComponent<HitReceiver>();
        r->damageRatio = ratio;
        r->lockonObject = chest;
        return r;
    }
};

TEST_F(CharacterTest, ShotsThroughTheReceiversKillOnTheEleventhAndTurnTheBodyIntoARagdoll) {
    Build();
    body->health = 110;
    // a limb takes half, the head double: 10 at ratio 1 is 5 and 20
    arm->Hit(10, {}, {});
    EXPECT_FLOAT_EQ(body->health, 105);
    head->Hit(10, {}, {});
    EXPECT_FLOAT_EQ(body->health, 85);
    arm->damageRatio = 1;
    body->health = 110;
    // Ten hits take 110 down to 10, so the eleventh lands exactly on 0. Their push of 1000 must
    // leave no trace while the bone is animated.
    for (int i = 0; i < 10; ++i) arm->Hit(10, {}, {0, 0, 1000});
    EXPECT_FLOAT_EQ(body->health, 10);
    EXPECT_FALSE(body->isDead);
    Tick();
    EXPECT_TRUE(arm->rb->isKinematic()) << "an animated bone is not pushed by shots";
    arm->Hit(10, {}, {});
    EXPECT_TRUE(body->isDead) << "health exactly 0 is dead";
    EXPECT_EQ(body->deadCase, 0);
    EXPECT_EQ(probe->deaths, 1);

    // shots on the remains still lower health but do not die again
    head->Hit(10, {}, {});
    // The head still takes double: 0 - 10 * 2 = -20.
    EXPECT_FLOAT_EQ(body->health, -20);
    EXPECT_EQ(probe->deaths, 1);

    // The root's body and collider are only looked for after a frame, when their removal is
    // complete.
    Tick();
    EXPECT_EQ(root->GetComponent<Rigidbody>(), nullptr) << "the root body goes";
    EXPECT_EQ(root->GetComponent<CapsuleCollider>(), nullptr);
    for (HitReceiver* r : {head, arm}) {
        auto* part = r->GetComponent<BodyPart>();
        EXPECT_FALSE(part->rb->isKinematic());
        EXPECT_FALSE(part->col->isTrigger());
        EXPECT_EQ(r->gameObject()->layer, Character::kDeadLayer);
        EXPECT_EQ(r->lockonObject, nullptr) << "auto lock-on lets go of a dead body";
    }
    // a loose bone takes the shot's push
    Vector3 before = arm->transform()->position();
    arm->Hit(1, {}, {0, 0, 5000});
    Tick(5);
    EXPECT_GT(arm->transform()->position().z, before.z + 0.05f);
}

TEST_F(CharacterTest, DeathRemovesAClingingJoint) {
    Build();
    GameObject* car = GameObject::Create("Car");
    car->AddComponent<BoxCollider>();
    auto* carBody = car->AddComponent<Rigidbody>(RigidbodyDef{.isKinematic = true});
    car->transform()->SetPosition({0, 0, 5});
    // Stands for a zombie holding on to a car. The joint hangs on the root's rigidbody, which
    // death removes, so it has to go as well.
    auto* joint = root->AddComponent<SpringJoint>();
    joint->connectedBody = carBody;
    Tick();
    body->Dead();
    Tick();
    EXPECT_EQ(root->GetComponent<SpringJoint>(), nullptr);
}

TEST(CharacterJump, AFastLeapIsCutDownAndASlowOneKept) {
    struct Case {
        Vector3 requested, expected;
    } cases[] = {
        {{30, 10, 40}, {11.767f, 6, 15.689f}}, // length about 51
        {{3, 8, 12}, {3, 8, 12}},              // below 20: as asked
        {{0, 20, 0}, {0, 20, 0}},              // exactly 20 is not above the limit
    };
    for (const Case& c : cases) {
        // The first case has length 50.99, so x and z shrink by 20 / 50.99 = 0.392, giving 11.767
        // and 15.689. The same cut would leave y at 3.92, but it comes out as 6, so a shortened
        // leap keeps its lift.
        Vector3 v = Character::LimitJump(c.requested);
        EXPECT_NEAR(v.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-3f);
    }
}

TEST_F(CharacterTest, HardCollisionsCrushAWalkingBodyButNotALeapingOne) {
    struct Case {
        float speed;
        bool leaping;
        bool crushed;
    } cases[] = {{31, false, true}, {29, false, false}, {40, true, false}};
    // Speeds of 31 and 29 lie on either side of the crushing limit; 40 is well over it, so only
    // the leap can save that body.
    for (const Case& c : cases) {
        Build();
        if (c.leaping) {
            body->JumpStart({});
            // Stops the leap's own motion, so the body stays in the ram's path while it still
            // counts as leaping.
            body->rb->SetVelocity({});
        }
        GameObject* ram = GameObject::Create("Ram");
        ram->layer = 3;
        ram->transform()->SetPosition({0, 0.9f, -3});
        ram->AddComponent<BoxCollider>(Vector3{1, 1, 1});
        auto* rb = ram->AddComponent<Rigidbody>(RigidbodyDef{.mass = 1000, .useGravity = false});
        rb->SetVelocity({0, 0, c.speed});
        // The ram's face starts 2.2 m from the capsule. Even at 29 m/s it covers 0.58 m a step and
        // arrives in the fourth, well within ten.
        Tick(10);
        EXPECT_EQ(body->isDead, c.crushed) << c.speed << " m/s";
        EXPECT_EQ(body->deadCase, c.crushed ? 1 : 0) << c.speed << " m/s";
        EXPECT_EQ(body->IsJump(), c.leaping) << "touching the vehicle does not land a leap";
        if (!c.crushed) {
            // Shows that the body survived a real collision and was not simply missed.
            EXPECT_GT(body->rb->velocity().z, 5) << "the ram did reach the body";
        }
        // Gone at once and not at the end of the frame, so the next case builds its body in an
        // empty place.
        DestroyImmediate(ram);
        DestroyImmediate(root);
    }
}

TEST_F(CharacterTest, ALeapLandsOnGroundAndSceneryOnly) {
    GameObject* ground = GameObject::Create("Road");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(Vector3{40, 1, 40});
    Build({0, 0.05f, 0}, true);
    // Lets the body settle on the road first, so that the landing found below belongs to the leap.
    Tick(20);
    body->JumpStart({0, 3, 0});
    EXPECT_TRUE(body->IsJump());
    // Rising at 3 m/s it is back down in about 0.6 s, far inside the 200 steps, and too slowly to
    // be crushed by the landing.
    EXPECT_TRUE(TickUntil([&] { return !body->IsJump(); }, 200)) << "lands on the road";
    EXPECT_FALSE(body->isDead);
}

TEST_F(CharacterTest, ExplodingRemainsPlaysTheEffectAndLeavesNothing) {
    Build();
    body->Dead();
    Tick();
    Resources::Register("Effects/Gore", [] { return GameObject::Create("Gore"); });
    body->bodyExplode = Resources::LoadObject("Effects/Gore");
    Ref<GameObject> remains(root);
    body->Explode();
    Tick();
    EXPECT_FALSE(remains) << "nothing is left on the road";
    EXPECT_NE(GameObject::Find("Gore(Clone)"), nullptr);
    Resources::ClearRegistry();
}

// A living body blown apart tells its death once and leaves the world at once: a
// second blast or a shot later in the same frame finds nothing of it, living or dead.
TEST_F(CharacterTest, BlowingUpALivingBodyTellsItsDeathAndLeavesNothingToHitThatFrame) {
    Build({0, 0, 5});
    Ref<GameObject> remains(root);
    Vector3 at = head->transform()->position();
    std::vector<Collider*> hits;
    auto touched = [&] {
        // Takes in all layers and also triggers, because the bones of a living body are triggers
        // and would be passed over otherwise.
        Physics::OverlapSphereNonAlloc(at, 3, hits, ~0, QueryTriggerInteraction::Collide);
        return std::count_if(hits.begin(), hits.end(), [&](Collider* c) { return c && c->transform()->root() == root->transform(); });
    };
    // Proves that the search does see the body, so the zero after the explosion means something.
    ASSERT_GT(touched(), 0);
    body->Explode();
    EXPECT_TRUE(body->isDead);
    EXPECT_EQ(probe->deaths, 1);
    EXPECT_EQ(touched(), 0) << "no bone or body left for a later blast";
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 1.65f, 0}, {0, 0, 1}, hit, 20)) << "nor for a bullet";
    // There must be no Tick before this call: the object is destroyed by the end of the frame, and
    // body and probe are plain pointers into it.
    body->Explode();
    EXPECT_EQ(probe->deaths, 1);
    Tick();
    EXPECT_FALSE(remains);
}

} // namespace

// Rigid bodies: forces, explosions, kinematic switching, constraints, sleeping, bad
// input, compound bodies and collider geometry.

#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>
#include <cstring>

using namespace engine;
using physics_test::PhysicsWorldTest;

namespace {

using BodyTest = PhysicsWorldTest;

// Compares each axis on its own, so the tolerance is per component and not a distance.
void ExpectNear(Vector3 got, Vector3 want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(BodyTest, ForceModesChangeVelocityByTheirOwnLaw) {
    struct Case {
        ForceMode mode;
        float expected; // m/s after one step of 0.02 s, for 10 units on 2 kg
    };
    // Force gives 10 / 2 * 0.02 = 0.1 and Acceleration skips the mass: 10 * 0.02 = 0.2. Impulse
    // skips the time: 10 / 2 = 5. VelocityChange skips both and gives 10.
    const Case cases[] = {{ForceMode::Force, 0.1f},
                          {ForceMode::Acceleration, 0.2f},
                          {ForceMode::Impulse, 5.0f},
                          {ForceMode::VelocityChange, 10.0f}};
    float z = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Each box sits 5 m further along z than the last, so the cases never touch.
        GameObject* g = DynamicBox("Box", {0, 0, z += 5}, {1, 1, 1}, RigidbodyDef{.mass = 2, .angularDrag = 0, .useGravity = false});
        auto* rb = g->GetComponent<Rigidbody>();
        rb->AddForce({10, 0, 0}, c.mode);
        Tick();
        ExpectNear(rb->velocity(), {c.expected, 0, 0}, 1e-4f);
        Tick();
        {
            SCOPED_TRACE("continuous forces last one step");
            ExpectNear(rb->velocity(), {c.expected, 0, 0}, 1e-4f);
        }
        // The new velocity already moves the body in the step that applies it, so two ticks count
        // in full: for the impulse, 0.02 * 5 * 2 = 0.2 m.
        EXPECT_NEAR(g->transform()->position().x, 0.02f * c.expected * 2, 1e-3f);
    }
}

TEST_F(BodyTest, ForceAtAPointAlsoTurnsTheBody) {
    GameObject* g = DynamicBox("Box", {0, 0, 0}, {1, 1, 1}, RigidbodyDef{.angularDrag = 0, .useGravity = false});
    auto* rb = g->GetComponent<Rigidbody>();
    rb->AddForceAtPosition({0, 0, 1}, {0.5f, 0, 0}, ForceMode::Impulse);
    // Read without a tick in between: an impulse changes the velocity at once.
    EXPECT_NEAR(rb->velocity().z, 1, 1e-4f);
    // torque 0.5 about -y on a unit cube of inertia 1/6
    EXPECT_NEAR(rb->angularVelocity().y, -3, 1e-3f) << "a push on the right side toward +z turns it toward -x";
    // VelocityChange ignores the inertia, so 5 is added directly to the -3 from before and leaves
    // 2.
    rb->AddTorque({0, 5, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->angularVelocity().y, 2, 1e-3f);
}

TEST_F(BodyTest, ExplosionFallsOffLinearlyToTheRadius) {
    struct Case {
        const char* name;
        Vector3 body;
        float upwards;
        Vector3 expected; // velocity change from an impulse of 1000 on 1 kg, radius 10
    };
    // The upward modifier lowers the apparent source by 5 m, so the push on a body 5 m to the side
    // points along (1, 1, 0) / sqrt(2). Its strength still comes from the real distance: 1000 * (1
    // - 5 / 10) = 500, or about 353.6 on each axis. Using the lowered source's distance of 7.07
    // would give less.
    const float k = 1000.0f * 0.5f / std::sqrt(2.0f);
    // At the exact centre there is no direction to push in, and the body is expected to go
    // straight up at full strength.
    const Case cases[] = {
        {"at the centre", {0, 0, 0}, 0, {0, 1000, 0}},
        {"half the radius", {5, 0, 0}, 0, {500, 0, 0}},
        {"at the radius", {10, 0, 0}, 0, {0, 0, 0}},
        {"beyond", {12, 0, 0}, 0, {0, 0, 0}},
        {"upward modifier tilts, falloff by true distance", {5, 0, 0}, 5, {k, k, 0}},
    };
    float z = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        z += 30;
        GameObject* g = DynamicSphere("Ball", c.body + Vector3(0, 0, z), 0.5f, RigidbodyDef{.useGravity = false});
        auto* rb = g->GetComponent<Rigidbody>();
        rb->AddExplosionForce(1000, {0, 0, z}, 10, c.upwards, ForceMode::Impulse);
        ExpectNear(rb->velocity(), c.expected, 0.05f);
    }
    GameObject* far = DynamicSphere("Far", {0, 0, 500}, 0.5f, RigidbodyDef{.useGravity = false});
    // The ball is 100 m from the source and still gets the whole 1000, so a radius of 0 also turns
    // the falloff off.
    far->GetComponent<Rigidbody>()->AddExplosionForce(1000, {0, 0, 400}, 0, 0, ForceMode::Impulse);
    SCOPED_TRACE("radius 0 reaches everywhere");
    ExpectNear(far->GetComponent<Rigidbody>()->velocity(), {0, 0, 1000}, 0.05f);
}

TEST_F(BodyTest, KinematicSwitchKeepsThePoseAndFollowsTheTransform) {
    Ground();
    GameObject* g = DynamicBox("Box", {0, 5, 0});
    auto* rb = g->GetComponent<Rigidbody>();
    Tick(20);
    float y = g->transform()->position().y;
    // Makes sure the box was really falling before the switch: 20 steps are 0.4 s, a drop of about
    // 0.8 m from y = 5.
    ASSERT_LT(y, 4.5f);
    rb->SetIsKinematic(true);
    Tick(10);
    EXPECT_FLOAT_EQ(g->transform()->position().y, y) << "held where it was";
    EXPECT_EQ(rb->velocity(), Vector3{});

    // A kinematic body is moved here by writing its transform, and the next tick carries that pose
    // over to the body.
    g->transform()->SetPosition({10, 3, 0});
    Tick();
    ExpectNear(rb->position(), {10, 3, 0}, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), g) << "the world sees the kinematic body where its transform is";

    rb->SetIsKinematic(false);
    Tick();
    EXPECT_NEAR(g->transform()->position().x, 10, 1e-4f);
    EXPECT_LT(g->transform()->position().y, 3) << "falls from where it was put";
    ASSERT_TRUE(TickUntil([&] { return rb->IsSleeping(); }, 400));
    // Half the height of the 1 m box above ground whose top is at y = 0.
    EXPECT_NEAR(g->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(BodyTest, KinematicMovePushesDynamicBodies) {
    // Without gravity or a floor, the pusher is the one thing that can move the box.
    Physics::gravity = {};
    GameObject* pusher = DynamicBox("Pusher", {0, 0, 0}, {1, 1, 1}, RigidbodyDef{.isKinematic = true});
    GameObject* box = DynamicBox("Box", {1.5f, 0, 0});
    auto* rb = pusher->GetComponent<Rigidbody>();
    for (int i = 0; i < 25; ++i) {
        // The target is built from the current transform, so each move needs its own tick before
        // the next. 25 moves of 0.1 m end at 2.5.
        rb->MovePosition(pusher->transform()->position() + Vector3(0.1f, 0, 0));
        Tick();
    }
    EXPECT_NEAR(pusher->transform()->position().x, 2.5f, 1e-4f);
    // The pusher's front face ends at x = 3. The limit is loose to allow some overlap, but far
    // beyond the box's start at 1.5.
    EXPECT_GT(box->transform()->position().x, 2.9f);
}

TEST_F(BodyTest, ConstraintsFreezeAxes) {
    GameObject* g = DynamicBox("Box", {0, 5, 0}, {1, 1, 1},
                               RigidbodyDef{.constraints = RigidbodyConstraints::FreezePositionY |
                                                           RigidbodyConstraints::FreezeRotation});
    auto* rb = g->GetComponent<Rigidbody>();
    // The point is given in world space, well below the body at y = 5, so this push would spin the
    // box if its rotation were free. Gravity, still on, tests the frozen y axis.
    rb->AddForceAtPosition({100, 0, 0}, {0, 0.5f, 0.5f}, ForceMode::Impulse);
    Tick(10);
    EXPECT_NEAR(g->transform()->position().y, 5, 1e-5f);
    EXPECT_GT(g->transform()->position().x, 1);
    EXPECT_NEAR(Quaternion::Angle(g->transform()->rotation(), Quaternion::identity()), 0, 1e-3f);
}

TEST_F(BodyTest, DragAndGravitySwitch) {
    GameObject* g = DynamicBox("Box", {0, 0, 0}, {1, 1, 1}, RigidbodyDef{.drag = 1, .useGravity = false});
    auto* rb = g->GetComponent<Rigidbody>();
    rb->SetVelocity({10, 0, 0});
    Tick(50); // one second: 10 / (1.02)^50
    // Each step divides the velocity by 1 + drag * 0.02 = 1.02, which leaves about 3.72 of the 10
    // m/s after 50 steps.
    EXPECT_NEAR(rb->velocity().x, 10 / std::pow(1.02f, 50.0f), 0.02f);
    EXPECT_NEAR(rb->velocity().y, 0, 1e-6f);
    rb->SetUseGravity(true);
    Tick(10);
    // Ten steps of gravity give nearly -2 m/s before drag, so -1 leaves room for the drag.
    EXPECT_LT(rb->velocity().y, -1);
}

TEST_F(BodyTest, SleepAndWake) {
    Ground();
    GameObject* g = DynamicBox("Box", {0, 0.5f, 0});
    auto* rb = g->GetComponent<Rigidbody>();
    ASSERT_TRUE(TickUntil([&] { return rb->IsSleeping(); }, 500));
    rb->AddForce({0, 500, 0}, ForceMode::Impulse);
    // The impulse must wake the body right away, before a step has run.
    EXPECT_FALSE(rb->IsSleeping());
    Tick();
    EXPECT_GT(g->transform()->position().y, 0.6f);
    // The box is in the air and moving here, so an explicit Sleep does not wait for it to come to
    // rest.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(BodyTest, NonFiniteInputIsRefusedOnceAndTheBodyKeepsItsState) {
    Log::Capture log;
    GameObject* g = DynamicBox("Box", {0, 5, 0}, {1, 1, 1}, RigidbodyDef{.useGravity = false});
    auto* rb = g->GetComponent<Rigidbody>();
    // A valid velocity set first gives the refused calls below something they could spoil.
    rb->SetVelocity({1, 0, 0});
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Each of the nine calls from here on has one NaN or infinite component, in the force, the
    // point, the strength or the pose. A single one that got through would show in the velocities
    // checked after them.
    rb->SetVelocity({nan, 0, 0});
    rb->SetAngularVelocity({0, inf, 0});
    rb->AddForce({inf, 0, 0});
    rb->AddForce({0, nan, 0}, ForceMode::Impulse);
    rb->AddTorque({nan, 0, 0});
    rb->AddForceAtPosition({1, 0, 0}, {nan, 0, 0});
    rb->AddExplosionForce(nan, {0, 0, 0}, 5);
    rb->MovePosition({nan, 0, 0});
    rb->MoveRotation(Quaternion(nan, 0, 0, 1));
    ExpectNear(rb->velocity(), {1, 0, 0}, 1e-6f);
    ExpectNear(rb->angularVelocity(), {0, 0, 0}, 1e-6f);

    Tick();
    Vector3 good = g->transform()->position();
    // Bad values can also come in through the transform, where no Rigidbody call sees them. They
    // are caught during the tick, which writes a finite pose back.
    g->transform()->SetPosition({nan, 0, 0});
    Tick();
    EXPECT_TRUE(g->transform()->position().IsFinite());
    // The velocity survives as well: 1 m/s for one step adds 0.02 m to the last good x.
    EXPECT_NEAR(g->transform()->position().x, good.x + 0.02f, 1e-4f) << "carried on from its last valid pose";
    g->transform()->SetRotation(Quaternion(inf, 0, 0, 1));
    Tick();
    EXPECT_TRUE(g->transform()->rotation().IsFinite());
    EXPECT_TRUE(rb->velocity().IsFinite());
    RaycastHit hit;
    // A ray that still finds the box shows that its collision shape kept a usable pose too.
    EXPECT_TRUE(Physics::Raycast({g->transform()->position().x, 20, 0}, {0, -1, 0}, hit));
    // Nine bad calls and two bad poses on the same body still make a single line.
    EXPECT_EQ(log.Count("Rigidbody 'Box' refused"), 1) << "one line per body";

    GameObject* other = DynamicBox("Other", {5, 5, 0});
    other->GetComponent<Rigidbody>()->AddForce({nan, 0, 0});
    // The limit is counted per body, so a second body still gets its own line.
    EXPECT_EQ(log.Count("Rigidbody 'Other' refused"), 1);
}

TEST_F(BodyTest, CollidersOnChildrenFormOneCompoundBody) {
    Ground();
    GameObject* root = GameObject::Create("Cart");
    root->transform()->SetPosition({0, 2, 0});
    // The body exists before its colliders do, so each part added below has to find it through its
    // parent.
    auto* rb = root->AddComponent<Rigidbody>(RigidbodyDef{.mass = 10});
    for (float x : {-1.0f, 1.0f}) {
        GameObject* part = GameObject::Create("Part", root->transform());
        part->transform()->SetLocalPosition({x, 0, 0});
        part->AddComponent<BoxCollider>();
    }
    for (auto* c : root->GetComponentsInChildren<BoxCollider>()) EXPECT_EQ(c->attachedRigidbody(), rb);
    // Two equal boxes at x = -1 and x = 1 balance at the root's own origin, although the root has
    // no collider itself.
    ExpectNear(rb->centerOfMass(), {0, 0, 0}, 1e-5f);
    ASSERT_TRUE(TickUntil([&] { return rb->IsSleeping(); }, 500));
    EXPECT_NEAR(root->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(Quaternion::Angle(root->transform()->rotation(), Quaternion::identity()), 0, 1.0f);
    // The second child is the part at x = 1. It keeps its offset because the cart lands as one
    // rigid piece.
    ExpectNear(root->transform()->GetChild(1)->position(), {1, 0.5f, 0}, 0.03f);

    // removing the body leaves its colliders in place as static ones
    DestroyImmediate(rb);
    // No tick has run since the body was destroyed, so the colliders must be detached at once.
    for (auto* c : root->GetComponentsInChildren<BoxCollider>()) EXPECT_EQ(c->attachedRigidbody(), nullptr);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->transform(), root->transform()->GetChild(1));
    EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST_F(BodyTest, ABodyAddedBelowAnotherTakesItsSubtreeColliders) {
    // a ragdoll bone getting its own body after the root body was built, and losing it
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<BoxCollider>();
    auto* rootBody = root->AddComponent<Rigidbody>(RigidbodyDef{.isKinematic = true});
    GameObject* bone = GameObject::Create("Bone", root->transform());
    bone->transform()->SetLocalPosition({0, 0, 3});
    auto* boneCollider = bone->AddComponent<BoxCollider>();
    // A collider without a body of its own belongs to the nearest one above it, here the root's.
    EXPECT_EQ(boneCollider->attachedRigidbody(), rootBody);
    auto* boneBody = bone->AddComponent<Rigidbody>(RigidbodyDef{.isKinematic = true});
    EXPECT_EQ(boneCollider->attachedRigidbody(), boneBody);
    // The new body takes over from its own object downwards, so the root's collider stays where it
    // was.
    EXPECT_EQ(root->GetComponent<BoxCollider>()->attachedRigidbody(), rootBody);
    Tick();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 3}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.rigidbody, boneBody);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.rigidbody, rootBody);
    DestroyImmediate(boneBody);
    // With its own body gone, the collider falls back to the root's body instead of becoming
    // static. The ray below sees this without another tick.
    EXPECT_EQ(boneCollider->attachedRigidbody(), rootBody);
    ASSERT_TRUE(Physics::Raycast({0, 5, 3}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.rigidbody, rootBody);
}

TEST_F(BodyTest, BoundsAndClosestPoint) {
    GameObject* box = StaticBox("Box", {0, 0, 0}, {2, 2, 2});
    box->transform()->SetLocalScale({2, 1, 1});
    auto* bc = box->GetComponent<BoxCollider>();
    // Extents are half sizes: 2 m scaled by 2 along x gives 2, and the other axes stay at 1.
    ExpectNear(bc->bounds().extents, {2, 1, 1}, 1e-3f);
    GameObject* ball = StaticBox("Ball", {10, 0, 0}, {1, 1, 1});
    // The helper builds a box, so its collider is swapped for a sphere before the queries.
    DestroyImmediate(ball->GetComponent<BoxCollider>());
    auto* sc = ball->AddComponent<SphereCollider>(1.0f);
    GameObject* pill = GameObject::Create("Pill");
    pill->transform()->SetPosition({20, 0, 0});
    // Radius 0.5, total height 3, direction 1 for the y axis. The height includes the caps, so the
    // straight part runs 1 m either side of the centre and the top is at 1.5.
    auto* cc = pill->AddComponent<CapsuleCollider>(0.5f, 3.0f, 1);
    struct Case {
        const char* name;
        Collider* collider;
        Vector3 query, expected;
    };
    // An outside point lands on the surface and an inside point comes back unchanged. For the
    // capsule side, y = 0.5 is within the straight part, so only x moves, from 22 to 20 + 0.5.
    const Case cases[] = {
        {"box, outside along x (scaled)", bc, {5, 0, 0}, {2, 0, 0}},
        {"box, corner", bc, {5, 5, 5}, {2, 1, 1}},
        {"box, inside", bc, {0.5f, 0.2f, 0}, {0.5f, 0.2f, 0}},
        {"sphere", sc, {10, 4, 0}, {10, 1, 0}},
        {"capsule side", cc, {22, 0.5f, 0}, {20.5f, 0.5f, 0}},
        {"capsule cap", cc, {20, 5, 0}, {20, 1.5f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.collider->ClosestPoint(c.query), c.expected, 1e-3f);
    }
    box->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    // A quarter turn about y swings the long side from x to z. Both queries must follow the
    // transform without a tick.
    ExpectNear(bc->ClosestPoint({0, 0, 5}), {0, 0, 2}, 1e-3f);
    ExpectNear(bc->bounds().extents, {1, 1, 2}, 1e-3f);
}

/// A seeded pile of boxes and balls dropped onto the ground; returns a hash of every
/// transform after `steps` steps. With `history`, the runtime first stepped a scene of
/// its own and left it, and the layer matrix was changed before the pile was built, as a
/// stage entered from the menu finds it.
uint64_t RunPile(int seed, int steps, bool history = false) {
    std::vector<std::string> unused;
    // Every call builds its own runtime, so runs do not share objects.
    Runtime runtime;
    if (history) {
        GameObject* before = GameObject::Create("Before");
        before->AddComponent<BoxCollider>(Vector3(1, 1, 1));
        before->AddComponent<Rigidbody>();
        runtime.Frame(Time::fixedDeltaTime);
        // Followed by a frame so that the object is gone before the pile is built.
        Destroy(before);
        runtime.Frame(Time::fixedDeltaTime);
        // No object here is put on layer 30 or 31, so the pile must come out the same even though
        // the matrix has changed.
        Physics::IgnoreLayerCollision(30, 31);
    }
    // Seeded after the history part, right before the first draw, so equal seeds build equal piles
    // on either path.
    Random::InitState(seed);
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(Vector3(40, 1, 40));
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 40; ++i) {
        GameObject* g = GameObject::Create("Body");
        // Bodies start 0.6 m apart in height, from y = 1 up to 24.4, and then fall into each
        // other, which makes many contacts whose order could matter.
        g->transform()->SetPosition({Random::Range(-3.0f, 3.0f), 1 + i * 0.6f, Random::Range(-3.0f, 3.0f)});
        g->transform()->SetRotation(Quaternion::Euler(Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f), 0));
        if (i % 2) g->AddComponent<SphereCollider>(0.4f);
        else g->AddComponent<BoxCollider>(Vector3(0.8f, 0.5f, 0.6f));
        g->AddComponent<Rigidbody>(RigidbodyDef{.mass = Random::Range(0.5f, 3.0f)});
        bodies.push_back(g);
    }
    for (int i = 0; i < steps; ++i) runtime.Frame(Time::fixedDeltaTime);
    uint64_t h = 1469598103934665603ull;
    // Mixes in the raw bits of a float, lowest byte first, so a difference in the last bit changes
    // the input, which a comparison with a tolerance would miss. The unsigned multiplication
    // simply wraps around.
    auto mix = [&h](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int k = 0; k < 4; ++k) h = (h ^ ((bits >> (8 * k)) & 0xff)) * 1099511628211ull;
    };
    // Goes through the bodies in creation order, because the hash depends on the order of its
    // input.
    for (GameObject* g : bodies) {
        Vector3 p = g->transform()->position();
        Quaternion q = g->transform()->rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) mix(f);
    }
    // The determinism test does not use the fixture that resets the layer matrix, so it is done
    // here.
    Physics::ResetLayerCollisions();
    return h;
}

TEST(PhysicsDeterminism, SameSceneSameStepsSameTransforms) {
    uint64_t first = RunPile(7, 300);
    EXPECT_EQ(first, RunPile(7, 300));
    // Guards against a hash that ignores its input, which would make the equal results around it
    // mean nothing.
    EXPECT_NE(first, RunPile(8, 300)) << "the hash does see the scene";
    EXPECT_EQ(first, RunPile(7, 300, true)) << "what the runtime did before the scene is not part of it";
}

} // namespace

namespace {

TEST_F(BodyTest, MeshGroundCarriesBodiesAndAnswersQueries) {
    // two triangles make a 20 x 20 m floor at y = 0, under an object lifted by 1 m
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -1, 0});
    auto* mesh = floor->AddComponent<MeshCollider>();
    // The corners are at local y = 1, which the object's y = -1 brings to 0. The fifth vertex
    // belongs to no triangle, and the third triangle names index 7, beyond the five vertices. The
    // floor must still work with its two valid triangles.
    mesh->SetMesh({{-10, 1, -10}, {-10, 1, 10}, {10, 1, 10}, {10, 1, -10}, {99, 99, 99}}, {0, 1, 2, 0, 2, 3, 0, 1, 7});
    GameObject* pill = GameObject::Create("Pill");
    pill->transform()->SetPosition({2, 3, 2});
    pill->AddComponent<CapsuleCollider>(0.3f, 1.6f, 1);
    auto* rb = pill->AddComponent<Rigidbody>();
    ASSERT_TRUE(TickUntil([&] { return rb->IsSleeping(); }, 600));
    // Half of the total height of 1.6 m, caps included.
    EXPECT_NEAR(pill->transform()->position().y, 0.8f, 0.03f) << "stands upright on its cap";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 5, -5}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, mesh);
    EXPECT_NEAR(hit.distance, 5, 1e-3f);
    // The point lies over the diagonal shared by both triangles, yet the collider is listed once,
    // not once per triangle.
    EXPECT_EQ(Physics::OverlapSphere({-5, 0.2f, -5}, 0.5f), std::vector<Collider*>{mesh});
    // The floor ends at x = 10, and the unused far vertex must not stretch the surface.
    EXPECT_FALSE(Physics::Raycast({15, 5, 0}, {0, -1, 0}, hit)) << "beyond the triangles";
}

TEST_F(BodyTest, NonFinitePoseOfAStaticColliderIsRefusedOnce) {
    Log::Capture log;
    GameObject* wall = StaticBox("Wall", {0, 0, 5}, {1, 1, 1});
    // Gives the world one valid pose to fall back on before the bad one is written.
    Tick();
    wall->transform()->SetPosition({0, NAN, 5});
    // Several ticks, to show that the refusal is not logged again on each step.
    Tick(3);
    EXPECT_EQ(log.Count("Collider 'Wall' refused"), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The near face of the 1 m box centred at z = 5 is at 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << "still where it last was";
}

} // namespace

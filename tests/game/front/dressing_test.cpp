/*
 * Builds small scenes in code, hangs dressing components on them and checks what the following
 * frames make of them. Component settings are filled in right after AddComponent and before Tick,
 * because the effect is read only after that frame; RandomChild and AutoDestroy already act while
 * being added or activated. Random results are checked by range or over repeated draws, starting
 * from a seed fixed in the fixture. The tests for clean-up and frozen props also depend on the
 * run's vehicle, which is published through statics that the fixture clears again.
 */
#include "game/front/dressing/ArrayExtension.h"
#include "game/front/dressing/RandomDressing.h"
#include "game/front/dressing/SceneDressing.h"

#include "game/run/GameController.h"
#include "game/vehicle/Vehicle.h"

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/render/effects/ParticleSystem.h"
#include "tests/support/World.h"

#include <set>
#include <string>

namespace {

using namespace engine;
using game::GameController;
using game::Vehicle;

class DressingTest : public testing_support::World {
protected:
    // One frame lasts one physics step, so Tick counts are also step counts for the falling
    // crates. The fixed seed makes the random draws repeat from run to run.
    DressingTest() {
        frameTime = Time::fixedDeltaTime;
        Random::InitState(7);
    }
    // These statics outlive a test. Without the reset the next one would see pointers to a car
    // that belonged to this one, and its visibility limits.
    ~DressingTest() override {
        GameController::playerVehicle = nullptr;
        Vehicle::controller = nullptr;
        GameController::visibility = 0;
        GameController::deadLineBuffer = 50;
    }

    /// the run's vehicle at z, as the run controller publishes it (never awakened:
    /// only its place is read)
    void PlayerAt(float z) {
        // The first call builds the car and later calls only move it. It is deactivated before the
        // components are added, since adding them to an active object would start them.
        if (!car) {
            car = GameObject::Create("Car");
            car->SetActive(false);
            GameController::playerVehicle = car->AddComponent<Vehicle>();
            Vehicle::controller = car->AddComponent<VehicleController>();
        }
        car->transform()->SetPosition({0, 0.5f, z});
    }
    GameObject* car = nullptr;

    // Rounds to thousandths so that angles read back from a rotation can be compared with ==:
    // 74.9999 becomes 75.
    static Vector3 Near(Vector3 v) { return {std::round(v.x * 1000) / 1000, std::round(v.y * 1000) / 1000, std::round(v.z * 1000) / 1000}; }
};

TEST_F(DressingTest, RandomChildShowsExactlyOneChildAndTheSeedDecidesWhich) {
    auto pick = [](uint64_t seed) {
        Random::InitState(seed);
        GameObject* g = GameObject::Create("Trees");
        // The object stays inactive while it is filled, so RandomChild makes its choice on
        // SetActive(true), when the three children are already there.
        g->SetActive(false);
        for (const char* n : {"Oak", "Pine", "Birch"}) GameObject::Create(n, g->transform());
        g->AddComponent<game::RandomChild>();
        g->SetActive(true);
        // Names of active children are joined, so two shown at once would give \"OakPine\" and
        // none would give an empty string; neither matches a single name.
        std::string shown;
        for (int i = 0; i < 3; ++i)
            if (g->transform()->GetChild(i)->gameObject()->activeSelf()) shown += g->transform()->GetChild(i)->gameObject()->name;
        Destroy(g);
        return shown;
    };
    std::set<std::string> seen;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        const std::string shown = pick(seed);
        EXPECT_TRUE(shown == "Oak" || shown == "Pine" || shown == "Birch") << shown;
        EXPECT_EQ(pick(seed), shown) << "same seed, same child";
        seen.insert(shown);
    }
    EXPECT_EQ(seen.size(), 3u) << "every child comes up across seeds";

    // This object is active and has no children, so the component runs with nothing to choose from
    // and has to leave it at that.
    GameObject* bare = GameObject::Create("Bare");
    bare->AddComponent<game::RandomChild>();
    EXPECT_EQ(bare->transform()->childCount(), 0);
}

TEST_F(DressingTest, RandomRotationTurnsAboutTheVerticalOnlyByWholeDegrees) {
    GameObject* g = GameObject::Create("Sign");
    g->transform()->SetEulerAngles({20, 75, 10});
    // With no random part left, the start angles {20, 75, 10} show what happens to the axes
    // themselves: x and z go to 0 and y stays 75.
    g->AddComponent<game::RandomRotation>()->step = 0;
    Tick();
    EXPECT_EQ(Near(g->transform()->eulerAngles()), (Vector3{0, 75, 0})) << "step 0 keeps the turn and clears the rest";

    for (int i = 0; i < 30; ++i) {
        GameObject* h = GameObject::Create("Sign");
        h->transform()->SetEulerAngles({0, 90, 0});
        h->AddComponent<game::RandomRotation>()->step = 10;
        Tick();
        const float y = h->transform()->eulerAngles().y;
        // A step of 10 around a start of 90 allows 80 to 100 degrees; the extra thousandth on both
        // sides absorbs float error.
        EXPECT_GE(y, 79.999f);
        EXPECT_LE(y, 100.001f);
        EXPECT_NEAR(y, std::round(y), 1e-3f);
    }
}

TEST_F(DressingTest, ScaleAndTransformGrowAsTheirMultipliersSay) {
    GameObject* plain = GameObject::Create("Rock");
    plain->transform()->SetLocalScale({2, 3, 4});
    plain->AddComponent<game::RandomScale>();
    GameObject* even = GameObject::Create("Crate");
    even->transform()->SetLocalScale({1, 2, 3});
    // Equal parts act as a plain factor: {1, 2, 3} times 2 is {2, 4, 6}, which keeps the
    // proportions.
    even->AddComponent<game::RandomTransform>()->randomScale.multiplier = {2, 2, 2};
    GameObject* tall = GameObject::Create("Tree");
    tall->transform()->SetLocalScale({1, 1, 1});
    // Unequal parts behave differently from a factor: a scale of 1 with multiplier 1 ends at
    // exactly 2, and multiplier 2 lands between 2 and 3. The ranges checked below follow from
    // that.
    tall->AddComponent<game::RandomTransform>()->randomScale.multiplier = {1, 1, 2};
    GameObject* grown = GameObject::Create("Bush");
    // RandomScale draws between 1 and the multiplier on its own for x, y and z, so y with
    // multiplier 1 cannot change while x may reach 2 and z may reach 3.
    grown->AddComponent<game::RandomScale>()->multipler = {2, 1, 3};
    Tick();
    EXPECT_EQ(plain->transform()->localScale(), (Vector3{2, 3, 4})) << "the default leaves it";
    EXPECT_EQ(even->transform()->localScale(), (Vector3{2, 4, 6})) << "equal parts: exactly that factor";
    const Vector3 t = tall->transform()->localScale();
    EXPECT_EQ(t.x, 2);
    EXPECT_EQ(t.y, 2);
    EXPECT_GE(t.z, 2);
    EXPECT_LE(t.z, 3);
    const Vector3 g = grown->transform()->localScale();
    EXPECT_GE(g.x, 1);
    EXPECT_LE(g.x, 2);
    EXPECT_EQ(g.y, 1);
    EXPECT_GE(g.z, 1);
    EXPECT_LE(g.z, 3);
}

TEST_F(DressingTest, RandomTransformOffsetsAndTurnsWithinItsLimits) {
    // A single draw could land inside the limits by luck, so forty houses are drawn and checked
    // one by one.
    for (int i = 0; i < 40; ++i) {
        GameObject* g = GameObject::Create("House");
        g->transform()->SetPosition({10, 0, 50});
        auto* r = g->AddComponent<game::RandomTransform>();
        // The radius reaches to both sides of the start position: x may end between 8 and 12, z
        // between 47 and 53, and y with radius 0 has to stay exactly 0.
        r->randomPosition.radius = {2, 0, 3};
        r->randomRotation.degree = 90;
        r->randomRotation.multiplier = {0, 2, 0};
        r->randomRotation.roundToInt = true;
        Tick();
        const Vector3 p = g->transform()->position();
        EXPECT_LE(std::abs(p.x - 10), 2);
        EXPECT_EQ(p.y, 0);
        EXPECT_LE(std::abs(p.z - 50), 3);
        // whole quarter turns only
        const Vector3 fwd = g->transform()->forward();
        // A forward vector along an axis has one part of size 1 and the other 0, which adds up to
        // 1. Any turn in between adds up to more, for example 0.5 + 0.866 = 1.366 at 30 degrees.
        EXPECT_NEAR(std::abs(fwd.x) + std::abs(fwd.z), 1, 1e-4f) << fwd.x << "," << fwd.z;
        Destroy(g);
    }
}

TEST_F(DressingTest, RandomMeshRendererPutsOneOfItsMaterialsOnEveryMesh) {
    auto red = std::make_shared<Material>("Red", Color::red());
    auto blue = std::make_shared<Material>("Blue", Color::blue());
    GameObject* g = CreatePrimitive(PrimitiveType::Cube);
    // Two children below the cube make three renderers, so the check covers the whole hierarchy
    // and not just the object that carries the component.
    CreatePrimitive(PrimitiveType::Cube, nullptr, g->transform());
    CreatePrimitive(PrimitiveType::Sphere, nullptr, g->transform());
    auto* r = g->AddComponent<game::RandomMeshRenderer>();
    r->materialSeed = {red, blue};
    auto barrel = Mesh::Cylinder();
    // With a single mesh in the list the draw has a certain outcome, which can be compared
    // directly.
    r->meshSeed = {barrel};
    Tick();
    auto renderers = g->GetComponentsInChildren<MeshRenderer>();
    ASSERT_EQ(renderers.size(), 3u);
    // Comparing with the first renderer shows that one material is drawn for the whole object, not
    // one per mesh.
    for (MeshRenderer* m : renderers) EXPECT_EQ(m->sharedMaterial(), renderers[0]->sharedMaterial());
    EXPECT_TRUE(renderers[0]->sharedMaterial() == red || renderers[0]->sharedMaterial() == blue);
    EXPECT_EQ(g->GetComponent<MeshFilter>()->sharedMesh(), barrel);
}

TEST_F(DressingTest, AutoDestroyRemovesWhatLiesBeyondVisibilityAndTheDeadLineBufferBehind) {
    GameObject* menu = GameObject::Create("MenuProp");
    auto* idle = menu->AddComponent<game::AutoDestroy>();
    // Read without a Tick in between: the component has switched itself off by the time
    // AddComponent returns.
    EXPECT_FALSE(idle->enabled()) << "no run: nothing to clean up after";

    GameController::visibility = 100;
    GameController::deadLineBuffer = 50;
    PlayerAt(200);
    // The limit is visibility plus buffer, 100 + 50 = 150 behind the vehicle at z 200. A prop at z
    // 50 is exactly on it and stays, one at z 49 goes, and a negative distance lies ahead of the
    // car.
    struct Case {
        float behind;
        bool kept;
    } cases[] = {{30, true}, {150, true}, {151, false}, {-40, true}};
    // A Ref turns false once its object is destroyed, so the outcome can be read after the frames
    // have run; a raw pointer could not be tested that way.
    std::vector<Ref<GameObject>> props;
    for (const Case& c : cases) {
        GameObject* g = GameObject::Create("Barrel");
        g->transform()->SetPosition({3, 0, 200 - c.behind});
        g->AddComponent<game::AutoDestroy>();
        props.emplace_back(g);
    }
    Tick(2);
    for (size_t i = 0; i < props.size(); ++i) EXPECT_EQ(static_cast<bool>(props[i]), cases[i].kept) << cases[i].behind;
}

TEST_F(DressingTest, RigidbodyHelperHoldsPropsFrozenUntilTheCarIsNear) {
    GameObject* ground = GameObject::Create("Ground");
    ground->AddComponent<BoxCollider>(Vector3{40, 1, 200});
    // The box is 1 high and centred at -0.5, which puts its top at y 0, three metres below the
    // crates' start.
    ground->transform()->SetPosition({0, -0.5f, 0});
    auto crate = [&](float z) {
        GameObject* g = GameObject::Create("Crate");
        g->transform()->SetPosition({0, 3, z});
        g->AddComponent<BoxCollider>();
        g->AddComponent<Rigidbody>(RigidbodyDef{.mass = 20});
        g->AddComponent<game::RigidbodyHelper>();
        return g;
    };
    // Made before any vehicle is published, so the helper finds none and the crate falls like an
    // ordinary body.
    GameObject* unseen = crate(40);
    Tick(20);
    EXPECT_LT(unseen->transform()->position().y, 2.9f) << "no vehicle: left as it is";

    PlayerAt(0);
    // The two crates lie on either side of the release distance, which is somewhere between 4 and
    // 6 metres. The exact comparison with 3 below works because a frozen body does not move at
    // all.
    GameObject* far = crate(6);
    GameObject* near = crate(4);
    Tick(30);
    EXPECT_EQ(far->transform()->position().y, 3) << "6 m ahead: frozen";
    EXPECT_TRUE(far->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_LT(near->transform()->position().y, 2.5f) << "4 m ahead: falls";

    // Moving the car to z 2 brings the far crate from 6 to 4 metres ahead, the distance at which
    // the near one was released.
    PlayerAt(2);
    Tick(30);
    EXPECT_LT(far->transform()->position().y, 2.5f) << "let go once the car comes near";
}

TEST_F(DressingTest, FlickerStaysWithinOneAndTheFactorAndAveragesTheLastDraws) {
    GameObject* g = GameObject::Create("Fire");
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->lights.enabled = true;
    auto* f = g->AddComponent<game::ParticleSystemListFlicker>();
    f->particle = ps;
    f->factor = 1.8f;
    // Both start outside the possible range, so the first reading replaces them.
    float lo = 10, hi = 0;
    for (int i = 0; i < 3000; ++i) {
        Tick();
        // Read from the first frame on, when the queue is not full yet. The average therefore has
        // to be taken over the values present: dividing one draw by five would give at most 1.8 /
        // 5 = 0.36 and break the lower bound of 1.
        const float m = ps->lights.intensityMultiplier;
        lo = std::min(lo, m);
        hi = std::max(hi, m);
        ASSERT_LE(f->smoothQueue.size(), 5u);
    }
    EXPECT_GE(lo, 1.0f);
    EXPECT_LE(hi, 1.8f);
    EXPECT_GT(hi - lo, 0.1f) << "it does flicker";
    float sum = 0;
    for (float v : f->smoothQueue) sum += v;
    // By now the queue holds five draws, and their mean is exactly what the light shows.
    EXPECT_FLOAT_EQ(ps->lights.intensityMultiplier, sum / 5);
    // The queue and its sum have to be emptied together; a sum left from dropped values would
    // shift the averages that follow.
    f->Reset();
    EXPECT_TRUE(f->smoothQueue.empty());
    EXPECT_EQ(f->lastSum, 0);
}

TEST_F(DressingTest, FlashMaterialPulsesItsOwnEmissionAndRestsAtTheStart) {
    auto shared = std::make_shared<Material>("Lamp", Color::white());
    GameObject* a = CreatePrimitive(PrimitiveType::Cube, shared);
    GameObject* b = CreatePrimitive(PrimitiveType::Cube, shared);
    auto* flash = a->AddComponent<game::FlashMaterial>();
    flash->color = Color::red();
    // An even number of passes ends where it began, which is why the emission is expected back at
    // 0.
    flash->loops = 4;
    Tick();
    Material* own = a->GetComponent<Renderer>()->sharedMaterial().get();
    ASSERT_NE(own, shared.get()) << "its own instance, not the shared asset";
    EXPECT_TRUE(own->IsKeywordEnabled("_EMISSION"));
    // Frames of 0.025 s: ten of them make the quarter second, and the hundred after that add 2.5
    // s, more than the four passes of half a second need.
    frameTime = 0.25f / 10;
    Tick(10); // a quarter second: half way
    EXPECT_GT(own->effectiveEmission().r, 0.2f);
    EXPECT_FALSE(b->GetComponent<Renderer>()->sharedMaterial()->IsKeywordEnabled("_EMISSION"));
    Tick(100); // four passes there and back are over
    EXPECT_NEAR(own->effectiveEmission().r, 0, 1e-4f);
}

TEST_F(DressingTest, TextSyncTracksAndArrayExtensionPicks) {
    GameObject* g = GameObject::Create("Shadow");
    auto* own = g->AddComponent<ui::Text>();
    auto* target = GameObject::Create("Speed")->AddComponent<ui::Text>();
    g->AddComponent<game::TextSync>()->targetText = target;
    target->text = "88";
    Tick();
    EXPECT_EQ(own->text, "88");

    std::vector<int> none;
    // Any hands back a pointer, so an empty container can answer with null; the draws below
    // dereference it directly because the array has three elements.
    EXPECT_EQ(game::ArrayExtension::Any(none), nullptr);
    std::array<int, 3> three{4, 5, 6};
    std::set<int> seen;
    // A hundred draws from three values make it practically impossible to miss one unless it can
    // never be drawn.
    for (int i = 0; i < 100; ++i) seen.insert(*game::ArrayExtension::Any(three));
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
}

TEST_F(DressingTest, TracksScrollWithTheThrottleAndRestWithoutIt) {
    GameObject* tank = GameObject::Create("Tank");
    // Deactivated before the controller is added, so the controller does not run and the throttle
    // written by hand stays in place.
    tank->SetActive(false);
    auto* vc = tank->AddComponent<VehicleController>();
    auto left = CreatePrimitive(PrimitiveType::Cube)->GetComponent<Renderer>();
    auto right = CreatePrimitive(PrimitiveType::Cube)->GetComponent<Renderer>();
    auto* track = GameObject::Create("Tracks")->AddComponent<game::VehicleContinuousTrack>();
    track->vc = vc;
    track->rendLeft = left;
    track->rendRight = right;
    vc->throttleInput = 0.5f;
    Tick(10);
    const float at = left->material()->mainTextureOffset().y;
    // Half throttle scrolls at 0.5 * 10 = 5 units per second; the tolerance of 0.2 leaves room for
    // a frame more or less.
    EXPECT_NEAR(at, Time::time * 0.5f * 10, 0.2f);
    EXPECT_EQ(right->material()->mainTextureOffset().y, at);
    vc->throttleInput = 0;
    Tick(10);
    // The offset is accumulated, not derived from the current throttle, which would jump back to 0
    // here.
    EXPECT_EQ(left->material()->mainTextureOffset().y, at);
}

} // namespace

// Headless runs of the shipped stages with the bot at the wheel.

#include "app/Bot.h"
#include "app/Sim.h"
#include "content/Content.h"

#include "tests/game/data/TempDataDir.h"
#include "tests/game/run/RunFixture.h"

#include "game/data/Data.h"
#include "game/enemies/Character.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/vehicle/RocketSkill.h"
#include "game/vehicle/Skill.h"
#include "game/vehicle/Supplement.h"
#include "game/vehicle/TurboSkill.h"
#include "game/vehicle/Vehicle.h"
#include "game/vehicle/HitReceiver.h"
#include "game/vehicle/ShootingControl.h"

#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using deadline::app::Bot;
using deadline::app::PlayStage;

/// the shipped vehicle when this build has one, else the test car
std::string Driver() {
    // This runtime ends with the function. What the tests go on to use is left in static state:
    // the extra entry in the player's vehicle list and the base health, fuel and ammunition.
    Runtime rt;
    content::RegisterAll();
    if (Resources::IsTemplate("Vehicles/" + game::Data::Player().vehicle)) return "";
    Resources::Register("Vehicles/TestCar", run_test::BuildTestCar);
    game::PlayerData::VehicleData car;
    car.name = "TestCar";
    game::Data::Player().vehicleList.push_back(car);
    game::Vehicle::baseHealth = 300;
    game::Vehicle::baseFuel = 400;
    game::Vehicle::baseAmmo = 100;
    return "TestCar";
}

TEST(BotRun, TheFirstStageIsDrivenToTheFinishLine) {
    testing_support::TempDataDir dir;
    const std::string vehicle = Driver();
    // The seed is fixed so that a failure can be run again with the same stage, vehicle and random
    // numbers.
    auto r = PlayStage({.stage = "1.1", .vehicle = vehicle, .seed = 3});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_TRUE(r.finished) << "game over (" << r.reason << ") at z = " << r.distance << " after " << r.time << " s";
    EXPECT_FALSE(r.gameOver);
    EXPECT_GE(r.distance, 400);
    EXPECT_LT(r.time, r.timeBound);
    EXPECT_GE(r.piecesLaid, 10) << "the road was laid ahead as the vehicle drove";
    // 400 m at 30 m/s take 13.3 s, so a shorter run would mean that the car was moved along rather
    // than driven.
    EXPECT_GT(r.time, 400 / 30.0f) << "no faster than the vehicle can go";
    RecordProperty("runSeconds", std::to_string(r.time));
}

TEST(BotRun, PacksLaidCloseTogetherAreCollectedAndTheirLootIsPaid) {
    testing_support::TempDataDir dir;
    const std::string vehicle = Driver();
    {
        // The changed profile is added in a runtime that closes before PlayStage is called. It is
        // a copy under a name of its own, so stage 1.1 stays as it was for other tests.
        Runtime rt;
        game::GameProfiles::EnsureLoaded();
        game::GameProfile p = *game::GameProfiles::Find("1.1");
        p.name = "Packed";
        // One pack each 25 m leaves room for 16 of a kind on 400 m of road, comfortably more than
        // the 10 that are asked for below.
        p.repairPackDistance = p.fuelPackDistance = p.ammoPackDistance = p.lootPackDistance = 25;
        p.nextGameProfile = {};
        game::GameProfiles::Add(p);
    }
    auto r = PlayStage({.stage = "Packed", .vehicle = vehicle, .seed = 5});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_TRUE(r.finished) << r.reason;
    // Index 3 is the loot, the kind whose count the payment checks below rely on.
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_GE(r.packsPlaced[kind], 10) << kind;
        EXPECT_GE(r.packsCollected[kind], 1) << kind;
        EXPECT_LE(r.packsCollected[kind], r.packsPlaced[kind]) << kind;
    }
    // The bounds follow the number collected: with 4 loot packs the run must have been paid
    // between 60 and 120 G.
    EXPECT_GE(r.lootG, r.packsCollected[3] * 15) << "at least half of 30 G a pack";
    EXPECT_LE(r.lootG, r.packsCollected[3] * 30);
    EXPECT_GE(r.totalRewardG, 100 + r.lootG) << "the loot is part of what the finish paid";
    // The loot is already inside totalRewardG, so the player's money must grow by reward and bonus
    // alone; adding lootG here would count it twice.
    EXPECT_EQ(r.moneyAfter - r.moneyBefore, r.totalRewardG + r.totalBonusG) << "and the record has it";
}

TEST(BotRun, AStageOrVehicleThatDoesNotExistIsNotStarted) {
    testing_support::TempDataDir dir;
    auto noStage = PlayStage({.stage = "9.9"});
    EXPECT_FALSE(noStage.started);
    EXPECT_NE(noStage.error.find("9.9"), std::string::npos);
    auto noVehicle = PlayStage({.stage = "1.1", .vehicle = "Bicycle"});
    EXPECT_FALSE(noVehicle.started);
    EXPECT_NE(noVehicle.error.find("Vehicles/Bicycle"), std::string::npos) << noVehicle.error;
    // A start that is refused must leave the player's money untouched.
    EXPECT_EQ(noVehicle.moneyAfter, noVehicle.moneyBefore);
}

TEST(BotAiming, TheBotHoldsFireOnTheNearestLivingBodyAheadUntilItDies) {
    testing_support::TempDataDir dir;
    // The player's record is static and outlives the runtime, so a copy is taken here and put back
    // at the end.
    game::PlayerData saved = game::Data::Player();
    Application::SetHeadless(true);
    {
        Runtime rt;
        game::GameController::ResetStatics();
        content::RegisterAll();
        game::GameController::gameProfile = game::GameProfiles::Find("1.1");
        SceneManager::LoadSceneNow("Game");
        Bot bot;
        bot.Attach(rt);
        // Input turns over before each frame and not after it, so the checks that follow a call
        // see the input as the last frame left it.
        auto frame = [&](int n) {
            for (int i = 0; i < n; ++i) {
                Input::BeginFrame();
                rt.Frame(1.0f / 60);
            }
        };
        frame(40);
        auto* aim = game::ShootingControl::Instance;
        ASSERT_TRUE(aim && aim->gun);

        // two standing bodies ahead, the nearer one off to the side; one behind
        auto body = [](Vector3 at) {
            // The capsule is 1.8 high and centred at 0.9, which puts the root's position at the
            // feet. The body itself and the chest that can be hit are separate colliders on
            // separate layers.
            GameObject* root = GameObject::Create("Zombie");
            root->layer = game::Character::kAliveLayer;
            root->transform()->SetPosition(at);
            root->AddComponent<CapsuleCollider>(0.35f, 1.8f, 1, Vector3{0, 0.9f, 0});
            auto* character = root->AddComponent<game::Character>();
            // The starting value that the checks below compare with: under 60 means that the body
            // was hit, exactly 60 that it was not.
            character->health = 60;
            GameObject* chest = GameObject::Create("Chest", root->transform());
            chest->layer = game::Character::kPartLayer;
            chest->transform()->SetLocalPosition({0, 1.2f, 0});
            chest->AddComponent<BoxCollider>(Vector3(0.5f, 0.7f, 0.35f))->SetIsTrigger(true);
            // Links the chest, a child object, to the character on the root, which is where the
            // health is kept.
            chest->AddComponent<game::BodyPart>()->character = character;
            chest->AddComponent<game::HitReceiver>();
            return character;
        };
        const Vector3 car = game::GameController::playerVehicle->transform()->position();
        // The body behind is 15 m away and so the closest of the three; the others are about 22
        // and 40 m off. A bot that went by distance alone would pick the wrong one.
        game::Character* near = body({car.x + 4, car.y - 0.5f, car.z + 22});
        game::Character* far = body({car.x - 2, car.y - 0.5f, car.z + 40});
        game::Character* behind = body({car.x, car.y - 0.5f, car.z - 15});
        frame(2);
        EXPECT_TRUE(Input::GetMouseButton(0)) << "fire held on a body in sight";
        // Four seconds at 60 frames per second: the near body has to be dead by then, while the
        // far one need only have been hit.
        frame(240);
        EXPECT_LE(near->health, 0) << "the nearer body is shot first";
        EXPECT_LT(far->health, 60) << "then the next one";
        EXPECT_EQ(behind->health, 60) << "nothing behind the car is aimed at";
        EXPECT_GT(aim->gun->hits, 0);
        EXPECT_GT(bot.aimedFrames(), 0);
    }
    game::Data::Player() = saved;
    game::GameController::ResetStatics();
}

/// The game scene of stage 1.1 with `vehicle` driven by the bot, for a look at its decisions.
class BotSkill : public ::testing::Test {
protected:
    testing_support::TempDataDir dir;
    // Copied when the fixture is built, before Start adds a vehicle to the record. The temporary
    // folder is declared above it and therefore already exists at this point.
    game::PlayerData saved = game::Data::Player();
    // TearDown ends it by hand while the bot, which was attached to it, still exists.
    std::unique_ptr<Runtime> rt;
    Bot bot;

    void Start(const std::string& vehicle) {
        Application::SetHeadless(true);
        rt = std::make_unique<Runtime>();
        game::GameController::ResetStatics();
        content::RegisterAll();
        // The vehicle is put in the player's list and chosen, and the stage profile is set, before
        // the scene is loaded, because the scene starts from these statics.
        game::PlayerData::VehicleData owned;
        owned.name = vehicle;
        game::Data::Player().vehicleList.push_back(owned);
        game::Data::Player().vehicle = vehicle;
        game::GameController::gameProfile = game::GameProfiles::Find("1.1");
        SceneManager::LoadSceneNow("Game");
        bot.Attach(*rt);
        // Two thirds of a second for the scene to come up; the skill has to exist by the end of
        // it.
        Frames(40);
        ASSERT_TRUE(game::Vehicle::skill);
    }
    void TearDown() override {
        // The runtime goes first, so that no object of the scene is still running when the record
        // and the controller's statics are put back.
        rt.reset();
        game::Data::Player() = saved;
        game::GameController::ResetStatics();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Input::BeginFrame();
            rt->Frame(1.0f / 60);
        }
    }
    Vector3 Car() const { return game::GameController::playerVehicle->transform()->position(); }
    /// skill presses over the next few frames
    int PressesOver(int frames) {
        // The bot's counter runs on for the whole test, so the difference is taken to leave out
        // presses made in earlier steps.
        const int before = bot.skillPresses();
        Frames(frames);
        return bot.skillPresses() - before;
    }
    static GameObject* Standing(Vector3 at) {
        GameObject* root = GameObject::Create("Zombie");
        root->layer = game::Character::kAliveLayer;
        root->transform()->SetPosition(at);
        auto* rb = root->AddComponent<Rigidbody>(RigidbodyDef{.mass = 40});
        // Kinematic, so that the body stays where it was placed while frames run. It has no chest
        // part, since these tests look only at when the skill is pressed and not at hits.
        rb->SetIsKinematic(true);
        root->AddComponent<CapsuleCollider>(0.35f, 1.8f, 1, Vector3{0, 0.9f, 0});
        root->AddComponent<game::Character>()->health = 60;
        return root;
    }
};

TEST_F(BotSkill, RocketsGoAtAGroupAheadOnlyWhenReadyAndPaidFor) {
    Start("Pickup");
    // Read from the skill itself, so that the case with too little ammunition stays exactly one
    // round short if the cost changes.
    const int cost = game::Vehicle::skill->GetComponentInChildren<game::RocketSkill>()->ammo;
    // The last case is the one that fires: two bodies, 25 and 27 m ahead. Each case before it
    // breaks a single condition, so a wrong press points to the condition that was ignored.
    // Keeping the firing case last also means that its rockets cannot disturb another one.
    struct Case {
        const char* what;
        std::vector<Vector3> bodies; // from the car
        float ready, ammo;
        bool fires;
    } cases[] = {
        {"a lone body", {{0, 0, 25}}, 1, 1000, false},
        {"a group too near", {{0, 0, 8}, {1, 0, 9}}, 1, 1000, false},
        {"a group off the lane", {{9, 0, 25}, {-9, 0, 26}}, 1, 1000, false},
        {"a group, still recharging", {{0, 0, 25}, {1, 0, 27}}, 0, 1000, false},
        {"a group, too little ammunition", {{0, 0, 25}, {1, 0, 27}}, 1, static_cast<float>(cost) - 1, false},
        {"a group ahead", {{0, 0, 25}, {1, 0, 27}}, 1, 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GameObject*> made;
        const Vector3 car = Car();
        for (Vector3 d : c.bodies) made.push_back(Standing({car.x + d.x, car.y - 0.5f, car.z + d.z}));
        // Set anew for each case, after the frames of the previous one have had a chance to change
        // both values.
        game::Vehicle::skillReady = c.ready;
        game::Vehicle::ammo = c.ammo;
        EXPECT_EQ(PressesOver(2) > 0, c.fires);
        for (GameObject* g : made) Destroy(g);
        // Destroy takes effect as frames run, so these two let the bodies go before the next case
        // counts what stands ahead.
        Frames(2);
    }
}

TEST_F(BotSkill, TheTurboIsHeldOnAClearRoadWhileTheDeadLineIsClose) {
    Start("Viper");
    ASSERT_TRUE(game::Vehicle::skill->GetComponentInChildren<game::TurboSkill>());
    GameObject* line = game::GameController::Instance->deadLine.get();
    ASSERT_TRUE(line);
    // The skill is ready and nothing is in the way, which leaves the distance of the line as the
    // only reason not to press.
    game::Vehicle::skillReady = 1;
    EXPECT_EQ(PressesOver(3), 0) << "the line at its usual distance is no reason to boost";

    // an obstacle across the road ahead: no boost into it
    const Vector3 car = Car();
    GameObject* wall = GameObject::Create("Wall");
    // The wall is 20 wide and 1 deep, so its near face is 13.5 m ahead of the car and there is no
    // way round it within the lane.
    wall->transform()->SetPosition({car.x, car.y + 0.5f, car.z + 14});
    wall->AddComponent<BoxCollider>(Vector3(20, 3, 1));
    // From here on the line is 20 m behind the car, close enough to call for a boost. It is not
    // moved back, so the next checks each depend on a single remaining obstacle.
    line->transform()->SetPosition({0, 0, car.z - 20});
    game::Vehicle::skillReady = 1;
    EXPECT_EQ(PressesOver(2), 0) << "the road ahead is not clear";
    Destroy(wall);
    Frames(1);

    // fuel running low: the turbo would burn what is left
    game::Vehicle::fuel = 0.2f * game::Vehicle::baseFuel;
    game::Vehicle::skillReady = 1;
    EXPECT_EQ(PressesOver(2), 0);

    // With the wall gone and the tank full again nothing speaks against the boost. Exactly one
    // press over two frames shows that the button is held down and not tapped anew each frame.
    game::Vehicle::fuel = game::Vehicle::baseFuel;
    game::Vehicle::skillReady = 1;
    EXPECT_EQ(PressesOver(2), 1) << "pressed once";
    EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::South)) << "and held while boosting";
}

TEST_F(BotSkill, AResetIsPressedAgainOnlyAfterASecondBackOnTheGround) {
    Start("Golf");
    game::GameController* gc = game::GameController::Instance;
    ASSERT_TRUE(gc && gc->resetBtn);
    // the button stays up: the lift holds the car still while the stick is pushed
    auto shown = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            // Shown again ahead of each frame, so that a frame in which the game hides the button
            // does not end the wait.
            gc->resetBtn->SetActive(true);
            Frames(1);
        }
    };
    // The first reset is made by calling the controller directly, so the bot's own count starts at
    // 0 and any later reset is its own.
    gc->ResetPosition(Car() + Vector3{0, 0, 5});
    shown(55);
    EXPECT_EQ(bot.resets(), 0) << "not while the car is lifted";
    shown(45);
    EXPECT_EQ(bot.resets(), 0) << "nor in its first second back on the ground";
    // The checks fall 55, 100 and 140 frames after the reset, or about 0.9, 1.7 and 2.3 s. The bot
    // must press between the last two, and only once.
    shown(40);
    EXPECT_EQ(bot.resets(), 1) << "a car that still stands then is reset again";
}

TEST(BotSteering, HeadsForTheCentreLine) {
    struct Case {
        Vector3 pos, vel;
        float sign;
    } cases[] = {{{6, 0, 10}, {0, 0, 10}, -1}, {{-6, 0, 10}, {0, 0, 10}, 1}, {{0, 0, 10}, {4, 0, 10}, -1}};
    for (const Case& c : cases) {
        Vector2 s = Bot::Steer(c.pos, c.vel);
        EXPECT_GT(s.y, 0.5f) << "forward";
        EXPECT_GT(s.x * c.sign, 0) << "x " << c.pos.x << " vx " << c.vel.x;
        // The stick must stay within the unit circle; the small excess allows for rounding.
        EXPECT_LE(s.magnitude(), 1.0001f);
    }
    EXPECT_NEAR(Bot::Steer({0, 0, 0}, {0, 0, 0}).x, 0, 1e-6f);
}

// These tests build their own ground and packs and ask the bot for its choice directly, without
// loading the game scene.
class BotPacks : public testing_support::World {};

TEST_F(BotPacks, GoesForAPackItNeedsOnlyWhenTheWayToItIsRoad) {
    GameObject* ground = GameObject::Create("Road");
    // The box is 1 high and centred at -0.5, so the road's surface is at y = 0. It reaches from x
    // = -15 to 15.
    ground->transform()->SetPosition({0, -0.5f, 20});
    ground->AddComponent<BoxCollider>(Vector3(30, 1, 60)); // the road ends at z = 50
    GameObject* roof = GameObject::Create("Roof");
    // The top of the roof is at 4 + 0.5 = 4.5, the height at which the "on a roof" pack is placed.
    roof->transform()->SetPosition({0, 4, 25});
    roof->AddComponent<BoxCollider>(Vector3(30, 1, 2));
    const Vector3 car{0, 0.7f, 0};
    game::Vehicle::baseFuel = game::Vehicle::baseHealth = 100;
    // Loot is wanted even when nothing is lacking, fuel and repair only below half of 100, and
    // ammunition not even with fuel and health at 0. The pack at x = 14 still lies on the road, so
    // it is the sharp turn, 14 m aside within 10 m, that rules it out.
    struct Case {
        const char* what;
        game::Supplement::Type type;
        Vector3 at;
        float fuel, health;
        bool goes;
    } cases[] = {
        {"loot ahead", game::Supplement::Type::Loot, {5, 0, 20}, 100, 100, true},
        {"fuel while full", game::Supplement::Type::Fuel, {5, 0, 20}, 100, 100, false},
        {"fuel below half", game::Supplement::Type::Fuel, {5, 0, 20}, 40, 100, true},
        {"repair below half", game::Supplement::Type::Repair, {-5, 0, 20}, 100, 49, true},
        {"ammunition", game::Supplement::Type::Ammo, {0, 0, 20}, 0, 0, false},
        {"behind", game::Supplement::Type::Loot, {0, 0, -10}, 100, 100, false},
        {"too far aside for the turn", game::Supplement::Type::Loot, {14, 0, 10}, 100, 100, false},
        {"on a roof", game::Supplement::Type::Loot, {0, 4.5f, 25}, 100, 100, false},
        {"past the road's end", game::Supplement::Type::Loot, {0, 0, 52}, 100, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::Vehicle::fuel = c.fuel;
        game::Vehicle::health = c.health;
        GameObject* g = GameObject::Create("Pack");
        g->tag = "Supplement";
        g->transform()->SetPosition(c.at);
        g->AddComponent<SphereCollider>(1.0f)->SetIsTrigger(true);
        g->AddComponent<game::Supplement>()->type = c.type;
        Bot bot;
        Vector3 target;
        // A fatal check, because the target has a meaning only when a pack was found.
        ASSERT_EQ(bot.FindPack(car, target), c.goes);
        if (c.goes) {
            EXPECT_EQ(target, c.at);
            // The product is positive when both have the same sign, which works because the car is
            // at x = 0. A case that goes for a pack needs an x other than 0, or this check cannot
            // pass.
            EXPECT_GT(Bot::SteerTo(car, {0, 0, 8}, target.x, target.z).x * target.x, 0) << "steers toward it";
        }
        // Removed at once, as no frame runs in this loop to carry out a deferred Destroy, and a
        // pack left over would be found by the next case.
        DestroyImmediate(g);
    }

    // fuel running low: the fuel pack before the nearer loot
    game::Vehicle::fuel = 30;
    // Both packs have the same x, so the z of the target, 10 or 30, tells which one was chosen.
    for (auto [type, z] : {std::pair{game::Supplement::Type::Loot, 10.0f}, std::pair{game::Supplement::Type::Fuel, 30.0f}}) {
        GameObject* g = GameObject::Create("Pack");
        g->tag = "Supplement";
        g->transform()->SetPosition({2, 0, z});
        g->AddComponent<SphereCollider>(1.0f)->SetIsTrigger(true);
        g->AddComponent<game::Supplement>()->type = type;
    }
    Bot bot;
    Vector3 target;
    ASSERT_TRUE(bot.FindPack(car, target));
    EXPECT_EQ(target.z, 30);
}

TEST_F(BotPacks, ADriverWhoNeverTakesFuelPassesFuelPacksOutOfReach) {
    // road from x = -4 to 18; the sphere reaches 3 m, a pack's trigger 1.2 m
    GameObject* ground = GameObject::Create("Road");
    ground->transform()->SetPosition({7, -0.5f, 20});
    ground->AddComponent<BoxCollider>(Vector3(22, 1, 80));
    const Vector3 car{0, 0.7f, 0};
    auto pack = [](game::Supplement::Type type, Vector3 at) {
        GameObject* g = GameObject::Create("Pack");
        g->tag = "Supplement";
        g->transform()->SetPosition(at);
        g->AddComponent<SphereCollider>(1.2f)->SetIsTrigger(true);
        g->AddComponent<game::Supplement>()->type = type;
        return g;
    };
    // The car's centre has to pass at least 4.2 m beside a pack's centre for the two not to touch.
    constexpr float kReach = 3 + 1.2f;
    // For a pack at x = 4 the left side is free from -0.2 on, and the 3 m sphere then still ends
    // on the road at -3.2. For one at x = 1 it would have to be -3.2, and the sphere would hang
    // over the edge at -4, so the right side is expected. With packs at 2 and 8, passing right of
    // the first at 6.2 would hit the second, which calls for 12.2 or more.
    struct Case {
        const char* what;
        std::vector<std::pair<game::Supplement::Type, Vector3>> packs;
        bool swerves;
        float side; // sign of the x passed at, 0: either
    } cases[] = {
        {"in the lane, right of the line", {{game::Supplement::Type::Fuel, {4, 0, 25}}}, true, -1},
        {"in the lane, left of the line", {{game::Supplement::Type::Fuel, {-2, 0, 25}}}, true, 1},
        {"no ground on the centre's side: the other", {{game::Supplement::Type::Fuel, {1, 0, 25}}}, true, 1},
        {"beside, still within reach", {{game::Supplement::Type::Fuel, {1, 0, -2}}}, true, 0},
        {"out of the lane", {{game::Supplement::Type::Fuel, {12, 0, 20}}}, false, 0},
        {"another kind", {{game::Supplement::Type::Loot, {0, 0, 20}}}, false, 0},
        {"too far ahead yet", {{game::Supplement::Type::Fuel, {0, 0, 75}}}, false, 0},
        {"a second pack where the first is passed",
         {{game::Supplement::Type::Fuel, {2, 0, 20}}, {game::Supplement::Type::Fuel, {8, 0, 40}}}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GameObject*> made;
        for (auto [type, at] : c.packs) made.push_back(pack(type, at));
        // A new bot for each case, so that no choice is carried over from the one before.
        Bot bot;
        Vector3 nearest;
        float aside = 0;
        ASSERT_EQ(bot.FindFuelPack(car, nearest, aside), c.swerves);
        if (c.swerves) {
            // Checked against each pack in the case and not just the nearest, since a path that
            // clears the first may lead into the second.
            for (auto [type, at] : c.packs) EXPECT_GE(std::abs(aside - at.x), kReach) << "clear of the pack at " << at.x;
            EXPECT_GE(aside, -4) << "on the road";
            if (c.side != 0) {
                EXPECT_GT(aside * c.side, 0);
            }
            EXPECT_GT(Bot::SteerTo(car, {0, 0, 8}, aside, nearest.z).x * aside, 0) << "steers that way";
        }
        // As no frames run here either, the packs are removed at once.
        for (GameObject* g : made) DestroyImmediate(g);
    }
}

} // namespace

namespace {

TEST(BotRun, ASeedReproducesTheRun) {
    testing_support::TempDataDir dir;
    const std::string vehicle = Driver();
    auto a = deadline::app::PlayStage({.stage = "1.3", .vehicle = vehicle, .seed = 42});
    // Both runs share one process, so static state that the first leaves behind and the second
    // picks up would show here as a difference, just as an unseeded random number would.
    auto b = deadline::app::PlayStage({.stage = "1.3", .vehicle = vehicle, .seed = 42});
    ASSERT_TRUE(a.started) << a.error;
    EXPECT_EQ(a.finished, b.finished);
    EXPECT_EQ(a.piecesLaid, b.piecesLaid);
    EXPECT_FLOAT_EQ(a.time, b.time);
    EXPECT_FLOAT_EQ(a.distance, b.distance);
}

TEST(BotRun, ASeedReproducesAFightKillForKillAndBodyForBody) {
    testing_support::TempDataDir dir;
    const std::string vehicle = Driver();
    // One lambda for both runs keeps their options identical; the bound of 40 s ends the fight
    // early enough to keep the test short.
    auto fight = [&] { return deadline::app::PlayStage({.stage = "2.4", .vehicle = vehicle, .seed = 9, .timeBound = 40}); };
    auto a = fight();
    auto b = fight();
    ASSERT_TRUE(a.started) << a.error;
    // These minimums make the comparison mean something: two runs without a fight would agree as
    // well.
    EXPECT_GT(a.zombiesSpawned, 10);
    EXPECT_GT(a.kills, 0);
    EXPECT_EQ(a.zombiesSpawned, b.zombiesSpawned);
    EXPECT_EQ(a.kills, b.kills);
    EXPECT_FLOAT_EQ(a.damageAttack, b.damageAttack);
    EXPECT_FLOAT_EQ(a.distance, b.distance);
    // Two empty lists would compare equal, so there must be bodies before the positions are
    // compared.
    ASSERT_FALSE(a.bodyPositions.empty());
    EXPECT_EQ(a.bodyPositions, b.bodyPositions) << "every body, living or dead, where it was the first time";
}

// The boss is fought through the bot's own aiming: the pointer on its lock-on point and
// the button held, so a hull that the player's aim cannot find fails here.
TEST(BotRun, OnTheFirstBossStageTheBotShootsTheBossDown) {
    testing_support::TempDataDir dir;
    const std::string vehicle = Driver();
    auto r = PlayStage({.stage = "1.4", .vehicle = vehicle, .seed = 3});
    ASSERT_TRUE(r.started) << r.error;
    // Fatal, because without a boss on the stage the checks on its death and reward would say
    // nothing about the bot's aim.
    ASSERT_TRUE(r.bossDeployed);
    EXPECT_TRUE(r.bossKilled) << "game over (" << r.reason << ") at z = " << r.distance;
    EXPECT_GT(r.bossReward, 0);
    // At least, not exactly, because lootG may also hold what was paid for loot packs on the way.
    EXPECT_GE(r.lootG, r.bossReward) << "the reward is paid into the run's G";
}

TEST(BotRun, WhatOnlyLooksOrSoundsNeverMovesTheOutcomeOfAFight) {
    testing_support::TempDataDir dir;
    const std::string vehicle = Driver();
    // stirring a stream each frame stands for any change to an effect (a particle count, a
    // flicker): on the effects stream the fight must go exactly as before
    auto fight = [&](std::function<void()> stir) {
        return PlayStage({.stage = "2.4", .vehicle = vehicle, .seed = 9, .timeBound = 30, .onFrame = std::move(stir)});
    };
    const auto plain = fight(nullptr);
    const auto stirred = fight([] {
        // The values are thrown away. Drawing them is enough, as it moves the stream on and
        // changes what each later draw from it returns.
        for (int i = 0; i < 5; ++i) Random::Effects().value();
    });
    ASSERT_TRUE(plain.started) << plain.error;
    ASSERT_GT(plain.kills, 0);
    EXPECT_EQ(stirred.zombiesSpawned, plain.zombiesSpawned);
    EXPECT_EQ(stirred.kills, plain.kills);
    EXPECT_EQ(stirred.shotsFired, plain.shotsFired);
    EXPECT_FLOAT_EQ(stirred.distance, plain.distance);
    EXPECT_FLOAT_EQ(stirred.damageAttack, plain.damageAttack);
    EXPECT_EQ(stirred.bodyPositions, plain.bodyPositions);

    // the same stirring of the gameplay stream does move it, so the comparison above can fail
    const auto moved = fight([] {
        for (int i = 0; i < 5; ++i) Random::value();
    });
    EXPECT_NE(moved.bodyPositions, plain.bodyPositions);
}

TEST(SimBounds, TwiceTheMinimumPaceAndAMinute) {
    // 20 km/h is 5.56 m/s, so 400 m take 72 s; twice that and a minute more gives 204 s.
    EXPECT_NEAR(deadline::app::StageTimeBound(400, 20), 2 * 400 / (20 / 3.6f) + 60, 1e-3f);
    // A pace of 0 would mean a division by zero in the same formula, so it has to be handled
    // apart.
    EXPECT_GT(deadline::app::StageTimeBound(400, 0), 60) << "a stage without a pace still has a bound";
    deadline::app::SimResult notStarted;
    // Only the finished flag is set by hand while started keeps its default, so ended() must look
    // at both.
    notStarted.finished = true;
    EXPECT_FALSE(notStarted.ended()) << "a run that never started did not end";
}

} // namespace

// The run controller: challenge scaling, stick mapping, end checks, creation and its
// refusals, and the first run's scene dressing.

#include "RunFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"

#include <gtest/gtest.h>

namespace run_test {
namespace {

// Checks the controller's rules on two levels. ScaleForLap, MapStick and EndCheck are static and
// are fed tables of plain values without a world. The fixtures build a real controller, look at
// its state straight after creation, and then tick to see what the first run adds, such as the
// vehicle. Much of that state is static or lies in the player record, so tests that start a second
// run destroy the first controller and tick before they do. Record values and the scene flag must
// be set before creation, which reads them.
TEST(ChallengeScale, LapsRaisePowerAndNumberAndLowerSightToAFloor) {
    struct Case {
        int visibility, totalPass, lapProfiles;
        int lap;
        // The lap is totalPass / lapProfiles in whole numbers. Each lap adds 0.2 to the power and
        // 0.1 to the number, and takes 10 m of sight. Pass 12 of 5 gives lap 2: 1 + 0.4 = 1.4, 100
        // - 20 = 80 and 1 + 0.2 = 1.2. The power has no ceiling in the table: lap 12 gives 3.4.
        float power, sight, number;
    } cases[] = {
        {100, 12, 5, 2, 1.4f, 80, 1.2f},   // passes 10..14 are lap 2
        {100, 4, 5, 0, 1.0f, 100, 1.0f},   // the first lap is not scaled
        {70, 15, 5, 3, 1.6f, 50, 1.3f},    // 70 - 30 = 40 is held at 50
        {100, 25, 5, 5, 2.0f, 50, 1.5f},   // the number multiplier stops at 1.5
        {100, 60, 5, 12, 3.4f, 50, 1.5f},
        {100, 7, 0, 0, 1.0f, 100, 1.0f},   // no lap profiles: no division by zero
    };
    for (const Case& c : cases) {
        GameProfile p;
        p.visibility = c.visibility;
        auto s = GameController::ScaleForLap(p, c.totalPass, c.lapProfiles);
        SCOPED_TRACE(testing::Message() << "pass " << c.totalPass << " of " << c.lapProfiles);
        EXPECT_EQ(s.lap, c.lap);
        EXPECT_FLOAT_EQ(s.zombiePowerRatio, c.power);
        EXPECT_FLOAT_EQ(s.visibility, c.sight);
        EXPECT_FLOAT_EQ(s.zombieNumberMultiplier, c.number);
    }
}

TEST(StickMapping, DrivesTowardTheStickAndReversesWhenItPointsBack) {
    // The stick's up matches world +z, the way the road runs, so a vehicle heading there needs no
    // steering for a stick pushed up.
    const Vector3 up = Vector3::forward();
    struct Case {
        // Angles count clockwise from straight up, so x is the sine and y the cosine: 2.0944 rad
        // is 120 degrees and 2.4435 rad is 140.
        Vector2 stick;
        Vector3 forward;
        float fuel;
        // Driving forward, steer is the signed angle from the heading to the stick over 180, so 90
        // degrees gives 0.5. In reverse it is what is missing to straight back over -45: (140 -
        // 180) / -45 = 0.889, and 0 at 180. The change to reverse lies somewhere between 120 and
        // 140 degrees.
        float throttle, steer;
    } cases[] = {
        {{0, -1}, up, 100, -1, 0},                            // straight back: full reverse, no steering
        {{0, 1}, up, 100, 1, 0},
        {{1, 0}, up, 100, 1, 0.5f},                           // 90 degrees right
        {{std::sin(2.0944f), std::cos(2.0944f)}, up, 100, 1, 120.0f / 180},  // 120 degrees still drives forward
        {{std::sin(2.4435f), std::cos(2.4435f)}, up, 100, -1, -40.0f / -45}, // 140 degrees: reverse, counter-steer
        {{0, 0}, up, 100, 0, 0},
        {{0, 1}, up, 0, 0, 0},                                // no fuel, no throttle
        {{0, 1}, Vector3::right(), 100, 1, -0.5f},            // facing +x, the stick up the road turns left
        {{3, 0}, up, 100, 1, 0.5f},                           // held to the unit square
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick.x << ", " << c.stick.y);
        auto d = GameController::MapStick(c.stick, c.forward, c.fuel);
        // The angles in the table are rounded to four decimals, so an exact comparison would fail.
        EXPECT_NEAR(d.throttle, c.throttle, 1e-3f);
        EXPECT_NEAR(d.steer, c.steer, 1e-3f);
    }
}

TEST(EndChecks, RunInTheirOrder) {
    struct Case {
        float health, fuel;
        Vector3 pos;
        float vz;
        // The reason the run ends, or an empty string while it goes on. Health comes before the
        // finish, and so does fuel: an empty tank on the line at speed 0 still ends as "fuel".
        const char* end;
    } cases[] = {
        {0, 100, {0, 0, 400}, 10, "health"},  // destroyed on the finish line: game over wins
        {10, 100, {0, -6, 10}, 10, "fell"},
        {10, 100, {0, -5.9f, 10}, 10, ""},
        {10, 100, {20, 0, 10}, 10, "band"},
        {10, 100, {-20, 0, 10}, 10, "band"},
        {10, 100, {19.99f, 0, 10}, 10, ""},
        {10, 0, {0, 0, 10}, 5, ""},           // out of fuel but still rolling on
        {10, 0, {0, 0, 10}, 1, "fuel"},
        {10, 0, {0, 0, 10}, -3, "fuel"},      // rolling back without fuel
        {10, 100, {0, 0, 400}, 10, "finish"},
        {10, 0, {0, 0, 400}, 0, "fuel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.end << " at " << c.pos.x << ", " << c.pos.y << ", " << c.pos.z);
        // The last argument is the z of the finish. Reaching exactly 400 counts, as do exactly 20
        // to either side and a height of exactly -6.
        EXPECT_EQ(GameController::EndCheck(c.health, c.fuel, c.pos, c.vz, 400), c.end);
    }
}

class RunControllerTest : public RunWorld {
protected:
    RunControllerTest() {
        // The piece names itself as its follower, so the road can be continued without registering
        // another resource.
        Resources::Register("Road/TestStart", [] { return BuildPiece("Start", 30, false, {"Road/TestStart"}); });
        Resources::Register("Vehicles/Golf", BuildTestCar); // a template the record does not own
    }
};

TEST_F(RunControllerTest, CreationTakesTheProfileAndSavesTheRecord) {
    GameProfile p = Profile();
    // 20 km/h divided by 3.6 is the 5.5556 m/s expected below.
    p.minKPH = 20;
    p.visibility = 90;
    p.zombiePowerRatio = 1.3f;
    GameController::zombieNumberMultiplier = 1.4f; // left by a challenge lap
    GameController::killCount = 7;
    // An older map name is left in the record, so that finding "T" later proves creation wrote it.
    game::Data::Player().nowMap = "1.1";
    // There is no tick before the checks, so they see what creation alone has done, ahead of the
    // first run.
    GameController* gc = Run(p);
    ASSERT_TRUE(gc->startError().empty()) << gc->startError();
    EXPECT_EQ(GameController::Instance, gc);
    EXPECT_NEAR(GameController::minMeterPerSec, 5.5556f, 1e-4f);
    EXPECT_FLOAT_EQ(GameController::visibility, 90);
    EXPECT_FLOAT_EQ(GameController::zombiePowerRatio, 1.3f);
    EXPECT_FLOAT_EQ(GameController::zombieNumberMultiplier, 1);
    EXPECT_EQ(GameController::killCount, 0);
    EXPECT_EQ(game::Data::Player().nowMap, "T");
    // Loading afresh reads the stored copy. The record in memory would pass even if nothing had
    // been saved.
    EXPECT_EQ(game::Data::Load<game::PlayerData>().nowMap, "T") << "saved at creation";
}

TEST_F(RunControllerTest, ARunThatCannotStartSaysWhyAndLeavesTheRecordAlone) {
    struct Case {
        const char* what;
        std::string vehicle;
        int length;
        // A part of the expected message. Golf has a registered template, so that case gets past
        // the missing resource and fails on ownership alone.
        const char* says;
    } cases[] = {
        {"unknown vehicle", "Nonexistent", 400, "Vehicles/Nonexistent"},
        {"broken stage", "TestCar", 0, "length"},
        {"vehicle not owned", "Golf", 400, "owns no vehicle named \"Golf\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vehicle has to be named before Run, because creation is where it is checked.
        game::Data::Player().vehicle = c.vehicle;
        game::Data::Player().nowMap = "1.1";
        const int challenges = game::Data::Player().challengeCount;
        auto before = dataDir.Files();
        // The capture must be open before the run is created, or the refusal logged during
        // creation would be missed.
        Log::Capture capture;
        GameController* gc = Run(Profile(c.length));
        // The ticks give the first run its chance, to show that a refused run does not spawn a
        // vehicle later.
        Tick(3);
        EXPECT_NE(gc->startError().find(c.says), std::string::npos) << gc->startError();
        EXPECT_FALSE(GameController::playerVehicle) << "no vehicle spawned";
        EXPECT_EQ(game::Data::Player().nowMap, "1.1");
        EXPECT_EQ(game::Data::Player().challengeCount, challenges);
        EXPECT_EQ(dataDir.Files(), before) << "nothing written";
        EXPECT_TRUE(capture.Contains("The run cannot start"));
        Destroy(gc->gameObject());
        Tick();
    }
}

TEST_F(RunControllerTest, FirstRunSpawnsTheVehicleAndDressesTheScene) {
    GameObject* cam = GameObject::Create("Main Camera");
    // The tag is how a main camera is found, so it is set before the run starts.
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    GameProfile p = Profile(500);
    p.visibility = 110;
    p.fogColor = {0.2f, 0.3f, 0.4f, 1};
    GameObject* finish = nullptr;
    GameController* gc = Run(p, &finish);
    GameObject* dead = GameObject::Create("DeadLine");
    // Handed over after creation but before the tick. It is the first run that places it 50 m
    // behind the start.
    gc->deadLine = dead;
    Tick();
    ASSERT_TRUE(GameController::playerVehicle);
    EXPECT_EQ(GameController::playerVehicle->gameObject()->name, "TestCar(Clone)");
    EXPECT_FLOAT_EQ(finish->transform()->position().z, 500);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 110);
    EXPECT_EQ(camera->backgroundColor, p.fogColor);
    EXPECT_EQ(RenderSettings::fogColor(), p.fogColor);
    // The fog ends where the camera stops drawing and has the background's colour, so the far edge
    // of the road blends in instead of popping up.
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 110);
    EXPECT_FLOAT_EQ(dead->transform()->position().z, -50);
    EXPECT_FLOAT_EQ(game::Vehicle::health, 300);
}

TEST_F(RunControllerTest, TheFirstPlayArrowBobsOnlyOnTheVeryFirstRun) {
    // Preferences outlast a run, so a mark left by an earlier test would hide the arrow in the
    // first pass.
    PlayerPrefs::DeleteKey("FirstPlayArrow");
    for (int run = 0; run < 2; ++run) {
        GameController* gc = Run(Profile());
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<ui::RectTransform>();
        auto* rt = ui::CreateRect("Arrow", canvas->transform());
        gc->_ui.firstPlayArrow = rt;
        Tick(30);
        // The first pass sets the mark and shows the arrow. The second finds the mark and hides
        // it.
        EXPECT_EQ(rt->gameObject()->activeSelf(), run == 0) << "run " << run;
        if (run == 0) {
            EXPECT_GT(rt->transform()->localPosition().y, 0.5f) << "bobbing";
        }
        EXPECT_EQ(PlayerPrefs::GetInt("FirstPlayArrow"), 1);
        Destroy(gc->gameObject());
        Tick();
    }
}

TEST_F(RunControllerTest, PauseStopsTimeAndResumeSavesAndRestartsIt) {
    GameController* gc = Run(Profile());
    GameObject* panel = GameObject::Create("Canvas");
    panel->AddComponent<ui::RectTransform>();
    auto* pause = ui::CreateRect("Pause", panel->transform());
    GameObject* controls = GameObject::Create("Controls");
    // Set before the tick because the first run is what hides the panel.
    gc->pause = pause;
    gc->contoller = controls;
    Tick();
    EXPECT_FALSE(pause->gameObject()->activeSelf()) << "hidden at first run";
    gc->Pause();
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_TRUE(pause->gameObject()->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    // Changed in memory only, so reading it back after Resume shows that Resume saves the record.
    game::Data::Player().nowMap = "paused";
    gc->Resume();
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(pause->gameObject()->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_EQ(game::Data::Load<game::PlayerData>().nowMap, "paused");
}

TEST_F(RunControllerTest, NextMapMovesOnOnlyToAnUnlockedStage) {
    GameProfile next = Profile();
    next.name = "T2";
    // The next stage is registered from the beginning, so the first refusal can only come from the
    // player's map list.
    game::GameProfiles::Add(next);
    GameProfile p = Profile();
    p.nextGameProfile = {"T2"};
    GameController* gc = Run(p);
    auto& maps = game::Data::Player().mapList;
    maps.clear();
    gc->SetNextMap();
    EXPECT_EQ(GameController::gameProfile->name, "T") << "locked";
    // An entry with the stage's name is enough to unlock it. No other field is filled in.
    game::PlayerData::Map m;
    m.name = "T2";
    maps.push_back(m);
    gc->SetNextMap();
    EXPECT_EQ(GameController::gameProfile->name, "T2");
}

} // namespace
} // namespace run_test

namespace run_test {
namespace {

// Runs challenge laps from the vehicle's own challenge record. The five profiles make a full round
// five passes long, and their pointers are kept in order so that a test can tell by address which
// one a lap took.
class ChallengeRunTest : public RunWorld {
protected:
    std::vector<const GameProfile*> laps;
    ChallengeRunTest() {
        Resources::Register("Road/TestStart", [] { return BuildPiece("Start", 30, false, {"Road/TestStart"}); });
        for (int i = 0; i < 5; ++i) {
            GameProfile p = Profile();
            p.name = "C" + std::to_string(i);
            p.visibility = 100;
            p.zombiePowerRatio = 1;
            laps.push_back(game::GameProfiles::Add(p));
        }
    }
    // The flag chooses between a new and a continued challenge. The object stays inactive until
    // the profiles and the finish line are in place, because activating it is what creates the
    // run.
    GameController* Lap(const char* flag) {
        game::SceneLoader::flag = flag;
        GameObject* g = GameObject::Create("GameController");
        g->SetActive(false);
        auto* gc = g->AddComponent<GameController>();
        gc->challenge.gameProfiles = laps;
        gc->finishLine = GameObject::Create("FinishLine");
        g->SetActive(true);
        return gc;
    }
    // The last vehicle in the record, as a reference, so tests can write to it before calling Lap.
    // The list must not be empty.
    game::PlayerData::VehicleData& Car() { return game::Data::Player().vehicleList.back(); }
};

TEST_F(ChallengeRunTest, ANewChallengeStartsAtTheFirstLapWithTheVehiclesFullState) {
    // Leftovers of an earlier challenge. If they were used, pass 12 would give lap 2 with power
    // 1.4 and the fourth profile instead of the first.
    Car().nowChallenge.totalPass = 12;
    Car().nowChallenge.currentGameProfile = 3;
    const int count = game::Data::Player().challengeCount;
    Log::Capture capture;
    GameController* gc = Lap("newChallenge");
    ASSERT_TRUE(gc->startError().empty()) << gc->startError();
    EXPECT_TRUE(gc->challenge.enable);
    EXPECT_EQ(GameController::gameProfile, laps[0]);
    EXPECT_EQ(game::Data::Player().challengeCount, count + 1);
    EXPECT_FLOAT_EQ(GameController::zombiePowerRatio, 1) << "lap 0 of a fresh record";
    EXPECT_TRUE(capture.Contains("Power = 1, visibility = 100, Zombie number = 1"));
    // The vehicle exists only after the first run, so its health and fuel reach the challenge
    // record here and not at creation.
    Tick();
    EXPECT_FLOAT_EQ(Car().nowChallenge.health, 300) << "the lap's record starts from the vehicle";
    EXPECT_FLOAT_EQ(Car().nowChallenge.fuel, 200);
}

TEST_F(ChallengeRunTest, AContinuingLapIsScaledAndCarriesTheVehicleOn) {
    Car().nowChallenge.totalPass = 12;
    // The index picks the profile and totalPass gives the scaling: 12 / 5 is lap 2, with power
    // 1.4, sight 80 and number 1.2.
    Car().nowChallenge.currentGameProfile = 2;
    Car().nowChallenge.health = 120;
    Car().nowChallenge.fuel = 55;
    Car().nowChallenge.ammo = 7;
    GameController* gc = Lap("challenge");
    ASSERT_TRUE(gc->startError().empty()) << gc->startError();
    EXPECT_EQ(GameController::gameProfile, laps[2]);
    EXPECT_FLOAT_EQ(GameController::zombiePowerRatio, 1.4f);
    EXPECT_FLOAT_EQ(GameController::visibility, 80);
    EXPECT_FLOAT_EQ(GameController::zombieNumberMultiplier, 1.2f);
    Tick();
    // The record's 120 replaces the full 300 the vehicle would otherwise start with.
    EXPECT_FLOAT_EQ(game::Vehicle::health, 120);
    EXPECT_FLOAT_EQ(game::Vehicle::fuel, 55);
    EXPECT_FLOAT_EQ(game::Vehicle::ammo, 7);

    // a campaign run afterwards takes its own profile's values again
    Destroy(gc->gameObject());
    Tick();
    // The flag is static and would make the next run a challenge too.
    game::SceneLoader::flag.clear();
    GameProfile p = Profile();
    p.zombiePowerRatio = 1.1f;
    Run(p);
    EXPECT_FLOAT_EQ(GameController::zombiePowerRatio, 1.1f);
    EXPECT_FLOAT_EQ(GameController::zombieNumberMultiplier, 1);
    EXPECT_FLOAT_EQ(GameController::visibility, 100);
}

TEST_F(ChallengeRunTest, ALapIndexWithoutAProfileIsRefusedNotRead) {
    // With five profiles the valid indexes are 0 to 4. The refusal has to come before the list is
    // read and before the challenge is counted.
    Car().nowChallenge.currentGameProfile = 9;
    const int count = game::Data::Player().challengeCount;
    GameController* gc = Lap("challenge");
    EXPECT_NE(gc->startError().find("index 9"), std::string::npos) << gc->startError();
    EXPECT_EQ(game::Data::Player().challengeCount, count);
}

TEST_F(RunControllerTest, SkillReadinessFillsTheMaskAndPulsesTheRingWhenFull) {
    GameController* gc = Run(Profile());
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::RectTransform>();
    auto* group = ui::CreateRect("SkillGroup", canvas->transform());
    auto* button = ui::CreateRect("Button", group->transform());
    auto* icon = ui::CreateRect("Icon", button->transform())->gameObject()->AddComponent<ui::Image>();
    auto* mask = ui::CreateRect("Mask", button->transform())->gameObject()->AddComponent<ui::Image>();
    // The mask is moved away so that the later position check proves the ring was placed over it,
    // rather than both resting at the same default.
    mask->transform()->SetPosition({40, 30, 0});
    auto* ring = ui::CreateRect("Ring", canvas->transform())->gameObject()->AddComponent<ui::Image>();
    gc->skillImage = icon;
    gc->skillMask = mask;
    gc->highLight = ring;
    GameObject* skillObject = GameObject::Create("Skill");
    auto* skill = skillObject->AddComponent<game::Skill>();
    skill->type = game::Skill::Types::Passive;
    Tick(); // first run: the vehicle came without a skill, so no button
    // The group is never handed to the controller. It has to be reached through the icon's
    // parents, icon to button to group.
    EXPECT_FALSE(group->gameObject()->activeSelf());

    // The skill is given after the first run, which has already made its choice about the button.
    // From here on only the readiness display is under test.
    game::Vehicle::skill = skill;
    skill->type = game::Skill::Types::Active;
    game::Vehicle::skillReady = 0.5f;
    Tick(3);
    EXPECT_FLOAT_EQ(mask->fillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(ring->transform()->localScale().x, 1) << "no pulse while charging";
    game::Vehicle::skillReady = 1;
    Tick(30);
    EXPECT_FLOAT_EQ(mask->fillAmount(), 1);
    EXPECT_EQ(ring->transform()->position(), mask->transform()->position());
    // The ring grows while it fades, so partway through a pulse its scale is above 1 and its alpha
    // below 1.
    EXPECT_GT(ring->transform()->localScale().x, 1.2f) << "pulsing";
    EXPECT_LT(ring->color.a, 1);
}

} // namespace
} // namespace run_test

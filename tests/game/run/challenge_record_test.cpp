// A challenge lap's record: what a finished or lost lap adds, the lap index going round,
// the best challenge, and the end of a lap played through the run controller.

#include "tests/game/run/RunFixture.h"
#include "tests/server/LoopbackServer.h"

#include "game/run/ChallengeRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace run_test {
namespace {

using game::ChallengeRecord;
using Record = game::PlayerData::VehicleData::Challenge;

// A finished lap adds finishZ, so the first case goes from 2000 to 2400 and ignores the 401.3 the
// body reached; its index 2 steps to 3 and wraps to 0. A lost lap adds bodyZ instead, never less
// than 0, and leaves the pass count and index alone, but its time, kills and loot still count.
TEST(ChallengeRecord, ALapAddsItsDistanceTimeAndCountsAndGoesRoundTheProfiles) {
    struct Case {
        const char* name;
        Record before;
        ChallengeRecord::Lap lap;
        int lapProfiles;
        Record after;
    };
    const Case cases[] = {
        {"finished lap wraps the index",
         {.totalMeter = 2000, .totalTime = 300, .totalKill = 10, .totalLoot = 2, .totalPass = 5, .currentGameProfile = 2},
         {.finished = true, .finishZ = 400, .bodyZ = 401.3f, .time = 50, .kills = 4, .loot = 1, .health = 90, .fuel = 20,
          .ammo = 70},
         3,
         {.health = 90, .fuel = 20, .ammo = 70, .totalMeter = 2400, .totalTime = 350, .totalKill = 14, .totalLoot = 3,
          .totalPass = 6, .currentGameProfile = 0}},
        {"game over on the first lap",
         {},
         {.finished = false, .finishZ = 600, .bodyZ = 180, .time = 41.5f, .kills = 7, .loot = 2, .health = -3},
         4,
         {.health = -3, .totalMeter = 180, .totalTime = 41.5f, .totalKill = 7, .totalLoot = 2}},
        {"lost behind the start adds no distance",
         {.totalMeter = 600, .totalPass = 1, .currentGameProfile = 1},
         {.finished = false, .finishZ = 700, .bodyZ = -12, .time = 9},
         4,
         {.totalMeter = 600, .totalTime = 9, .totalPass = 1, .currentGameProfile = 1}},
    };
    for (const Case& c : cases) {
        Record r = c.before;
        ChallengeRecord::AddLap(r, c.lap, c.lapProfiles);
        // The whole record is compared, so a field left out of a row must still have its default
        // value.
        EXPECT_EQ(r, c.after) << c.name << ": " << r.ToJson();
    }
    // the next lap of the wrapped case runs at lap number 6 div 3
    EXPECT_EQ(GameController::ScaleForLap(GameProfile{}, 6, 3).lap, 2);
}

// Distance alone decides: 180 beats 150, and the other totals come along even where they are
// worse, as the time falls from 99 to 41.5.
TEST(ChallengeRecord, TheBestGrowsOnlyInDistanceAndTakesThatChallengesTotals) {
    Record best{.guid = "kept", .totalMeter = 150, .totalTime = 99, .totalKill = 1, .totalLoot = 1, .totalPass = 4};
    Record now{.guid = "g", .totalMeter = 180, .totalTime = 41.5f, .totalKill = 7, .totalLoot = 2};
    EXPECT_TRUE(ChallengeRecord::UpdateBest(best, now));
    EXPECT_EQ(best.totalMeter, 180);
    EXPECT_EQ(best.totalTime, 41.5f);
    EXPECT_EQ(best.totalKill, 7);
    EXPECT_EQ(best.totalLoot, 2);
    EXPECT_EQ(best.guid, "kept") << "only the four totals are copied";
    EXPECT_EQ(best.totalPass, 4);
    now.totalMeter = 180;
    // Raised so that a copy made on a tie would show up in totalKill.
    now.totalKill = 50;
    EXPECT_FALSE(ChallengeRecord::UpdateBest(best, now)) << "a tie is not better";
    EXPECT_EQ(best.totalKill, 7);
}

// A copy of a copy carries the suffix twice and still has to give the template's name.
TEST(ChallengeRecord, TheVehicleIsNamedAfterItsTemplate) {
    for (auto [instance, name] : {std::pair{"Golf(Clone)", "Golf"}, {"Golf", "Golf"}, {"Viper(Clone)(Clone)", "Viper"}})
        EXPECT_EQ(ChallengeRecord::TemplateName(instance), name) << instance;
}

class ChallengeLap : public RunWorld {
protected:
    ChallengeLap() {
        // posts go to a port where nothing answers: the lap must not care
        static const std::string endpoint =
            "http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/game/kvr/";
        ::setenv("DEADLINE_ENDPOINT", endpoint.c_str(), 0);
        // The piece names itself as its successor, so this one registration supplies road for a
        // lap of any length, 30 m at a time.
        Resources::Register("Road/TestStart", [] { return BuildPiece("Start", 30, false, {"Road/TestStart"}); });
    }

    /// a challenge lap on three lap profiles, entered with `flag`
    GameController* Lap(const std::string& flag) {
        // One profile fills all three slots, so the lap index can move on while the stage stays
        // the same.
        const GameProfile* p = game::GameProfiles::Add(Profile(600));
        game::SceneLoader::flag = flag;
        GameObject* g = GameObject::Create("GameController");
        // Kept inactive while it is wired, so that the profiles, the finish line and the flag are
        // in place when activation starts the controller.
        g->SetActive(false);
        auto* gc = g->AddComponent<GameController>();
        gc->challenge.gameProfiles = {p, p, p};
        gc->finishLine = GameObject::Create("FinishLine");
        g->SetActive(true);
        return gc;
    }
    // The fixture appends the test car last. The reference points into the player's vehicle list
    // and is good only until that list grows or is replaced.
    game::PlayerData::VehicleData& Car() { return game::Data::Player().vehicleList.back(); }
};

TEST_F(ChallengeLap, AGameOverOnTheFirstLapPostsItsDistanceUpdatesTheBestAndEndsTheChallenge) {
    game::Data::Player().name = "Zoë";
    Car().bestChallenge.totalMeter = 150;
    Car().nowChallenge.totalMeter = 999; // a running challenge that "newChallenge" replaces
    GameController* gc = Lap("newChallenge");
    Tick(2);
    ASSERT_TRUE(gc->startError().empty()) << gc->startError();
    EXPECT_EQ(Car().nowChallenge.health, game::Vehicle::health) << "the fresh record starts from the full vehicle";
    // The car is placed and ticked while still healthy, so the controller has seen it at 180 m
    // before the lap is lost.
    GameController::playerVehicle->transform()->SetPosition({0, 1, 180});
    Tick();
    // The counters are set just before the tick that ends the lap; the zero health below is what
    // makes that tick a game over.
    GameController::timeCount = 41.5f;
    GameController::killCount = 7;
    GameController::lootCount = 2;
    game::Vehicle::health = 0;
    Tick();
    ASSERT_TRUE(GameController::isGameover);

    ASSERT_TRUE(gc->logPosted);
    const Record& sent = gc->postedLog;
    EXPECT_EQ(sent.totalPass, 0);
    // Leaves a metre for what the car moves during the ticks.
    EXPECT_NEAR(sent.totalMeter, 180, 1);
    EXPECT_EQ(sent.totalKill, 7);
    EXPECT_EQ(sent.guid, game::Data::Player().guid);
    EXPECT_EQ(sent.playerName, "Zoë");
    EXPECT_EQ(sent.vehicle, "TestCar");
    EXPECT_EQ(sent.device, Application::platform());

    // Read back from the data folder, which shows that the result was saved and not only changed
    // in memory.
    game::PlayerData stored = game::Data::Load<game::PlayerData>();
    const auto& car = stored.vehicleList.back();
    EXPECT_EQ(car.nowChallenge, Record{}) << "the challenge has ended";
    // The best stood at 150, so about 180 m replaces it. It is compared with the posted log
    // because the exact distance depends on the ticks.
    EXPECT_EQ(car.bestChallenge.totalMeter, sent.totalMeter);
    EXPECT_EQ(car.bestChallenge.totalTime, sent.totalTime);
    EXPECT_EQ(car.bestChallenge.totalKill, 7);
    EXPECT_EQ(car.bestChallenge.totalLoot, 2);
    EXPECT_EQ(stored.challengeCount, 1);
}

TEST_F(ChallengeLap, AFinishedLapCarriesTheVehicleIntoTheNextAndAddsTheFinishDistance) {
    GameController* gc = Lap("newChallenge");
    Tick(2);
    ASSERT_TRUE(gc->startError().empty()) << gc->startError();
    game::Vehicle::health = 123;
    game::Vehicle::fuel = 45;
    // Just beyond the 600 m finish, so the next tick completes the lap with an overshoot of 1.3 m.
    GameController::playerVehicle->transform()->SetPosition({0, 1, 601.3f});
    Tick();
    ASSERT_TRUE(GameController::isFinished);
    const Record& now = Car().nowChallenge;
    EXPECT_EQ(now.totalPass, 1);
    EXPECT_EQ(now.currentGameProfile, 1);
    EXPECT_EQ(now.totalMeter, 600) << "the finish distance, not the overshoot";
    EXPECT_NEAR(now.health, 123, 1);
    // Copied by value, because now refers to the live record, which the next lap goes on using.
    const float fuel = now.fuel;
    EXPECT_EQ(gc->postedLog, now);
    // The old controller has to be gone and the static run state reset before a second one starts,
    // or the new lap would begin with the finished state of the first.
    Destroy(gc->gameObject());
    Tick();
    GameController::ResetStatics();

    // the next lap starts where this one ended
    GameController* next = Lap("challenge");
    Tick(2);
    ASSERT_TRUE(next->startError().empty()) << next->startError();
    // Health and fuel come back from the stored record; a fresh start would have given the full
    // base values instead.
    EXPECT_NEAR(game::Vehicle::health, 123, 1);
    EXPECT_NEAR(game::Vehicle::fuel, fuel, 0.5f);
    // Continuing counts as well: one lap started as new and one carried on make two.
    EXPECT_EQ(game::Data::Player().challengeCount, 2);
}

} // namespace
} // namespace run_test

// A headless challenge against the real leaderboard service on a loopback port: every lap's
// log is taken and the board lists the player's best; a service that goes away mid-challenge
// costs the laps nothing.

#include "app/Sim.h"

#include "tests/game/data/TempDataDir.h"
#include "tests/server/LoopbackServer.h"

#include "game/data/Data.h"
#include "game/data/PlayerData.h"
#include "game/data/SaveLoad.h"
#include "game/online/ChallengeServerData.h"
#include "server/GuardedServer.h"
#include "server/LeaderboardService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using deadline::app::ChallengeLap;
using deadline::app::PlayChallenge;

// One leaderboard service with its database file, ready for requests once constructed. Members are
// destroyed in reverse order, so the server goes first, then the service registered on it, then
// the store the service was built on. Keep them declared in that order.
struct Leaderboard {
    std::string file;
    std::unique_ptr<leaderboard::LeaderboardStore> store;
    std::unique_ptr<leaderboard::LeaderboardService> service;
    std::unique_ptr<testing_support::BasicLoopbackServer<leaderboard::GuardedServer>> http;

    explicit Leaderboard(std::string db) : file(std::move(db)) {
        std::string error;
        store = leaderboard::LeaderboardStore::Open(file, &error);
        EXPECT_TRUE(store) << error;
        // The service gets the game's own key as its pass phrase, so both ends of the exchange
        // work with the same one.
        service = std::make_unique<leaderboard::LeaderboardService>(
            *store, leaderboard::ServiceOptions{.passPhrase = game::SaveLoad::encryptionKey});
        http = std::make_unique<testing_support::BasicLoopbackServer<leaderboard::GuardedServer>>();
        // The routes are registered before the server starts, so the port never answers without
        // them.
        service->Register(http->server);
        EXPECT_TRUE(http->Start(true));
    }
    // Ends only the server. The store and its file stay open, and http is null afterwards, so the
    // port has to be read before this.
    void Stop() { http.reset(); }
    // Asks for the Golf board over HTTP, as a client would. A failed request fails the test and
    // gives back an empty set; the body is read only when there is a response.
    game::ChallengeServerDataSet Board(int port) {
        httplib::Client client("127.0.0.1", port);
        auto r = client.Get("/game/kvr/api.php?action=GetLog&vehicle=Golf");
        game::ChallengeServerDataSet set;
        EXPECT_TRUE(r && r->status == 200);
        if (r) game::ReadRecord(r->body, set);
        return set;
    }
};

// The initialisers depend on each other in declaration order: the folder gives the database path,
// the path gives the board, the board gives the port. In reverse, the board closes its file before
// the folder goes.
class ChallengeService : public ::testing::Test {
protected:
    testing_support::TempDataDir dir;
    std::string db = (std::filesystem::path(dir.path) / "lb.sqlite3").string();
    std::unique_ptr<Leaderboard> board = std::make_unique<Leaderboard>(db);
    int port = board->http->port();

    ChallengeService() {
        // the game reads its endpoint once per process; each test runs in a process of its own
        ::setenv("DEADLINE_ENDPOINT", ("http://127.0.0.1:" + std::to_string(port) + "/game/kvr/").c_str(), 1);
        // three laps have to outlast the zombies on the road: a Golf upgraded in full does
        game::PlayerData& player = game::Data::Player();
        // The first number of each pair is the attribute type, the second its level, so {2, 3}
        // puts type 2 at level 3.
        game::PlayerData::VehicleData golf;
        golf.name = "Golf";
        for (auto [type, level] : {std::pair{0, 4}, {1, 4}, {2, 3}, {3, 4}, {4, 3}, {5, 4}})
            golf.attributeList.push_back({static_cast<game::VehicleAttributeType>(type), level});
        // Replaces the whole list, so the Golf is entry 0, where the second test looks for its
        // best challenge.
        player.vehicleList = {golf};
        player.vehicle = "Golf";
    }
};

TEST_F(ChallengeService, ThreeLapsPostThreeLogsAndTheBoardListsThePlayersBest) {
    std::vector<ChallengeLap> laps = PlayChallenge({.vehicle = "Golf", .seed = 2, .laps = 3});
    ASSERT_EQ(laps.size(), 3u);
    for (const ChallengeLap& l : laps) {
        ASSERT_TRUE(l.run.started) << l.run.error;
        EXPECT_TRUE(l.posted) << "lap " << l.index;
        EXPECT_TRUE(l.accepted) << "lap " << l.index << ": a log of an honest lap is taken";
        EXPECT_EQ(l.answer, R"({"result":"ok"})");
    }
    EXPECT_EQ(board->store->LogCount(), 3);
    game::ChallengeServerDataSet set = board->Board(port);
    ASSERT_EQ(set.data.size(), 1u) << "one row per player";
    EXPECT_EQ(set.data[0].guid, game::Data::Player().guid);
    // The last lap stands for the player's best here, which holds as long as the totals do not
    // fall from lap to lap.
    EXPECT_EQ(set.data[0].total_meter, laps.back().log.totalMeter);
    EXPECT_EQ(set.data[0].total_kill, laps.back().log.totalKill);
}

TEST_F(ChallengeService, LapsGoOnWhenTheServiceStopsMidChallenge) {
    // Lap indices count from 1, so the server goes down after laps[0], and the two laps that
    // follow find nobody listening.
    std::vector<ChallengeLap> laps = PlayChallenge({.vehicle = "Golf", .seed = 5, .laps = 3, .afterLap = [&](const ChallengeLap& l) {
        if (l.index == 1) board->Stop();
    }});
    ASSERT_EQ(laps.size(), 3u);
    EXPECT_TRUE(laps[0].accepted);
    for (size_t i = 1; i < laps.size(); ++i) {
        EXPECT_TRUE(laps[i].run.finished || laps[i].run.gameOver) << "lap " << laps[i].index << " ran to its end";
        // A lap counts as posted even with the server gone; accepted alone tells whether the log
        // was taken.
        EXPECT_TRUE(laps[i].posted);
        EXPECT_FALSE(laps[i].accepted);
    }
    game::PlayerData saved = game::Data::Load<game::PlayerData>();
    ASSERT_FALSE(saved.vehicleList.empty());
    EXPECT_EQ(saved.vehicleList[0].bestChallenge.totalMeter, laps.back().log.totalMeter) << "the record kept its own copy";

    // Lets go of the store before the same file is opened a second time.
    board = nullptr;
    std::string error;
    auto store = leaderboard::LeaderboardStore::Open(db, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->LogCount(), 1) << "only the first lap reached the service";
}

} // namespace

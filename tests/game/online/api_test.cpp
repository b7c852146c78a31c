/*
 * Sends Api requests to a real HTTP server on the loopback interface, which hosts the leaderboard
 * service beside a few fixed routes, and checks what reaches the callback and what was posted. One
 * environment opens the store, registers the routes, starts the server and then publishes its
 * address in DEADLINE_ENDPOINT, all before the first request. Handlers run on server threads while
 * a test ticks its world, so posted data is shared under a mutex and the slow route waits on an
 * atomic flag. The last two tests check the endpoint rule and the record reader without sending
 * anything.
 */
#include "ApiTestSupport.h"

#include "engine/net/HttpClient.h"
#include "game/data/PlayerData.h"
#include "game/data/SaveLoad.h"
#include "game/online/ChallengeServerData.h"
#include "server/LeaderboardService.h"
#include "tests/server/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

using game::Api;

namespace {

/// One service for the whole program: the endpoint is read once per process.
class ServiceEnvironment : public ::testing::Environment {
public:
    std::string dbFile;
    std::unique_ptr<leaderboard::LeaderboardStore> store;
    // Built on the store, so it is declared after it and destroyed before it.
    std::unique_ptr<leaderboard::LeaderboardService> service;
    testing_support::LoopbackServer http;
    std::mutex mutex;
    std::string postedBody, postedType;
    // Lets the slow route answer; atomic because a test sets it while a server thread polls it.
    std::atomic<bool> release{false};

    void SetUp() override {
        // The process id keeps test programs that run at the same time from sharing one database.
        dbFile = (std::filesystem::temp_directory_path() / ("deadline-api-" + std::to_string(::getpid()) + ".sqlite3"))
                     .string();
        std::string error;
        store = leaderboard::LeaderboardStore::Open(dbFile, &error);
        ASSERT_TRUE(store) << error;
        // The service gets the game's own key, since the logs posted below are encrypted with
        // SaveLoad.
        service = std::make_unique<leaderboard::LeaderboardService>(
            *store, leaderboard::ServiceOptions{.passPhrase = game::SaveLoad::encryptionKey});
        service->Register(http.server);
        http.server.Get("/game/kvr/body", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello body", "text/plain");
        });
        http.server.Get("/game/kvr/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        http.server.Get("/game/kvr/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server trouble", "text/plain");
        });
        http.server.Get("/game/kvr/gone", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        http.server.Get("/game/kvr/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Waits at most 2000 naps of 1 ms, a little over two seconds, so a test that fails
            // before setting the flag cannot hold the server thread for good.
            for (int i = 0; i < 2000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            res.set_content("late", "text/plain");
        });
        http.server.Post("/game/kvr/echo", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            postedBody = req.body;
            postedType = req.get_header_value("Content-Type");
            res.set_content("echoed", "text/plain");
        });
        ASSERT_TRUE(http.Start());
        ::setenv("DEADLINE_ENDPOINT", http.Url("/game/kvr/").c_str(), 1);
    }
    void TearDown() override {
        // SQLite's write-ahead mode keeps two companion files beside the database. Removing a name
        // that does not exist just returns false, so either may be absent.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(dbFile + suffix);
    }
};

// The framework owns and deletes the environment; this pointer only lets the tests reach its
// fields.
ServiceEnvironment* const service =
    static_cast<ServiceEnvironment*>(::testing::AddGlobalTestEnvironment(new ServiceEnvironment));

class ApiTest : public testing_support::ApiWorld {};

} // namespace

TEST_F(ApiTest, CallsBackOnlyForAnswersBelow400) {
    struct Case {
        std::string path;
        std::vector<std::string> answers;
    };
    // A list holding one empty string differs from an empty list: a successful answer without a
    // body still calls back, while 404 and 500 do not call back at all.
    const Case cases[] = {
        {"body", {"hello body"}},
        {"empty", {""}},
        {"fail", {}},
        {"gone", {}},
        {"api.php?action=Unknown", {}},
    };
    for (const Case& c : cases) {
        // All rows share one caller, so answers from the row before must go first.
        caller->answers.clear();
        ASSERT_TRUE(Run(Api::Get(c.path, caller->Callback()))) << c.path;
        EXPECT_EQ(caller->answers, c.answers) << c.path;
    }
    EXPECT_EQ(Api::endpoint(), service->http.Url("/game/kvr/"));
}

TEST_F(ApiTest, PostsOneUrlEncodedFormFieldNamedData) {
    // The value holds +, / and =, which have to be escaped as %2B, %2F and %3D. A bare + in a form
    // body would be read back as a space.
    const std::string value = "U2FsdGVkX1+ab/cd+ef/gh==";
    ASSERT_TRUE(Run(Api::Post("echo", value, caller->Callback())));
    EXPECT_EQ(caller->answers, std::vector<std::string>{"echoed"});
    // The handler wrote these fields on a server thread.
    std::lock_guard lock(service->mutex);
    EXPECT_EQ(service->postedType, "application/x-www-form-urlencoded");
    EXPECT_EQ(service->postedBody, "data=U2FsdGVkX1%2Bab%2Fcd%2Bef%2Fgh%3D%3D");
}

TEST_F(ApiTest, ChallengeLogGoesUpAndComesBackOnTheLeaderboard) {
    game::PlayerData::VehicleData::Challenge log;
    log.guid = game::PlayerData::NewGuid();
    log.vehicle = "Golf";
    log.playerName = "Zoë";
    log.device = "Linux";
    // 1200.5 has an exact float form, so the round trip through JSON and the database can be
    // compared for equality.
    log.totalMeter = 1200.5f;
    log.totalTime = 61.25f;
    log.totalKill = 12;
    ASSERT_TRUE(Run(Api::Post("api.php?action=AddLog", game::SaveLoad::Encrypt(log.ToJson()), caller->Callback())));
    ASSERT_EQ(caller->answers.size(), 1u);
    EXPECT_EQ(caller->answers[0], R"({"result":"ok"})");

    EXPECT_EQ(Api::GetLogPath("Golf"), "api.php?action=GetLog&vehicle=Golf");
    ASSERT_TRUE(Run(Api::Get(Api::GetLogPath("Golf"), caller->Callback())));
    ASSERT_EQ(caller->answers.size(), 2u);
    game::ChallengeServerDataSet set;
    game::ReadRecord(caller->answers[1], set);
    // One row is expected because the database is new for this process and no other test here adds
    // a log.
    ASSERT_EQ(set.data.size(), 1u);
    EXPECT_EQ(set.data[0].guid, log.guid);
    EXPECT_EQ(set.data[0].player_name, "Zoë");
    EXPECT_EQ(set.data[0].total_meter, 1200.5f);
    EXPECT_EQ(set.data[0].total_kill, 12);
}

TEST_F(ApiTest, StoppedRequestNeverCallsBack) {
    service->release = false;
    // Started by hand, because Run would keep ticking until the request had ended.
    caller->request = caller->StartCoroutine(Api::Get("slow", caller->Callback()));
    Tick(3);
    caller->StopCoroutine(caller->request);
    // Released only after the stop, so the answer arrives when its routine is already gone.
    service->release = true;
    // The transfer outlives the routine; ticking until none is in flight gives the late answer its
    // chance to be delivered.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (engine::HttpClient::Get().inFlight() > 0 && std::chrono::steady_clock::now() < deadline) Tick();
    Tick(3);
    EXPECT_EQ(engine::HttpClient::Get().inFlight(), 0u);
    EXPECT_TRUE(caller->answers.empty());
}

TEST(ApiEndpoint, PlainHttpOnlyForLoopbackHosts) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/game/kvr/", true},
        {"http://127.3.4.5/game/kvr/", true},
        {"http://localhost:8080/game/kvr/", true},
        {"http://[::1]:8080/game/kvr/", true},
        {"HTTPS://example.com/game/kvr/", true},
        {"https://scores.example.org:8443/game/kvr/", true},
        {"http://example.com/game/kvr/", false},
        {"http://127.0.0.1.example.com/game/kvr/", false},
        {"http://127.0.0.1@example.com/game/kvr/", false},
        {"http://10.0.0.2/game/kvr/", false},
        {"ftp://127.0.0.1/game/kvr/", false},
        {"127.0.0.1/game/kvr/", false},
        {"https:///game/kvr/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Api::CheckEndpoint(c.url).empty(), c.accepted) << c.url;
    EXPECT_EQ(Api::DefaultEndpoint(), "http://127.0.0.1:8080/game/kvr/");
}

TEST(ChallengeServerDataSet, ReadsTheLeaderboardAnswer) {
    game::ChallengeServerDataSet set;
    game::ReadRecord(R"({"data":[]})", set);
    EXPECT_TRUE(set.data.empty());
    // The second row has only a guid, so its numbers must read as 0 and its texts as empty.
    game::ReadRecord(
        R"({"data":[{"guid":"g","player_name":"P","total_meter":12340,"total_time":600,"total_kill":3,"rank":1},)"
        R"({"guid":"h"}],"next":null})",
        set);
    ASSERT_EQ(set.data.size(), 2u);
    EXPECT_EQ(set.data[0].player_name, "P");
    EXPECT_EQ(set.data[0].total_meter, 12340.0f);
    EXPECT_EQ(set.data[1].guid, "h");
    EXPECT_EQ(set.data[1].total_kill, 0);
    EXPECT_EQ(set.data[1].country, "");
}

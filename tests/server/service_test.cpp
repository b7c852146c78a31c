/*
 * Drives the leaderboard over HTTP and, where timing or storage matters, through its store
 * directly. A log is built as a Challenge, turned into JSON, sealed with the pass phrase,
 * URL-encoded and posted as a form; the board then comes back as JSON and is read into records.
 * The fixture gives each test its own database file, opens the store, builds the service on it and
 * registers the routes before the server starts. The later tests add threads and read the file
 * through a second SQLite connection, to check that what was acknowledged is really committed.
 */
#include "LoopbackServer.h"

#include "engine/net/HttpClient.h"
#include "game/data/Envelope.h"
#include "game/data/PlayerData.h"
#include "server/GuardedServer.h"
#include "server/LeaderboardService.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

using leaderboard::Challenge;
using leaderboard::LeaderboardService;
using leaderboard::LeaderboardStore;

namespace {

const std::string kPass = "service test phrase";

/// a UUID of the game's form that spells `tag` in its last group, so that tests can name players
std::string Id(std::string_view tag) {
    static const char* hex = "0123456789abcdef";
    std::string tail;
    // Read as unsigned, so that bytes above 127 also give an index from 0 to 15.
    for (unsigned char ch : tag) {
        tail += hex[ch >> 4];
        tail += hex[ch & 15];
    }
    // Two digits per byte, filled with zeros on the left: "g1" is 67 31 and ends the id as
    // 000000006731. Only the first six bytes of a tag fit, so longer tags must differ within
    // those.
    return "00000000-0000-4000-8000-" + std::string(12 - std::min<size_t>(12, tail.size()), '0') + tail.substr(0, 12);
}

// A log that the service accepts as it stands, so that a test can change one field and know that
// field to be the cause. The name holds a two-byte character, to take UTF-8 through the whole
// path.
Challenge Log(std::string tag, float meter, std::string vehicle = "Golf") {
    Challenge c;
    c.guid = Id(tag);
    c.vehicle = std::move(vehicle);
    c.playerName = "Zoë";
    c.device = "Linux";
    c.health = 50;
    c.totalMeter = meter;
    c.totalTime = 60;
    c.totalKill = 3;
    c.totalLoot = 1;
    return c;
}

std::string Seal(const std::string& json, const std::string& pass = kPass) { return game::Envelope::Encrypt(json, pass); }

// The members are destroyed in reverse order, which matters: the client goes first, then the
// server stops and joins its thread, and only then do the service its handlers use and the store
// beneath it go. Moving `http` above them would let a request meet a destroyed service.
class Service : public ::testing::Test {
protected:
    std::string dbFile;
    std::unique_ptr<LeaderboardStore> store;
    std::unique_ptr<LeaderboardService> service;
    testing_support::LoopbackServer http;
    std::unique_ptr<httplib::Client> client;

    void SetUp() override {
        // The process id and the test's name keep tests that run side by side from sharing a file.
        dbFile = (std::filesystem::temp_directory_path() /
                  ("deadline-lb-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite3"))
                     .string();
        RemoveDb();
        std::string error;
        store = LeaderboardStore::Open(dbFile, &error);
        ASSERT_TRUE(store) << error;
        // The roster holds a name full of SQL because a vehicle outside the roster is refused;
        // only a listed one gets as far as the database.
        service = std::make_unique<LeaderboardService>(
            *store, leaderboard::ServiceOptions{.countryHeader = "X-Country",
                                                .passPhrase = kPass,
                                                .vehicles = {"Golf", "Jeep", "Mad Max", "Robert'); DROP TABLE logs;--"}});
        service->Register(http.server);
        ASSERT_TRUE(http.Start());
        client = std::make_unique<httplib::Client>("127.0.0.1", http.port());
    }
    void TearDown() override { RemoveDb(); }
    void RemoveDb() {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(dbFile + suffix);
    }

    httplib::Result PostForm(const std::string& body, httplib::Headers headers = {}) {
        return client->Post("/game/kvr/api.php?action=AddLog", headers, body, "application/x-www-form-urlencoded");
    }
    httplib::Result Add(const Challenge& c, httplib::Headers headers = {}) {
        return PostForm("data=" + engine::HttpClient::UrlEncode(Seal(c.ToJson())), headers);
    }
    // `vehicle` goes into the URL as it is, so callers must escape it themselves. If no answer
    // comes, the test is marked as failed and an empty set is returned.
    game::ChallengeServerDataSet Board(const std::string& vehicle = "Golf") {
        auto r = client->Get(("/game/kvr/api.php?action=GetLog&vehicle=" + vehicle).c_str());
        EXPECT_TRUE(r);
        game::ChallengeServerDataSet set;
        if (r) {
            EXPECT_EQ(r->status, 200) << r->body;
            game::ReadRecord(r->body, set);
        }
        return set;
    }
};

std::string FormValue(const std::string& v) { return "data=" + engine::HttpClient::UrlEncode(v); }

} // namespace

TEST_F(Service, StoresALogAndListsIt) {
    // The country comes from the request header named in the options, not from the sealed log.
    auto r = Add(Log("g1", 180.5f), {{"X-Country", "de"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(r->body, R"({"result":"ok"})");

    auto set = Board();
    ASSERT_EQ(set.data.size(), 1u);
    const auto& e = set.data[0];
    EXPECT_EQ(e.guid, Id("g1"));
    EXPECT_EQ(e.vehicle, "Golf");
    EXPECT_EQ(e.player_name, "Zoë");
    EXPECT_EQ(e.country, "de");
    EXPECT_EQ(e.device, "Linux");
    EXPECT_EQ(e.total_meter, 180.5f);
    EXPECT_EQ(e.total_time, 60.0f);
    EXPECT_EQ(e.total_kill, 3);
    EXPECT_EQ(e.total_loot, 1);
    // The time is not known beforehand, so only its form is checked: UTC to the second.
    EXPECT_TRUE(std::regex_match(e.datetime, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << e.datetime;
    EXPECT_TRUE(Board("Jeep").data.empty());
}

TEST_F(Service, ListsEachPlayersBestLogByDistance) {
    Add(Log("a", 100));
    Add(Log("b", 300));
    Add(Log("a", 500));
    Add(Log("a", 200)); // worse than a's best: changes nothing
    Add(Log("c", 300)); // ties with b, posted later
    Add(Log("d", 900, "Jeep"));
    auto set = Board();
    std::vector<std::pair<std::string, float>> got;
    for (auto& e : set.data) got.emplace_back(e.guid, e.total_meter);
    // One row per player: 500 stands for a's three Golf logs. At 300 the earlier post wins, so b
    // comes before c, and the Jeep log is on another board.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, float>>{{Id("a"), 500}, {Id("b"), 300}, {Id("c"), 300}}));
    // The board shows only the best, but the store keeps all six logs, the weaker ones included.
    EXPECT_EQ(store->LogCount(), 6);
}

TEST_F(Service, ListsAtMostAHundredEntries) {
    // The distances run from 0 to 104, so a board of 100 ends at p5, and p0 to p4 drop off.
    for (int i = 0; i < 105; ++i) ASSERT_EQ(Add(Log("p" + std::to_string(i), static_cast<float>(i)))->status, 200);
    auto set = Board();
    ASSERT_EQ(set.data.size(), 100u);
    EXPECT_EQ(set.data.front().guid, Id("p104"));
    EXPECT_EQ(set.data.back().guid, Id("p5"));
}

TEST_F(Service, VehicleNamesArePlainParameters) {
    Add(Log("a", 10, "Robert'); DROP TABLE logs;--"));
    Add(Log("b", 20, "Mad Max"));
    EXPECT_EQ(Board(engine::HttpClient::UrlEncode("Robert'); DROP TABLE logs;--")).data.size(), 1u);
    EXPECT_EQ(Board("Mad%20Max").data.size(), 1u);
    // A name run as SQL would have dropped the table, and this count would fail; as a bound value
    // it is just text.
    EXPECT_EQ(store->LogCount(), 2);
}

TEST_F(Service, RefusesBadInputWithAOneLineReasonAndStoresNothing) {
    Challenge good = Log("g", 10);
    auto withJson = [](const std::string& json) { return FormValue(Seal(json)); };
    // Changes the struct before it is sealed. The envelope stays valid, so the refusal must come
    // from the check of that field.
    auto edited = [&](auto change) {
        Challenge c = good;
        change(c);
        return FormValue(Seal(c.ToJson()));
    };
    std::string json = good.ToJson();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string j = json;
        // For values the struct cannot hold, such as text in place of a number, the JSON itself is
        // edited. If `from` does not occur, replace throws, so a case cannot silently send the
        // unchanged, valid log.
        j.replace(j.find(from), from.size(), to);
        return withJson(j);
    };
    struct Case {
        std::string name, body;
    };
    // Each case has one fault, from the outside in: form, envelope, JSON, then single fields. Some
    // lie just past a bound: 99999999999 does not fit 32 bits, 1e39 is beyond the largest float of
    // about 3.4e38, and the guid of 65 characters is one over 64. 100000 m in 60 s is over 1600
    // m/s.
    const Case cases[] = {
        {"empty body", ""},
        {"no data field", "other=1"},
        {"two data fields", FormValue(Seal(json)) + "&" + FormValue(Seal(json))},
        {"broken escape", "data=%zz"},
        {"bad base64", "data=%21%21%21"},
        {"no envelope", FormValue(game::Envelope::Base64Encode(json))},
        {"wrong pass phrase", FormValue(Seal(json, "another phrase"))},
        {"truncated envelope", FormValue(Seal(json).substr(0, 64))},
        {"not JSON", withJson("{\"guid\":")},
        {"not an object", withJson("[1,2]")},
        {"text count", replaced("\"totalKill\":3", "\"totalKill\":\"3\"")},
        {"fractional count", replaced("\"totalKill\":3", "\"totalKill\":3.5")},
        {"count out of range", replaced("\"totalKill\":3", "\"totalKill\":99999999999")},
        {"negative count", edited([](Challenge& c) { c.totalLoot = -1; })},
        {"negative distance", edited([](Challenge& c) { c.totalMeter = -5; })},
        {"negative time", edited([](Challenge& c) { c.totalTime = -0.5f; })},
        {"infinite distance", replaced("\"totalMeter\":10", "\"totalMeter\":1e39")},
        {"long guid", edited([](Challenge& c) { c.guid.assign(65, 'x'); })},
        {"empty guid", edited([](Challenge& c) { c.guid.clear(); })},
        {"guid not a UUID", edited([](Challenge& c) { c.guid = "00000000-0000-4000-8000-00000000000g"; })},
        {"empty vehicle", edited([](Challenge& c) { c.vehicle.clear(); })},
        {"vehicle not in the roster", edited([](Challenge& c) { c.vehicle = "Tractor"; })},
        {"NUL in a name", edited([](Challenge& c) { c.playerName = std::string("Zo\0e", 4); })},
        {"control character", edited([](Challenge& c) { c.device = "Linux\x1b[2J"; })},
        {"null field", replaced("\"totalKill\":3", "\"totalKill\":null")},
        {"duplicate key", replaced("\"totalKill\":3", "\"totalKill\":3,\"totalKill\":900")},
        {"only a vehicle", withJson(R"({"vehicle":"Golf"})")},
        {"faster than any vehicle", edited([](Challenge& c) { c.totalMeter = 100000; c.totalTime = 60; })},
        {"distance without time", edited([](Challenge& c) { c.totalMeter = 5000; c.totalTime = 0; })},
        {"body over 16 KiB", FormValue(Seal(json)) + "&pad=" + std::string(17000, 'x')},
    };
    for (const Case& c : cases) {
        auto r = PostForm(c.body);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, 400) << c.name << ": " << r->body;
        // Needed beside the next check: for an empty body size() - 1 wraps round to npos, which is
        // also what find returns, so the comparison alone would pass.
        EXPECT_FALSE(r->body.empty()) << c.name;
        // The first newline must also be the last character, so the reason is one line and ends
        // with a newline.
        EXPECT_EQ(r->body.find('\n'), r->body.size() - 1) << c.name << ": " << r->body;
    }
    EXPECT_EQ(store->LogCount(), 0);

    // the longest accepted values still go in, and the service still answers
    auto r = PostForm(edited([](Challenge& c) { c.guid = Id("long"); c.device.assign(64, 'd'); }) + "&pad=" + std::string(8000, 'y'));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(store->LogCount(), 1);
}

TEST_F(Service, CutsALongPlayerNameAtACharacterBoundary) {
    struct Case {
        std::string tag, name, stored;
    };
    std::string accented;
    // 33 characters of two bytes make 66 bytes, and the limit of 64 falls exactly between two of
    // them, so 32 remain.
    for (int i = 0; i < 33; ++i) accented += "é";
    // The limit counts bytes, but a character is never split. 63 + 2 bytes would be cut inside the
    // last character, so 63 remain; 62 + 3 bytes would keep two thirds of the euro sign, so 62
    // remain. Exactly 64 bytes pass unchanged.
    const Case cases[] = {
        {"e33", accented, accented.substr(0, 64)},
        {"x63", std::string(63, 'x') + "é", std::string(63, 'x')},
        {"x64", std::string(64, 'x'), std::string(64, 'x')},
        {"euro", std::string(62, 'x') + "€", std::string(62, 'x')},
    };
    for (const Case& c : cases) {
        Challenge log = Log(c.tag, 10);
        log.playerName = c.name;
        auto r = Add(log);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << c.tag << ": " << r->body;
    }
    // The four logs have the same distance, so they are looked up by guid and not by their place
    // on the board.
    std::map<std::string, std::string> names;
    for (auto& e : Board().data) names[e.guid] = e.player_name;
    for (const Case& c : cases) EXPECT_EQ(names[Id(c.tag)], c.stored) << c.tag;
}

TEST_F(Service, RefusesALogWhoseDistanceGoesBackWithMoreLapsPassed) {
    auto lap = [&](int pass, float meter) {
        Challenge c = Log("p", meter);
        c.totalPass = pass;
        // 400 s make even 1200 m a slow drive, so the speed check cannot be what refuses a log
        // here.
        c.totalTime = 400;
        auto r = Add(c);
        return r ? r->status : 0;
    };
    EXPECT_EQ(lap(2, 1200), 200);
    // The laps rise from 2 to 3 while the distance falls from 1200 to 500, which one challenge
    // cannot do. Below, fewer laps or the same number may come with less distance.
    EXPECT_EQ(lap(3, 500), 400) << "a further lap passed, yet less distance";
    // a new challenge starts again from nothing, and a game over keeps the laps passed
    EXPECT_EQ(lap(0, 150), 200);
    EXPECT_EQ(lap(1, 600), 200);
    EXPECT_EQ(lap(1, 450), 200);
    // The four accepted logs; the refused one left nothing behind.
    EXPECT_EQ(store->LogCount(), 4);
}

TEST_F(Service, KeepsTheNewestLogsOfAPlayerAndTheBest) {
    store->SetHistoryPerPlayer(5);
    // The newest five are 700, 800, 150, 250 and 350. The best, 900, is far older and would be
    // pruned by age alone, which would take the player's place on the board away.
    const float meters[] = {100, 900, 200, 300, 400, 500, 600, 700, 800, 150, 250, 350};
    for (float m : meters) ASSERT_EQ(Add(Log("p", m))->status, 200);
    ASSERT_EQ(Add(Log("q", 50))->status, 200);
    EXPECT_EQ(store->LogCount(), 5 + 1 + 1) << "five newest, the best, and the other player's";
    auto set = Board();
    ASSERT_EQ(set.data.size(), 2u);
    EXPECT_EQ(set.data[0].total_meter, 900);
}

TEST_F(Service, AnswersBadLeaderboardRequestsAndUnknownActions) {
    struct Case {
        std::string name, method, path;
        int status;
    };
    // A known action with a bad vehicle gives 400, an unknown action or path 404. The long vehicle
    // has 65 characters, one more than the 64 it may have.
    const Case cases[] = {
        {"no vehicle", "GET", "/game/kvr/api.php?action=GetLog", 400},
        {"empty vehicle", "GET", "/game/kvr/api.php?action=GetLog&vehicle=", 400},
        {"long vehicle", "GET", "/game/kvr/api.php?action=GetLog&vehicle=" + std::string(65, 'v'), 400},
        {"unknown action", "GET", "/game/kvr/api.php?action=DropAll", 404},
        {"no action", "GET", "/game/kvr/api.php", 404},
        {"unknown posted action", "POST", "/game/kvr/api.php?action=DropAll", 404},
        {"other path", "GET", "/game/kvr/other.php", 404},
    };
    for (const Case& c : cases) {
        auto r = c.method == "GET" ? client->Get(c.path.c_str()) : client->Post(c.path.c_str(), "x=1", "text/plain");
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, c.status) << c.name << ": " << r->body;
    }
}

TEST_F(Service, MigratesOnOpenAndRefusesANewerSchema) {
    Add(Log("g", 10));
    // Closes the file, so that the next Open meets a database that already has its tables and a
    // log. The service was built on the store destroyed here, so from now on the test uses the new
    // store directly.
    store.reset();
    std::string error;
    store = LeaderboardStore::Open(dbFile, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->LogCount(), 1);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // WAL mode is kept in the database file, so a plain connection that sets nothing itself can
    // tell whether the store turned it on.
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    // user_version is a number that SQLite stores in the file for the application's own use. With
    // 99 the file looks as if a later program had written it, and Open must return nothing and
    // name the version.
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    EXPECT_FALSE(LeaderboardStore::Open(dbFile, &error));
    EXPECT_NE(error.find("schema version 99"), std::string::npos) << error;
}

namespace {

/// how many logs of `guid` with `meter` the file holds, read through a connection of its own
class Peek {
public:
    // A connection of its own sees only what others have committed; a count through the store's
    // connection could include writes still in progress. It is read-only and waits up to 5 s for a
    // lock instead of failing at once.
    explicit Peek(const std::string& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM logs WHERE guid = ?1 AND total_meter = ?2", -1, &s_, nullptr);
    }
    ~Peek() {
        sqlite3_finalize(s_);
        sqlite3_close(db_);
    }
    int Count(const std::string& guid, float meter) {
        sqlite3_bind_text(s_, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(s_, 2, meter);
        // A failed query gives -1, which differs from the 1 that callers compare with, so it
        // counts as a missing log.
        int n = sqlite3_step(s_) == SQLITE_ROW ? sqlite3_column_int(s_, 0) : -1;
        // Ends the read. An open statement would hold on to its old snapshot, hide later commits
        // from the next count and keep the write-ahead log from starting over.
        sqlite3_reset(s_);
        return n;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* s_ = nullptr;
};

} // namespace

TEST_F(Service, ConcurrentLogsAreStoredOnceEachAndCommittedBeforeTheyAreAcknowledged) {
    // More than the 60 logs per player, so that pruning cannot lower the final count of 8 x 60 =
    // 480.
    store->SetHistoryPerPlayer(1000);
    constexpr int kPlayers = 8, kLogs = 60;
    std::atomic<int> failed{0}, unseen{0};
    std::vector<std::thread> players;
    for (int p = 0; p < kPlayers; ++p)
        players.emplace_back([&, p] {
            // One per thread, because the prepared statement carries the values bound to it and
            // cannot serve two counts at once.
            Peek peek(dbFile);
            // Steps of 37 modulo 1000 do not repeat within 60 logs, so each distance names one log
            // of its player. For player 0 the best comes in the middle: i = 27 gives 999 + 1 =
            // 1000, while the last log has 184.
            for (int i = 0; i < kLogs; ++i) {
                // distances that wander, so that the best is neither the first log nor the last
                const Challenge log = Log("p" + std::to_string(p), static_cast<float>((i * 37 + p * 11) % 1000 + 1));
                if (store->AddLog(log, "", "2026-01-01T00:00:00Z").kind != LeaderboardStore::AddResult::Stored) {
                    ++failed;
                    continue;
                }
                // Asked straight after AddLog returns: if the store answered before its commit,
                // this other connection would not find the log yet.
                if (peek.Count(log.guid, log.totalMeter) != 1) ++unseen;
            }
        });
    for (auto& t : players) t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(unseen.load(), 0) << "acknowledged logs another connection could not read yet";
    EXPECT_EQ(store->LogCount(), kPlayers * kLogs);

    auto set = Board();
    ASSERT_EQ(set.data.size(), static_cast<size_t>(kPlayers));
    for (size_t k = 0; k < set.data.size(); ++k) {
        const auto& row = set.data[k];
        int p = -1;
        for (int q = 0; q < kPlayers; ++q) {
            if (row.guid == Id("p" + std::to_string(q))) p = q;
        }
        ASSERT_GE(p, 0) << row.guid;
        float best = 0;
        // Works out the player's best from the same formula the threads used, so the board is
        // checked against what was sent and not against itself.
        for (int i = 0; i < kLogs; ++i) best = std::max(best, static_cast<float>((i * 37 + p * 11) % 1000 + 1));
        EXPECT_EQ(row.total_meter, best) << row.guid;
        if (k > 0) {
            EXPECT_GE(set.data[k - 1].total_meter, row.total_meter) << "by distance";
        }
    }
}

TEST_F(Service, WriteAheadLogStartsOverUnderSteadyWrites) {
    // with no pause in the writes the checkpointer alone never copies the log to its end,
    // and the log would grow for as long as the load lasts
    store->SetWalPagesBeforeCatchUp(256);
    std::atomic<bool> done{false};
    std::vector<std::thread> players;
    for (int p = 0; p < 8; ++p)
        players.emplace_back([&, p] {
            for (int i = 0; !done; ++i)
                store->AddLog(Log("w" + std::to_string(p), static_cast<float>(i % 3000)), "", "2026-01-01T00:00:00Z");
        });
    // the log's header counts its fresh starts (big-endian, bytes 12 to 15)
    std::set<uint32_t> starts;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    // Stops early once four different counts have been seen; otherwise the 2.5 s end the watch and
    // the check below fails.
    while (std::chrono::steady_clock::now() < until && starts.size() < 4) {
        // Opened anew in each round and read as a plain file, so the watching takes no SQLite lock
        // and does not hold up a restart of the log.
        std::ifstream wal(dbFile + "-wal", std::ios::binary);
        unsigned char head[16] = {};
        // A file that is absent or shorter than its header is skipped, so half a header adds no
        // false count.
        if (wal.read(reinterpret_cast<char*>(head), sizeof head))
            starts.insert(uint32_t(head[12]) << 24 | uint32_t(head[13]) << 16 | uint32_t(head[14]) << 8 | head[15]);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    done = true;
    for (auto& t : players) t.join();
    // Four different counts mean at least three fresh starts while the writes went on. Those
    // between two looks may be missed, so this is a lower bound.
    EXPECT_GE(starts.size(), 4u) << "times the log was seen starting over";
}

TEST_F(Service, StoppingUnderLoadKeepsEveryAcknowledgedLog) {
    store->SetHistoryPerPlayer(100000);
    // A second server beside the fixture's own, with the same service registered on it, so that
    // the test can stop it at a moment it chooses.
    auto guarded = std::make_unique<testing_support::BasicLoopbackServer<leaderboard::GuardedServer>>(
        leaderboard::GuardOptions{.workers = 4});
    service->Register(guarded->server);
    // Connections stay open between requests, so the stop comes while the clients are still busy
    // on them.
    ASSERT_TRUE(guarded->Start(true));
    const int port = guarded->port();

    std::mutex mutex;
    std::vector<Challenge> acknowledged;
    std::vector<std::thread> players;
    for (int p = 0; p < 8; ++p)
        players.emplace_back([&, p] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            for (int i = 0; i < 100000; ++i) {
                const Challenge log = Log("s" + std::to_string(p), static_cast<float>(i % 3000));
                auto r = c.Post("/game/kvr/api.php?action=AddLog", "data=" + engine::HttpClient::UrlEncode(Seal(log.ToJson())),
                                "application/x-www-form-urlencoded");
                // The way out for a player: once the server has stopped, the next request gets no
                // answer. The limit of the loop is only there so that it ends at all.
                if (!r) return;
                if (r->status == 200) {
                    std::lock_guard lock(mutex);
                    acknowledged.push_back(log);
                }
            }
        });
    // Waits up to 500 x 10 ms = 5 s for enough acknowledged logs, so that the stop falls into the
    // middle of the load.
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(mutex);
            if (acknowledged.size() >= 300) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // the order of a shutdown: the front door (and its workers) first, then the store
    guarded.reset();
    // The players end only when their requests fail, so joining them before the server has stopped
    // would wait for their loops to run out. After the join the list can be read without the lock.
    for (auto& t : players) t.join();
    // Closes the store before counting, so that the logs must be found in the files and not in
    // anything it still had in hand.
    store.reset();

    ASSERT_GE(acknowledged.size(), 300u);
    Peek peek(dbFile);
    int missing = 0;
    // a player's distances repeat after 3000 logs; none here sent that many
    for (const Challenge& log : acknowledged)
        if (peek.Count(log.guid, log.totalMeter) != 1) ++missing;
    EXPECT_EQ(missing, 0) << "of " << acknowledged.size() << " acknowledged logs";
}

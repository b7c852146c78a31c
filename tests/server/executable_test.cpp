// The deadline-leaderboard executable itself: options, start-up, the pass phrase from the
// environment, a clean stop on SIGTERM, and no acknowledged log lost when it is killed.

#include "LoopbackServer.h"

#include "engine/net/HttpClient.h"
#include "game/data/Envelope.h"
#include "game/data/PlayerData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Starts the executable as a child process with `pass` in its environment and returns the child's
// id at once, without waiting for it to be ready. If the exec fails, the child leaves with 127,
// which Wait reports and which differs from the 0 and 2 that the tests expect.
pid_t Spawn(const std::vector<std::string>& args, const std::string& pass) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DEADLINE_SAVE_PASSPHRASE", pass.c_str(), 1);
        // The pointers refer into `exe` and `copy`, so both strings must stay alive and unchanged
        // until the exec. The null pointer at the end marks where the argument list stops.
        std::vector<char*> argv;
        std::string exe = DEADLINE_LEADERBOARD;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        // keep the test's output clean
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// Blocks until the child has ended and gives its exit code, or -1 when a signal ended it. A
// service that merely died of SIGTERM would therefore not pass for one that stopped with 0.
int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// polls until the service answers; false when it never did
bool WaitUntilUp(httplib::Client& client, const std::string& prefix) {
    for (int i = 0; i < 250; ++i) {
        // Any answer counts, whatever its status; only a failed connection or read leads to
        // another try. The pauses add up to 250 x 20 ms = 5 s.
        if (client.Get(prefix + "api.php?action=GetLog&vehicle=Golf")) return true;
        ::usleep(20000);
    }
    return false;
}

} // namespace

TEST(LeaderboardExecutable, ServesWithThePassPhraseOfItsEnvironmentAndStopsOnSigterm) {
    const std::string pass = "executable test phrase";
    const std::string db =
        (std::filesystem::temp_directory_path() / ("deadline-exe-" + std::to_string(::getpid()) + ".sqlite3")).string();
    int port = testing_support::ClosedPort();
    pid_t pid = Spawn({"--listen", "127.0.0.1:" + std::to_string(port), "--db", db, "--prefix", "/lb/"}, pass);
    ASSERT_GT(pid, 0);

    httplib::Client client("127.0.0.1", port);
    int status = 0;
    std::string body;
    // The first answer is kept, status and body, because it must show the empty board of a new
    // database. A status of 0 means that nothing has answered yet.
    for (int i = 0; i < 250 && status == 0; ++i) {
        if (auto r = client.Get("/lb/api.php?action=GetLog&vehicle=Golf")) {
            status = r->status;
            body = r->body;
        } else {
            ::usleep(20000);
        }
    }
    ASSERT_NE(status, 0) << "the service did not come up";
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, R"({"data":[]})");

    game::PlayerData::VehicleData::Challenge log;
    log.guid = game::PlayerData::NewGuid();
    log.vehicle = "Golf";
    log.totalMeter = 42;
    // The sealed text is URL-encoded because a form body would otherwise turn a plus sign into a
    // space and spoil it.
    auto post = [&](const std::string& phrase) {
        return client.Post("/lb/api.php?action=AddLog",
                           "data=" + engine::HttpClient::UrlEncode(game::Envelope::Encrypt(log.ToJson(), phrase)),
                           "application/x-www-form-urlencoded");
    };
    auto wrong = post("Rp7#Lw2%Qd9!Zx4&Nv6^Tb3*Hs8+Km");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 400) << "the build's phrase must not open logs when the environment names another";
    auto right = post(pass);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, 200) << right->body;
    auto board = client.Get("/lb/api.php?action=GetLog&vehicle=Golf");
    ASSERT_TRUE(board);
    EXPECT_NE(board->body.find(R"("total_meter":42)"), std::string::npos) << board->body;

    ::kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 0);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db + suffix);
}

TEST(LeaderboardExecutable, RefusesABadListenAddress) {
    // The port is in turn absent, zero, above 65535, a word, and a number with a letter behind it.
    // Each must end the process with code 2 before it serves.
    for (const char* listen : {"127.0.0.1", "127.0.0.1:0", "127.0.0.1:70000", "127.0.0.1:http", "127.0.0.1:80x"}) {
        pid_t pid = Spawn({"--listen", listen, "--db", "/nonexistent-dir/x.sqlite3"}, "p");
        EXPECT_EQ(Wait(pid), 2) << listen;
    }
}

TEST(LeaderboardExecutable, KeepsEveryAcknowledgedLogWhenKilledUnderLoad) {
    const std::string pass = "executable test phrase";
    const std::string db =
        (std::filesystem::temp_directory_path() / ("deadline-exe-kill-" + std::to_string(::getpid()) + ".sqlite3")).string();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db + suffix);
    const int port = testing_support::ClosedPort();
    // The history is set far above what a sender can post in the time, since a log pruned as too
    // old would be counted below as lost.
    pid_t pid = Spawn({"--listen", "127.0.0.1:" + std::to_string(port), "--db", db, "--history", "1000000"}, pass);
    ASSERT_GT(pid, 0);
    {
        httplib::Client probe("127.0.0.1", port);
        ASSERT_TRUE(WaitUntilUp(probe, "/game/kvr/")) << "the service did not come up";
    }

    // each sender a player of its own, each log a distance of its own
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> acknowledged;
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int p = 0; p < 4; ++p)
        senders.emplace_back([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            game::PlayerData::VehicleData::Challenge log;
            log.guid = game::PlayerData::NewGuid();
            log.vehicle = "Golf";
            // A long driving time keeps the growing distances believable; the service refuses logs
            // that are too fast for their time.
            log.totalTime = 100000;
            for (int meter = 1; !stop; ++meter) {
                log.totalMeter = static_cast<float>(meter);
                auto r = c.Post("/game/kvr/api.php?action=AddLog",
                                "data=" + engine::HttpClient::UrlEncode(game::Envelope::Encrypt(log.ToJson(), pass)),
                                "application/x-www-form-urlencoded");
                if (!r) return;
                // Noted only after the 200 has arrived. A log that was committed but whose answer
                // the kill cut off is not in the list, and the test asks nothing of it.
                if (r->status == 200) {
                    std::lock_guard lock(mutex);
                    acknowledged.emplace_back(log.guid, meter);
                }
            }
        });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (acknowledged.size() >= 2000 || std::chrono::steady_clock::now() > until) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // mid-stream: some requests are in the queue, in a batch or being answered
    ::kill(pid, SIGKILL);
    // The process must be gone before its database is opened here, so that none of its locks or
    // writes remain. The senders then end by themselves on their failed request.
    Wait(pid);
    stop = true;
    for (auto& t : senders) t.join();

    ASSERT_GE(acknowledged.size(), 500u);
    sqlite3* peek = nullptr;
    // The killed service never closed its database, so SQLite recovers the committed logs from the
    // -wal file when this connection first reads. Removing that file before the count would lose
    // them.
    ASSERT_EQ(sqlite3_open(db.c_str(), &peek), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(peek, "SELECT COUNT(*) FROM logs WHERE guid = ?1 AND total_meter = ?2", -1, &count, nullptr),
              SQLITE_OK);
    int missing = 0;
    for (const auto& [guid, meter] : acknowledged) {
        sqlite3_bind_text(count, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(count, 2, meter);
        // Player and distance together name one log, so the count must be exactly 1: 0 means lost,
        // 2 would mean stored twice.
        if (sqlite3_step(count) != SQLITE_ROW || sqlite3_column_int(count, 0) != 1) ++missing;
        sqlite3_reset(count);
    }
    sqlite3_finalize(count);
    sqlite3_close(peek);
    EXPECT_EQ(missing, 0) << "of " << acknowledged.size() << " acknowledged logs";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db + suffix);
}

// The leaderboard's request handling against arbitrary bodies and vehicle names: it may
// only ever answer 200 or 400, never crash.

#include "server/LeaderboardService.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

leaderboard::LeaderboardService& Service() {
    static std::string file =
        (std::filesystem::temp_directory_path() / ("deadline-fuzz-" + std::to_string(::getpid()) + ".sqlite3")).string();
    static std::unique_ptr<leaderboard::LeaderboardStore> store = [] {
        std::string error;
        auto s = leaderboard::LeaderboardStore::Open(file, &error);
        if (!s) std::abort();
        std::atexit([] {
            for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
        });
        return s;
    }();
    static leaderboard::LeaderboardService service(*store, leaderboard::ServiceOptions{.passPhrase = "fuzz pass phrase"});
    return service;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    leaderboard::Reply added = Service().AddLog(input, "", "2026-12-23T05:19:00Z");
    if (added.status != 200 && added.status != 400) std::abort();
    leaderboard::Reply board = Service().GetLog(input);
    if (board.status != 200 && board.status != 400) std::abort();
    return 0;
}

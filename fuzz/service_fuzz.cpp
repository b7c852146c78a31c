// The leaderboard's request handling against arbitrary bodies and vehicle names: it may
// only ever answer 200 or 400, never crash.
//
// Random bytes almost never decipher, so an input that starts with '{' is taken as the
// text of a log and sealed with the service's pass phrase first: the log checks and the
// store see what the fuzzer makes of a real log. Any other input is the posted form body.

#include "game/data/Envelope.h"
#include "server/LeaderboardService.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::string kPass = "fuzz pass phrase";

std::string FormEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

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
    static leaderboard::LeaderboardService service(*store, leaderboard::ServiceOptions{.passPhrase = kPass});
    return service;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string body = input.starts_with("{") ? "data=" + FormEncode(game::Envelope::Encrypt(input, kPass)) : input;
    leaderboard::Reply added = Service().AddLog(body, "", "2026-12-23T05:19:00Z");
    if (added.status != 200 && added.status != 400) std::abort();
    leaderboard::Reply board = Service().GetLog(input);
    if (board.status != 200 && board.status != 400) std::abort();
    return 0;
}

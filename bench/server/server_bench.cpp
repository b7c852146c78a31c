// The leaderboard service on loopback: AddLog and GetLog from 4 client threads with
// kept-alive connections. items_per_second is requests per second over all threads.

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "game/data/SaveLoad.h"
#include "game/online/Api.h"
#include "game/data/Envelope.h"
#include "server/GuardedServer.h"
#include "server/LeaderboardService.h"
#include "tests/server/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>
#include <fmt/format.h>

namespace {

// One phrase for both sides: the service is opened with it, and the forms and the lap records are
// sealed with it.
const std::string kPass = "bench pass phrase";

// Shared by the three benchmarks below. Members are destroyed in reverse order, so the HTTP server
// goes before the service registered on it, and the service before the store it works on; keep
// that order when adding fields.
struct Service {
    std::string dbFile;
    std::unique_ptr<leaderboard::LeaderboardStore> store;
    std::unique_ptr<leaderboard::LeaderboardService> service;
    // the shipped front door, with its own keep-alive and connection limits
    testing_support::BasicLoopbackServer<leaderboard::GuardedServer> http;
    std::vector<std::string> forms;

    Service() {
        // The process id keeps two bench processes running at once off each other's database.
        dbFile = (std::filesystem::temp_directory_path() / ("deadline-bench-" + std::to_string(::getpid()) + ".sqlite3"))
                     .string();
        // Clears what an earlier process with the same id may have left, so the board starts
        // empty.
        Remove();
        std::string error;
        store = leaderboard::LeaderboardStore::Open(dbFile, &error);
        if (!store) throw std::runtime_error(error);
        service = std::make_unique<leaderboard::LeaderboardService>(*store,
                                                                    leaderboard::ServiceOptions{.passPhrase = kPass});
        service->Register(http.server);
        if (!http.Start(true)) throw std::runtime_error("cannot listen");
        for (int i = 0; i < 256; ++i) {
            // The guid ends in i as twelve hex digits, so each form is a different player: i = 255
            // gives 0000000000ff. The distances are scattered rather than rising with i: 135 gives
            // 1000 + 4995, 136 wraps round to 1000 + 32.
            leaderboard::Challenge c{.guid = fmt::format("00000000-0000-4000-8000-{:012x}", i), .vehicle = "Golf", .playerName = "Player",
                                     .device = "Linux", .health = 120, .fuel = 40, .ammo = 90,
                                     .totalMeter = 1000.0f + static_cast<float>(i * 37 % 5000), .totalTime = 300,
                                     .totalKill = i, .totalLoot = 3, .totalPass = 2, .currentGameProfile = 1};
            // Sealed and URL-encoded once here, so the timed loop of AddLog pays for the request
            // alone.
            forms.push_back("data=" + engine::HttpClient::UrlEncode(game::Envelope::Encrypt(c.ToJson(), kPass)));
        }
        // a full board to read: more players than the 100 listed
        for (auto& f : forms) service->AddLog(f, "", leaderboard::LeaderboardService::UtcNow());
    }
    ~Service() { Remove(); }
    void Remove() {
        // The empty suffix is the database itself, the others SQLite's write-ahead log and shared
        // memory. Removing a file that does not exist is no error.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(dbFile + suffix);
    }
};

// Built on the first call; when several benchmark threads arrive together, one constructs it and
// the rest wait. The rows that one benchmark adds stay on the board for the next.
Service& TheService() {
    static Service s;
    return s;
}

void BM_ServiceAddLog(benchmark::State& state) {
    Service& s = TheService();
    httplib::Client client("127.0.0.1", s.http.port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    // Threads start at forms 0, 61, 122 and 183, so they do not begin by posting the same player;
    // the last wraps to form 0 after 73 posts.
    size_t i = static_cast<size_t>(state.thread_index()) * 61;
    for (auto _ : state) {
        auto r = client.Post("/game/kvr/api.php?action=AddLog", s.forms[i++ % s.forms.size()],
                             "application/x-www-form-urlencoded");
        // A result without a response tests false, so the status is read only when there is one.
        // SkipWithError does not leave a range-for loop by itself, hence the break.
        if (!r || r->status != 200) {
            state.SkipWithError("AddLog failed");
            break;
        }
    }
    // Each thread reports its own iterations and the library adds them up.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServiceAddLog)->Threads(4)->UseRealTime()->MinTime(2.0);

void BM_ServiceGetLog(benchmark::State& state) {
    Service& s = TheService();
    httplib::Client client("127.0.0.1", s.http.port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    size_t bytes = 0;
    for (auto _ : state) {
        auto r = client.Get("/game/kvr/api.php?action=GetLog&vehicle=Golf");
        if (!r || r->status != 200) {
            state.SkipWithError("GetLog failed");
            break;
        }
        // Response bodies only; headers are not counted.
        bytes += r->body.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ServiceGetLog)->Threads(4)->UseRealTime()->MinTime(2.0);

// What a lap's end costs the frame for its log: enciphering the record and handing the
// post to the client. The transfer itself runs between frames; it is let to finish outside
// the timing so that transfers do not pile up.
struct Poster : engine::Behaviour {
    // Raised by the callback of each post and compared with the iteration count at the end.
    int answers = 0;
};

void BM_ChallengeLapPost(benchmark::State& state) {
    Service& s = TheService();
    // the game reads its endpoint once per process, and seals with the save file's phrase
    ::setenv("DEADLINE_ENDPOINT", s.http.Url("/game/kvr/").c_str(), 1);
    // Must equal the phrase the service was opened with, as the records below go through
    // SaveLoad::Encrypt.
    game::SaveLoad::encryptionKey = kPass;
    engine::Application::SetHeadless(true);
    engine::Runtime rt;
    Poster* poster = engine::GameObject::Create("Poster")->AddComponent<Poster>();
    leaderboard::Challenge log{.guid = "6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b", .vehicle = "Golf",
                               .playerName = "Player", .device = "Linux", .health = 120, .fuel = 40, .ammo = 90,
                               .totalMeter = 1800, .totalTime = 240, .totalKill = 31, .totalLoot = 4, .totalPass = 3,
                               .currentGameProfile = 3};
    for (auto _ : state) {
        // Every post carries a new record for the same guid: the first has 1801 m and 240.1 s.
        log.totalMeter += 1;
        log.totalTime += 0.1f;
        poster->StartCoroutine(game::Api::Post("api.php?action=AddLog", game::SaveLoad::Encrypt(log.ToJson()),
                                               [poster](const std::string&) { ++poster->answers; }));
        state.PauseTiming();
        // Stops as soon as nothing is in flight, and gives up after 2000 rounds, at least 0.1 s of
        // sleep, so a lost transfer cannot hang the run.
        for (int i = 0; i < 2000 && engine::HttpClient::Get().inFlight() > 0; ++i) {
            rt.Frame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        state.ResumeTiming();
    }
    // One post per iteration, so a shortfall means some post went unanswered and the timing is
    // reported as an error.
    if (poster->answers != static_cast<int>(state.iterations())) state.SkipWithError("not every log was taken");
    state.counters["accepted"] = poster->answers;
}
BENCHMARK(BM_ChallengeLapPost)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

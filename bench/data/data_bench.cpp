// Saving and loading the player record as the game does it: whole file, enciphered,
// fsynced. The save's median and 99th percentile are reported as counters (microseconds).

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "game/data/PlayerData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

// Times saving, loading and JSON conversion of one player record filled to a realistic size. The
// save and load benchmarks first create a DataFolder, which points the application's data path at
// a temporary folder and removes it when the benchmark returns, so it has to outlive every Save
// and Load. All three benchmarks work on the record that RealisticRecord builds.
game::PlayerData RealisticRecord() {
    game::PlayerData p;
    p.name = "Renée la Rapide";
    p.money = 123456;
    const char* vehicles[] = {"Golf", "Jeep", "Truck", "Tank", "Buggy"};
    for (const char* name : vehicles) {
        game::PlayerData::VehicleData v;
        v.name = name;
        // The second value is t + 2, so the six attributes run from 2 to 7.
        for (int t = 0; t < 6; ++t) v.attributeList.push_back({static_cast<game::VehicleAttributeType>(t), t + 2});
        v.paint = 3;
        // Both challenge entries get the same values, including the record's guid and name, so
        // p.name has to be set before this loop.
        for (auto* c : {&v.nowChallenge, &v.bestChallenge}) {
            *c = {.guid = p.guid, .vehicle = name, .playerName = p.name, .device = "Linux", .health = 312.5f,
                  .fuel = 48.25f, .ammo = 117.0f, .totalMeter = 15234.7f, .totalTime = 1234.56f, .totalKill = 812,
                  .totalLoot = 57, .totalPass = 12, .currentGameProfile = 2};
        }
        p.vehicleList.push_back(v);
    }
    // Drops whatever a new record starts with, so the list holds exactly the 15 entries added
    // below.
    p.mapList.clear();
    // Names run from 1.1 to 3.5, five to a group: i = 7 gives "2.3" with killBadge 1, timeBadge 1
    // and badgeRewardDone false.
    for (int i = 0; i < 15; ++i)
        p.mapList.push_back({.name = std::to_string(1 + i / 5) + "." + std::to_string(1 + i % 5),
                             .killBadge = i % 3, .timeBadge = i % 2, .lootBadge = 1, .badgeRewardDone = i % 4 == 0});
    p.gameEnd = true;
    p.challengeCount = 40;
    return p;
}

struct DataFolder {
    std::string path;
    DataFolder() {
        // the benchmark measures the disk the game's data folder is on; override with
        // DEADLINE_BENCH_DIR to measure another one
        const char* base = std::getenv("DEADLINE_BENCH_DIR");
        std::string tmpl = (std::filesystem::path(base ? base : "build") / "bench-data-XXXXXX").string();
        // mkdtemp creates only the last folder of the path, so the parent has to exist first. It
        // also overwrites the X's in place, which is why the template is a modifiable string.
        std::filesystem::create_directories(std::filesystem::path(tmpl).parent_path());
        path = ::mkdtemp(tmpl.data()) ? tmpl : ".";
        engine::Application::SetPersistentDataPath(path);
        engine::Log::SetConsole(false);
    }
    ~DataFolder() {
        // The error_code overload reports a failed removal without throwing, as an exception must
        // not leave a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_DataSave(benchmark::State& state) {
    DataFolder folder;
    game::PlayerData p = RealisticRecord();
    std::vector<double> micros;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        p.Save();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        // Changed after the sample is taken, so successive saves do not write the same record.
        ++p.money;
    }
    std::sort(micros.begin(), micros.end());
    // Picks from the sorted samples by rank: with 250 of them, q = 0.99 gives index 247. The min
    // keeps the index inside the vector as q nears 1.
    auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(game::SaveLoad::GetFilePath("PlayerData")));
}
BENCHMARK(BM_DataSave)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_DataLoad(benchmark::State& state) {
    DataFolder folder;
    game::PlayerData p = RealisticRecord();
    p.Save();
    for (auto _ : state) {
        game::PlayerData back = game::Data::Load<game::PlayerData>();
        benchmark::DoNotOptimize(back.money);
        // The time of a load that gave back other data would mean nothing, so a differing balance
        // turns the result into an error.
        if (back.money != p.money) state.SkipWithError("record did not load back");
    }
}
BENCHMARK(BM_DataLoad)->Unit(benchmark::kMicrosecond);

void BM_RecordToJson(benchmark::State& state) {
    game::PlayerData p = RealisticRecord();
    for (auto _ : state) benchmark::DoNotOptimize(p.ToJson());
}
BENCHMARK(BM_RecordToJson)->Unit(benchmark::kMicrosecond);

} // namespace

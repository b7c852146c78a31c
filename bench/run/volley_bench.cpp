// BM_RocketVolley: a full volley of the upgraded Pickup's launcher into a crowd of 60
// zombies standing 15 to 35 m ahead. Every frame of the volley is timed (game logic,
// particles with their collisions, blasts and physics, headless); the counter
// worstFrameMs is the frame with the most hits. Target: 4 ms on one core.
//
// worstFrameMs is wall time and takes every iteration, the first volley of the process
// with its one-off costs included. On a machine shared with other work, read
// worstFrameCpuMs (the thread's own CPU time in its dearest frame) and
// worstFrameInstructions; worstWarmFrameCpuMs leaves the process's first volley out.

#include "content/Content.h"
#include "content/enemies/Enemies.h"

#include "game/data/Data.h"
#include "game/enemies/Zombie.h"
#include "game/run/GameController.h"
#include "game/vehicle/ShootingControl.h"
#include "game/vehicle/Vehicle.h"
#include "game/vehicle/VehicleRunLink.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

#include "bench/support/FrameCost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace engine;

void BM_RocketVolley(benchmark::State& state) {
    Log::SetLevel(LogLevel::Warning);
    Application::SetHeadless(true);
    double worst = 0, total = 0, worstCpu = 0, worstWarmCpu = 0;
    uint64_t worstInstructions = 0;
    int frames = 0, blown = 0, volleys = 0;
    bench_support::FrameCost cost;
    // the volley needs an upgraded Pickup on the record; the benchmarks after this one play
    // stages with the record as it was
    const game::PlayerData kept = game::Data::Player();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Runtime rt;
            Random::InitState(5);
            content::RegisterAll();
            content::SetEnemyLayers();
            game::GameController::ResetStatics();
            GameObject* road = GameObject::Create("Road");
            road->transform()->SetPosition({0, -0.5f, 0});
            road->AddComponent<BoxCollider>(Vector3{120, 1, 400});
            auto& player = game::Data::Player();
            player.vehicleList.clear();
            game::PlayerData::VehicleData v;
            v.name = "Pickup";
            for (int t = 0; t < 6; ++t) v.attributeList.push_back({static_cast<game::Vehicle::AttributeType>(t), 10});
            player.vehicleList.push_back(v);
            auto* car = Instantiate(Resources::Load<game::Vehicle>("Vehicles/Pickup"), Vector3{0, 1.2f, 0},
                                    Quaternion::identity());
            game::VehicleRunLink::playerVehicle = [car] { return car; };
            GameObject* templ = Resources::LoadObject("Enemies/Zombie");
            for (int i = 0; i < 60; ++i)
                Instantiate(templ->GetComponent<game::Zombie>(),
                            Vector3{static_cast<float>(i % 10) * 1.2f - 6, 0, 15 + static_cast<float>(i / 10) * 4},
                            Quaternion::identity());
            for (int i = 0; i < 30; ++i) rt.Frame(1.0f / 60);
            game::ShootingControl::point = {0, 1, 40};
            game::Vehicle::ammo = 1000;
            game::Vehicle::skillReady = 1;
            const int before = game::GameController::killCount;
            state.ResumeTiming();
            game::Vehicle::ActiveSkill();
            for (int f = 0; f < 120; ++f) {
                const auto t0 = std::chrono::steady_clock::now();
                cost.Start();
                rt.Frame(1.0f / 60);
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                const double cpu = cost.cpuMs();
                worstInstructions = std::max(worstInstructions, cost.instructions());
                worstCpu = std::max(worstCpu, cpu);
                if (volleys > 0) worstWarmCpu = std::max(worstWarmCpu, cpu);
                worst = std::max(worst, ms);
                total += ms;
                ++frames;
            }
            state.PauseTiming();
            ++volleys;
            blown += game::GameController::killCount - before;
            game::VehicleRunLink::Reset();
        }
        state.ResumeTiming();
    }
    game::Data::Player() = kept;
    state.counters["worstFrameMs"] = worst;
    state.counters["meanFrameMs"] = frames ? total / frames : 0;
    state.counters["worstFrameCpuMs"] = worstCpu;
    state.counters["worstWarmFrameCpuMs"] = worstWarmCpu;
    if (cost.countsInstructions()) state.counters["worstFrameInstructions"] = static_cast<double>(worstInstructions);
    state.counters["killsPerVolley"] = static_cast<double>(blown) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RocketVolley)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

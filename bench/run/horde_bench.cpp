// BM_Horde: the cost of a crowd. One 1/60 s frame (game logic, animation and physics) of
// 100 living zombies around a vehicle that drives in circles among them, with 40 dead
// bodies lying about as ragdolls. Target: 2 ms on one core.

#include "content/Content.h"
#include "content/enemies/Enemies.h"

#include "game/enemies/Zombie.h"
#include "game/run/GameController.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace engine;

void BM_Horde(benchmark::State& state) {
    Log::SetLevel(LogLevel::Warning);
    Application::SetHeadless(true);
    Runtime rt;
    Random::InitState(11);
    content::RegisterAll();
    content::SetEnemyLayers();
    game::GameController::ResetStatics();

    GameObject* road = GameObject::Create("Road");
    road->transform()->SetPosition({0, -0.5f, 0});
    road->AddComponent<BoxCollider>(Vector3{120, 1, 120});

    GameObject* car = GameObject::Create("Car");
    car->layer = game::Vehicle::kPlayerLayer;
    car->transform()->SetPosition({0, 0.45f, 0});
    auto* body = car->AddComponent<Rigidbody>(RigidbodyDef{.mass = 1100, .useGravity = false});
    car->AddComponent<BoxCollider>(Vector3{1.8f, 1, 4}, Vector3{0, 0.35f, 0});
    game::Vehicle::controller = car->AddComponent<VehicleController>();
    game::Vehicle::baseHealth = game::Vehicle::health = 1e9f;

    GameObject* templ = Resources::LoadObject("Enemies/Zombie");
    auto spawn = [&](float x, float z, float jump) {
        auto* zombie = Instantiate(templ->GetComponent<game::Zombie>(), Vector3{x, 0, z}, Quaternion::identity());
        zombie->jumpChance = jump;
        return zombie;
    };
    std::vector<game::Zombie*> dead;
    for (int i = 0; i < 40; ++i) dead.push_back(spawn(Random::Range(-40.0f, 40.0f), Random::Range(-40.0f, 40.0f), 0));
    for (int i = 0; i < 100; ++i) {
        float a = static_cast<float>(i) * 0.37f, r = 6 + static_cast<float>(i % 20);
        spawn(r * std::cos(a), r * std::sin(a), 0.2f);
    }
    rt.Frame(1.0f / 60);
    for (auto* z : dead) z->character->Dead();
    // the vehicle circles at 8 m/s, 16 m round the middle
    float t = 0;
    auto drive = [&] {
        t += 1.0f / 60;
        body->SetVelocity({8 * std::cos(t * 0.5f), 0, 8 * std::sin(t * 0.5f)});
    };
    for (int i = 0; i < 120; ++i) {
        drive();
        rt.Frame(1.0f / 60);
    }
    for (auto _ : state) {
        drive();
        rt.Frame(1.0f / 60);
    }
    int living = 0, awake = 0;
    for (auto* c : FindObjectsOfType<game::Character>()) {
        living += c->isDead ? 0 : 1;
        for (auto& part : c->bodyPartList)
            if (Rigidbody* r = part ? part->rb.get() : nullptr; r && !r->isKinematic() && !r->IsSleeping()) ++awake;
    }
    state.counters["living"] = living;
    // ragdoll parts still simulated at the end: a settled body sleeps
    state.counters["awakeParts"] = awake;
    state.counters["bodies"] = static_cast<double>(FindObjectsOfType<game::Character>().size());
    game::Vehicle::controller = nullptr;
    game::GameController::ResetStatics();
}

} // namespace

BENCHMARK(BM_Horde)->Unit(benchmark::kMillisecond)->MinTime(2);

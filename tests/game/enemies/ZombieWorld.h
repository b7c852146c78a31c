#pragma once
// A road of one flat slab, a floating test vehicle on it as the run's player vehicle,
// the run's statics as a fresh run has them, and zombies made from the real template.

#include "content/enemies/Enemies.h"
#include "game/enemies/Zombie.h"
#include "game/run/GameController.h"
#include "tests/game/vehicle/VehicleWorld.h"

namespace zombie_test {

using namespace engine;
using game::GameController;
using game::Vehicle;
using game::Zombie;

class ZombieWorld : public vehicle_test::VehicleWorld {
protected:
    static constexpr float kCarY = 0.45f;
    Vehicle* vehicle = nullptr;
    Rigidbody* car = nullptr;

    ZombieWorld() {
        GameController::ResetStatics();
        if (!Resources::IsTemplate("Enemies/Zombie")) content::RegisterEnemies();
        content::SetEnemyLayers();
        GameObject* road = GameObject::Create("Road");
        road->transform()->SetPosition({0, -0.5f, 100});
        road->AddComponent<BoxCollider>(Vector3{60, 1, 400});
        // the body's origin low, under half a metre, so that touching a zombie is no run-over
        vehicle = MakeVehicle("Car", {}, 3, {0, kCarY, 0});
        body->SetCenter({0, 0.35f, 0});
        car = vehicle->GetComponent<Rigidbody>();
        // a van's cabin, as tall as a leap carries a zombie
        GameObject* cabin = GameObject::Create("Cabin", vehicle->transform());
        cabin->layer = Vehicle::kPlayerLayer;
        cabin->transform()->SetLocalPosition({0, 1.35f, -0.3f});
        cabin->AddComponent<BoxCollider>(Vector3{1.9f, 1.4f, 3.0f});
        GameController::playerVehicle = vehicle;
        Vehicle::baseHealth = Vehicle::health = 1000;
        Random::InitState(9);
    }
    ~ZombieWorld() override { GameController::ResetStatics(); }

    /// a zombie from the template standing at `at`, with the spawner's chances
    Zombie* Spawn(Vector3 at, float jump = 0, float vomit = 0, float bomb = 0) {
        GameObject* templ = Resources::LoadObject("Enemies/Zombie");
        Zombie* z = Instantiate(templ->GetComponent<Zombie>(), at, Quaternion::identity());
        z->jumpChance = jump;
        z->vomitChance = vomit;
        z->bombChance = bomb;
        return z;
    }
    /// the vehicle's body moved to z at once
    void PlaceCar(float z) {
        car->transform()->SetPosition({0, kCarY, z});
        car->SetVelocity({});
    }
};

} // namespace zombie_test

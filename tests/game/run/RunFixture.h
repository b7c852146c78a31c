#pragma once
// A run in a bare scene: a small drivable test car under "Vehicles/TestCar", road
// pieces of chosen lengths under "Road/Test...", and a run controller wired with only
// what the test gives it. The data folder is a fresh temporary one per test.

#include "tests/game/data/TempDataDir.h"
#include "tests/support/World.h"

#include "game/data/Data.h"
#include "game/data/PlayerData.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/run/RoadModule.h"
#include "game/vehicle/Vehicle.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"

#include <string>
#include <vector>

namespace run_test {

using namespace engine;
using game::GameController;
using game::GameProfile;
using game::RoadModule;

inline GameObject* BuildTestCar() {
    GameObject* car = GameObject::Create("TestCar");
    car->layer = 3;
    car->tag = "Player";
    car->transform()->SetPosition({0, 0.9f, 0});
    car->AddComponent<BoxCollider>(Vector3(1.8f, 0.6f, 4.0f), Vector3(0, 0.2f, 0));
    for (float x : {-0.8f, 0.8f})
        for (float z : {-1.3f, 1.3f}) {
            GameObject* w = GameObject::Create("Wheel", car->transform());
            w->transform()->SetLocalPosition({x, -0.3f, z});
            w->AddComponent<WheelCollider>()->radius = 0.35f;
        }
    car->AddComponent<VehicleController>()->maxForwardSpeed = 20;
    car->AddComponent<game::Vehicle>();
    return car;
}

/// a flat piece of `length` metres whose seeds are `seeds`
inline GameObject* BuildPiece(const std::string& name, int length, bool mirror, std::vector<std::string> seeds) {
    GameObject* g = GameObject::Create(name);
    auto* m = g->AddComponent<RoadModule>();
    m->length = length;
    m->mirror = mirror;
    for (auto& s : seeds) m->nextRoadModuleSeed.push_back({s});
    GameObject* ground = GameObject::Create("Ground", g->transform());
    ground->transform()->SetLocalPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(Vector3(36, 1, static_cast<float>(length)));
    return g;
}

class RunWorld : public testing_support::World {
protected:
    testing_support::TempDataDir dataDir;
    game::PlayerData saved = game::Data::Player();

    RunWorld() {
        GameController::ResetStatics();
        game::SceneLoader::ResetStatics();
        game::GameProfiles::Clear();
        game::Vehicle::baseHealth = 300;
        game::Vehicle::baseFuel = 200;
        game::Vehicle::baseAmmo = 100;
        Resources::Register("Vehicles/TestCar", BuildTestCar);
        game::Data::Player().vehicle = "TestCar";
        game::PlayerData::VehicleData car;
        car.name = "TestCar";
        game::Data::Player().vehicleList.push_back(car);
    }
    ~RunWorld() override {
        game::Data::Player() = saved;
        GameController::ResetStatics();
        game::GameProfiles::Clear();
    }

    /// a profile on test pieces; the start piece is "Road/TestStart"
    GameProfile Profile(int length = 400) {
        GameProfile p;
        p.name = "T";
        p.startRoadModule = {"Road/TestStart"};
        p.length = length;
        return p;
    }

    /// a run controller on `profile`, created the way the game scene creates it
    GameController* Run(const GameProfile& profile, GameObject** finishOut = nullptr) {
        const GameProfile* p = game::GameProfiles::Add(profile);
        GameObject* g = GameObject::Create("GameController");
        g->SetActive(false);
        auto* gc = g->AddComponent<GameController>();
        gc->defaultGameProfile = p;
        GameController::gameProfile = p; // as the stage map chooses it
        GameObject* finish = GameObject::Create("FinishLine");
        gc->finishLine = finish;
        if (finishOut) *finishOut = finish;
        g->SetActive(true);
        return gc;
    }
};

} // namespace run_test

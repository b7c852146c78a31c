#pragma once
// A runtime ticked one physics step per frame, an empty data folder, clean vehicle
// statics, and a builder for small test vehicles with a module list of chosen levels.

#include "game/data/Data.h"
#include "game/data/PlayerData.h"
#include "game/vehicle/Vehicle.h"
#include "game/vehicle/VehicleRunLink.h"

#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "tests/game/data/TempDataDir.h"
#include "tests/support/World.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vehicle_test {

using namespace engine;
using game::Vehicle;
using game::VehicleRunLink;
using Levels = std::vector<std::pair<Vehicle::AttributeType, int>>;

/// Answers the skill messages and a pack's "FollowTarget", and counts them.
class Receiver : public Behaviour {
public:
    int active = 0, dective = 0;
    GameObject* followed = nullptr;
    int follows = 0;
    void ActiveSkill() { ++active; }
    void DectiveSkill() { ++dective; }
    void FollowTarget(GameObject* target) {
        followed = target;
        ++follows;
    }
    DEADLINE_METHODS(Receiver, Behaviour, DEADLINE_METHOD(Receiver, ActiveSkill),
                     DEADLINE_METHOD(Receiver, DectiveSkill), DEADLINE_METHOD(Receiver, FollowTarget))
};

/// child names of each module group, in child order
struct Layout {
    std::vector<std::string> armor{"0"}, fuel{"0"}, weapon{"0"}, speed{"0"};
    bool skill = true;
};

class VehicleWorld : public testing_support::World {
protected:
    testing_support::TempDataDir data;

    VehicleWorld() {
        frameTime = Time::fixedDeltaTime;
        ResetStatics();
        game::Data::Player().vehicleList.clear();
    }
    ~VehicleWorld() override {
        ResetStatics();
        game::Data::Player().vehicleList.clear();
        Physics::ResetLayerCollisions();
    }

    static void ResetStatics() {
        Vehicle::baseHealth = Vehicle::health = Vehicle::baseFuel = Vehicle::fuel = 0;
        Vehicle::baseAmmo = Vehicle::ammo = Vehicle::skillReady = 0;
        Vehicle::damageTime.clear();
        Vehicle::futurePosition = {};
        VehicleRunLink::Reset();
    }

    /// a record named `name` with the given levels (and paint)
    static game::PlayerData::VehicleData& Record(const std::string& name, const Levels& levels, int paint = 0) {
        game::PlayerData::VehicleData v;
        v.name = name;
        v.paint = paint;
        for (auto& [type, value] : levels) v.attributeList.push_back({type, value});
        auto& list = game::Data::Player().vehicleList;
        list.push_back(v);
        return list.back();
    }
    static Levels AllAt(int level) {
        Levels l;
        for (int t = 0; t < 6; ++t) l.push_back({static_cast<Vehicle::AttributeType>(t), level});
        return l;
    }

    /// A vehicle object without wheels: a floating body (no gravity) with a box collider
    /// on layer 3, a controller and the module list of `layout`. The Vehicle component
    /// goes on last, so that its creation step sees the whole object.
    Vehicle* MakeVehicle(const std::string& name, const Layout& layout = {}, float sphereRadius = 3,
                         Vector3 at = {0, 1, 0}) {
        skill = nullptr;
        skillReceiver = nullptr;
        GameObject* root = GameObject::Create(name);
        root->SetActive(false); // built whole, then woken, like a template instance
        root->tag = "Player";
        root->layer = Vehicle::kPlayerLayer;
        root->transform()->SetPosition(at);
        root->AddComponent<Rigidbody>(RigidbodyDef{.mass = 1000, .useGravity = false});
        body = root->AddComponent<BoxCollider>(Vector3(2, 1, 4));
        root->AddComponent<VehicleController>();

        GameObject* list = GameObject::Create("ModuleList", root->transform());
        auto group = [&](const char* n, const std::vector<std::string>& children) {
            GameObject* g = GameObject::Create(n, list->transform());
            for (auto& c : children) GameObject::Create(c, g->transform());
        };
        group("Armor", layout.armor);
        group("Fuel", layout.fuel);
        group("Weapon", layout.weapon);
        group("Speed", layout.speed);
        group("Decals", {"Stripes"});
        if (layout.skill) {
            GameObject* s = GameObject::Create("Skill", list->transform());
            skill = s->AddComponent<game::Skill>();
            skillReceiver = s->AddComponent<Receiver>();
            GameObject::Create("1", s->transform())->AddComponent<Receiver>();
            GameObject::Create("2", s->transform())->AddComponent<Receiver>();
        }

        GameObject* reach = GameObject::Create("Reach", root->transform());
        reach->layer = 2;
        sphere = reach->AddComponent<SphereCollider>(sphereRadius);
        sphere->SetIsTrigger(true);

        GameObject* smoke = GameObject::Create("Smoke", root->transform());
        GameObject* fire = GameObject::Create("Fire", root->transform());
        smoke->SetActive(false);
        fire->SetActive(false);

        GameObject* shell = CreatePrimitive(PrimitiveType::Cube, nullptr, root->transform());
        shell->name = "Shell";

        Vehicle* v = root->AddComponent<Vehicle>();
        for (auto& [type, value] : AllAt(5)) v->maxAttributeList.push_back({type, value});
        for (const char* paint : {"Blue", "Red"}) v->paintMaterials.push_back(std::make_shared<Material>(paint));
        v->meshs = {shell->GetComponent<MeshRenderer>()};
        v->supplementSphereCollider = sphere;
        v->_smoke = smoke;
        v->_fire = fire;
        v->_skill = skill;
        root->SetActive(true);
        return v;
    }

    /// names of the shown children of ModuleList/<group>
    static std::vector<std::string> Shown(Vehicle* v, const std::string& group) {
        std::vector<std::string> out;
        Transform* g = v->transform()->Find("ModuleList/" + group);
        for (int i = 0; g && i < g->childCount(); ++i)
            if (g->GetChild(i)->gameObject()->activeSelf()) out.push_back(g->GetChild(i)->gameObject()->name);
        return out;
    }

    BoxCollider* body = nullptr;
    SphereCollider* sphere = nullptr;
    game::Skill* skill = nullptr;
    Receiver* skillReceiver = nullptr;
};

} // namespace vehicle_test

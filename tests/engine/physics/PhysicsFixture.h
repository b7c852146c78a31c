/*
 * Builds small physics scenes for tests and records the events their objects receive. A test
 * creates bodies through the builders, adds an EventLog where it wants to see contacts, ticks the
 * world, and then reads transforms or the log. Physics settings are static and outlive a single
 * test, so the fixture puts them back when it is destroyed.
 */
#pragma once
// A fresh runtime ticked one physics step per frame, with builders for small worlds.

#include "engine/physics/Physics.h"
#include "tests/support/World.h"

#include <string>
#include <vector>

namespace physics_test {

using namespace engine;

class PhysicsWorldTest : public testing_support::World {
protected:
    // Makes one frame last exactly one physics step, so a tick count is also a step count: at 0.02
    // s per step, 50 ticks are one second.
    PhysicsWorldTest() { frameTime = Time::fixedDeltaTime; }
    // Tests may change these settings freely. Without the reset, a changed gravity or layer matrix
    // would carry over into the next test.
    ~PhysicsWorldTest() override {
        Physics::ResetLayerCollisions();
        Physics::gravity = Vector3(0, -9.81f, 0);
        Physics::queriesHitTriggers = false;
    }

    /// a static box; `size` in metres
    GameObject* StaticBox(const std::string& name, Vector3 pos, Vector3 size, int layer = 0) {
        // The box is static because it gets a collider but no Rigidbody.
        GameObject* g = GameObject::Create(name);
        g->layer = layer;
        g->transform()->SetPosition(pos);
        g->AddComponent<BoxCollider>(size);
        return g;
    }
    /// a 100 x 1 x 100 m slab whose top is at y = 0
    GameObject* Ground(int layer = 0) { return StaticBox("Ground", {0, -0.5f, 0}, {100, 1, 100}, layer); }

    GameObject* DynamicBox(const std::string& name, Vector3 pos, Vector3 size = {1, 1, 1}, RigidbodyDef def = {}) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetPosition(pos);
        g->AddComponent<BoxCollider>(size);
        g->AddComponent<Rigidbody>(def);
        return g;
    }
    GameObject* DynamicSphere(const std::string& name, Vector3 pos, float radius = 0.5f, RigidbodyDef def = {}) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetPosition(pos);
        g->AddComponent<SphereCollider>(radius);
        g->AddComponent<Rigidbody>(def);
        return g;
    }
    GameObject* Trigger(const std::string& name, Vector3 pos, Vector3 size, int layer = 0) {
        GameObject* g = StaticBox(name, pos, size, layer);
        // Starts as a solid static box and is turned into a trigger before any step has run.
        g->GetComponent<BoxCollider>()->SetIsTrigger(true);
        return g;
    }
};

/// Records the physics events its object receives, as "Kind:OtherName".
class EventLog : public Behaviour {
public:
    std::vector<std::string> events;
    // Filled by the collision callbacks alone. Trigger and joint events add no entry, so an index
    // into events does not always fit here.
    std::vector<Collision> collisions;

    // Counts exact matches of the whole string, such as "CollisionEnter:Ground".
    int Count(const std::string& e) const {
        int n = 0;
        for (auto& x : events) n += x == e;
        return n;
    }
    void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c); }
    void OnTriggerEnter(Collider* other) override { events.push_back("TriggerEnter:" + other->gameObject()->name); }
    void OnTriggerStay(Collider* other) override { events.push_back("TriggerStay:" + other->gameObject()->name); }
    void OnTriggerExit(Collider* other) override { events.push_back("TriggerExit:" + other->gameObject()->name); }
    // Logs the force in place of a name, cut to a whole number: 812.9 gives "JointBreak:812".
    void OnJointBreak(float force) override { events.push_back("JointBreak:" + std::to_string(static_cast<int>(force))); }

private:
    void Note(const char* kind, const Collision& c) {
        events.push_back(std::string(kind) + ":" + c.gameObject->name);
        collisions.push_back(c);
    }
};

} // namespace physics_test

// Cost of one physics step of a road-sized world through the engine, against the same
// shapes in a bare Bullet world, and the cost of ray casts into it.
//
// The world: 40 static road slabs (50 x 1 x 50 m, an 8 x 5 grid), 150 dynamic bodies
// (capsules and boxes, in two rows, one falling back onto the road every step), 600
// kinematic trigger boxes hovering over the road (packs) and one vehicle driving in
// circles. Both worlds settle for 200 steps before timing.
// Targets: BM_RoadWorldStep / BM_BareBulletStep <= 1.25; BM_Raycast <= 1 us per ray. The
// query benchmarks also report heap allocations per query once warm (expected: none).

#include "bench/support/AllocationCounter.h"
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

using namespace engine;

namespace {

// Builds the same road scene twice, once from engine components and once directly on Bullet, and
// times one step of each, so that the ratio shows what the engine adds. Both worlds take their
// counts, positions and time step from the shared constants and functions here, and a change to a
// shape or mass in one has to be repeated in the other. The query benchmarks then send a fixed set
// of probes through the engine world and report hits and heap allocations.
constexpr int kSlabs = 40, kBodies = 150, kTriggers = 600;
constexpr float kDt = 0.02f;

// Slabs are 1 m thick and centred at y = -0.5, which puts the road surface at y = 0. Example: i =
// 10 is column 2, row 1, so x = -75 and z = -50.
Vector3 SlabPosition(int i) { return {(i % 8) * 50.0f - 175.0f, -0.5f, (i / 8) * 50.0f - 100.0f}; }
// Two rows of 75, 2 m apart: i = 80 is column 5 of the second row, so x = -65 and z = 70. At y =
// 0.6 a 1 m box starts 0.1 m above the road.
Vector3 BodyPosition(int i) { return {(i % 75) * 2.0f - 75.0f, 0.6f, i < 75 ? 60.0f : 70.0f}; }
// Twenty rows of 30: i = 65 is column 5, row 2, so x = -30 and z = -32.
Vector3 TriggerPosition(int i) { return {(i % 30) * 3.0f - 45.0f, 1.6f, (i / 30) * 4.0f - 40.0f}; }
/// the one body that is thrown up each step, so the world is never fully asleep
constexpr int kBouncer = 10;

// The scene made of engine components. The runtime is a member so that it is live before the
// constructor body creates the first GameObject.
struct EngineWorld {
    Runtime runtime;
    Rigidbody* bouncer = nullptr;

    EngineWorld() {
        Log::SetConsole(false);
        for (int i = 0; i < kSlabs; ++i) {
            GameObject* g = GameObject::Create("Road");
            g->transform()->SetPosition(SlabPosition(i));
            g->AddComponent<BoxCollider>(Vector3(50, 1, 50));
        }
        for (int i = 0; i < kBodies; ++i) {
            GameObject* g = GameObject::Create("Body");
            g->layer = 8;
            g->transform()->SetPosition(BodyPosition(i));
            // Odd bodies are capsules and even ones boxes, the same split as in BareWorld; the
            // bouncer, number 10, is a box.
            if (i % 2) g->AddComponent<CapsuleCollider>(0.3f, 1.2f, 2);
            else g->AddComponent<BoxCollider>(Vector3(1, 1, 1));
            auto* rb = g->AddComponent<Rigidbody>(RigidbodyDef{.mass = 70});
            if (i == kBouncer) bouncer = rb;
        }
        for (int i = 0; i < kTriggers; ++i) {
            GameObject* g = GameObject::Create("Pack");
            g->layer = 15;
            g->transform()->SetPosition(TriggerPosition(i));
            g->AddComponent<BoxCollider>(Vector3(1, 1, 1))->SetIsTrigger(true);
            g->AddComponent<Rigidbody>(RigidbodyDef{.isKinematic = true});
        }
        GameObject* car = GameObject::Create("Car");
        car->layer = 3;
        car->transform()->SetPosition({-100, 0.9f, 0});
        car->AddComponent<BoxCollider>(Vector3(1.8f, 0.6f, 4.0f), Vector3(0, 0.2f, 0));
        for (float x : {-0.8f, 0.8f})
            for (float z : {-1.3f, 1.3f}) {
                GameObject* w = GameObject::Create("Wheel", car->transform());
                w->transform()->SetLocalPosition({x, -0.3f, z});
                w->AddComponent<WheelCollider>()->radius = 0.35f;
            }
        auto* vc = car->AddComponent<VehicleController>();
        vc->maxForwardSpeed = 15;
        vc->throttleInput = 1;
        vc->steerInput = 0.3f;
        for (int i = 0; i < 200; ++i) Step();
    }
    void Step() {
        if (bouncer->IsSleeping() || bouncer->velocity().y <= 0.01f) bouncer->SetVelocity({0, 3, 0});
        runtime.System<PhysicsWorld>().Step(kDt);
    }
};

// The same scene without the engine. Member order matters, because destruction runs backwards: the
// vehicle goes before its raycaster, the bodies before their shapes, and the world before the
// solver, broadphase, dispatcher and configuration it points to.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRigidBody* bouncer = nullptr;

    // Creates a body, adds it to the world and keeps ownership in `bodies`; the returned pointer
    // is only borrowed. A mass of 0 leaves the inertia at zero and makes the body static, and
    // `flags` are added to the flags Bullet has set. Moving the unique_ptr does not move the body,
    // so the world's pointer stays valid.
    btRigidBody* Add(btCollisionShape* shape, Vector3 p, float mass, int flags = 0) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
        auto body = std::make_unique<btRigidBody>(info);
        body->setCollisionFlags(body->getCollisionFlags() | flags);
        body->setSleepingThresholds(0.1f, 0.1f);
        world.addRigidBody(body.get());
        bodies.push_back(std::move(body));
        return bodies.back().get();
    }

    BareWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet boxes take half extents, so this is the 50 x 1 x 50 m slab. One shape serves all
        // the slabs.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(25, 0.5f, 25)));
        for (int i = 0; i < kSlabs; ++i) Add(shapes.back().get(), SlabPosition(i), 0);
        // The raw pointer survives later growth of `shapes`, since only the unique_ptrs are moved.
        btCollisionShape* box = shapes.emplace_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f))).get();
        // Bullet's capsule height runs between the centres of the caps: 1.2 m less two radii of
        // 0.3 m leaves 0.6.
        btCollisionShape* capsule = shapes.emplace_back(std::make_unique<btCapsuleShapeZ>(0.3f, 0.6f)).get();
        for (int i = 0; i < kBodies; ++i) {
            btRigidBody* b = Add(i % 2 ? capsule : box, BodyPosition(i), 70);
            if (i == kBouncer) bouncer = b;
        }
        btCollisionShape* pack = shapes.emplace_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f))).get();
        // Without contact response the packs still take part in collision detection but push
        // nothing, the counterpart of SetIsTrigger(true) in EngineWorld.
        for (int i = 0; i < kTriggers; ++i)
            Add(pack, TriggerPosition(i), 0,
                btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);

        auto* hull = new btCompoundShape();
        shapes.emplace_back(hull);
        auto* hullBox = shapes.emplace_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.3f, 2.0f))).get();
        // The chassis origin is 0.45 m up, so the raised box is centred at 1.1 m, as in
        // EngineWorld, where 0.9 + 0.2 gives the same height.
        hull->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.65f, 0)), hullBox);
        btRigidBody* chassis = Add(hull, {-100, 0.9f - 0.45f, 0}, 1200);
        // The chassis never falls asleep, so the car stays an active body in every timed step.
        chassis->setActivationState(DISABLE_DEACTIVATION);
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        btRaycastVehicle::btVehicleTuning tuning;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
        // Right is x, up is y and forward is z; the wheel directions and the z > 0 front test
        // below rely on this.
        vehicle->setCoordinateSystem(0, 1, 2);
        // The suspension is attached at 0.45 + 0.45 = 0.9 m, and its rest length of 0.3 m puts the
        // wheel centres at 0.6 m, the height EngineWorld gives its wheels (0.9 - 0.3).
        for (float x : {-0.8f, 0.8f})
            for (float z : {-1.3f, 1.3f})
                vehicle->addWheel(btVector3(x, 0.45f, z), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.35f, tuning,
                                  z > 0);
        world.addAction(vehicle.get());
        for (int i = 0; i < 200; ++i) Step();
    }
    void Step() {
        if (bouncer->getActivationState() == ISLAND_SLEEPING || bouncer->getLinearVelocity().y() <= 0.01f) {
            // Setting a velocity does not wake a sleeping Bullet body, so it has to be activated
            // first.
            bouncer->activate(true);
            bouncer->setLinearVelocity(btVector3(0, 3, 0));
        }
        // Converted from km/h to m/s: the engine force cuts out at 54 km/h, which is 15 m/s, the
        // maxForwardSpeed of the engine's car.
        float speed = vehicle->getCurrentSpeedKmHour() / 3.6f;
        for (int i = 0; i < 4; ++i) {
            vehicle->applyEngineForce(speed < 15 ? 2500 : 0, i);
            // Wheels were added rear then front on each side, so the odd indices are the front
            // wheels, and only those steer, by 0.15 rad.
            vehicle->setSteeringValue(i % 2 ? 0.3f * 0.5f : 0, i);
        }
        // With 0 substeps Bullet advances once by exactly the time passed in, without accumulating
        // or interpolating, to match the single Step of EngineWorld.
        world.stepSimulation(kDt, 0, kDt);
    }
    // The vehicle and bodies are freed before the world is, so they are taken out here; otherwise
    // the world's destructor would walk over dangling pointers.
    ~BareWorld() {
        world.removeAction(vehicle.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

void BM_RoadWorldStep(benchmark::State& state) {
    EngineWorld w;
    for (auto _ : state) w.Step();
}
BENCHMARK(BM_RoadWorldStep)->Unit(benchmark::kMicrosecond);

void BM_BareBulletStep(benchmark::State& state) {
    BareWorld w;
    for (auto _ : state) w.Step();
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond);

/// 1,000 rays (or sweeps, or overlaps) spread over the road world
std::vector<std::pair<Vector3, Vector3>> Probes() {
    std::vector<std::pair<Vector3, Vector3>> rays;
    // The fixed seed gives each query benchmark the same probes on every run.
    Random::InitState(3);
    for (int i = 0; i < 1000; ++i) {
        Vector3 from{Random::Range(-150.0f, 150.0f), Random::Range(0.5f, 6.0f), Random::Range(-90.0f, 90.0f)};
        // Odd probes go down at 35 degrees or more and even ones run mostly close to level, which
        // mixes short paths to the road with long ones across it. The directions are not of unit
        // length.
        Vector3 dir = i % 2 ? Vector3(Random::Range(-1.0f, 1.0f), -1, Random::Range(-1.0f, 1.0f))
                            : Vector3(Random::Range(-1.0f, 1.0f), -0.05f, Random::Range(-1.0f, 1.0f));
        rays.emplace_back(from, dir);
    }
    return rays;
}

// Runs `query(from, dir)` over all probes in each iteration and adds its result to the hits. The
// first pass comes before the allocation count is read, so that buffers which grow on first use
// are not charged to the queries.
template <class Query>
void RunQueries(benchmark::State& state, Query query) {
    EngineWorld w;
    auto probes = Probes();
    int hits = 0;
    for (auto& [from, dir] : probes) hits += query(from, dir); // warm up
    long before = gAllocations.load();
    for (auto _ : state) {
        for (auto& [from, dir] : probes) hits += query(from, dir);
        benchmark::DoNotOptimize(hits);
    }
    double n = static_cast<double>(state.iterations()) * static_cast<double>(probes.size());
    state.SetItemsProcessed(static_cast<int64_t>(n));
    // The warm-up hits are in the sum too, so its 1,000 queries are added to the divisor: 9
    // iterations make 10,000 queries. Allocations are counted after the warm-up and divided by n
    // alone.
    state.counters["hit_share"] = hits / (n + static_cast<double>(probes.size()));
    state.counters["allocs_per_query"] = static_cast<double>(gAllocations.load() - before) / n;
}

void BM_Raycast(benchmark::State& state) {
    RaycastHit hit;
    RunQueries(state, [&](Vector3 from, Vector3 dir) { return Physics::Raycast(from, dir, hit, 100); });
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

void BM_SphereCast(benchmark::State& state) {
    RaycastHit hit;
    RunQueries(state, [&](Vector3 from, Vector3 dir) { return Physics::SphereCast(from, 0.1f, dir, hit, 10); });
}
BENCHMARK(BM_SphereCast)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
    std::vector<Collider*> found;
    // Reserved once and reused by every query, so up to 64 colliders fit without the vector
    // allocating.
    found.reserve(64);
    RunQueries(state, [&](Vector3 from, Vector3) { return Physics::OverlapSphereNonAlloc(from, 1.0f, found) > 0; });
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

} // namespace

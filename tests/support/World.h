#pragma once
// Test fixture: a fresh runtime ticked frame by frame, and a probe component that
// records the calls it receives.

#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

class World : public ::testing::Test {
protected:
    /// a call log for probes; declared first so that it outlives the runtime, whose
    /// shutdown still calls OnDisable and OnDestroy
    std::vector<std::string> calls;
    engine::Runtime runtime;
    /// frame time of every Tick; 1/60 s like the headless loop
    float frameTime = 1.0f / 60.0f;

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime.Frame(frameTime);
    }
    /// ticks until `done` holds or `maxFrames` passed; true when it held
    template <class F>
    bool TickUntil(F done, int maxFrames = 10000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }
};

/// Records lifecycle calls as "Name.Call" into a shared log.
class Probe : public engine::Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    std::string label = "P";
    int updates = 0, fixedUpdates = 0, lateUpdates = 0;
    std::vector<float> received;

    void Note(const std::string& what) {
        if (log) log->push_back(label + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void LateUpdate() override { ++lateUpdates; }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Ping() { Note("Ping"); }
    void Hit(float amount) {
        received.push_back(amount);
        Note("Hit");
    }
    DEADLINE_METHODS(Probe, engine::Behaviour, DEADLINE_METHOD(Probe, Ping), DEADLINE_METHOD(Probe, Hit))
};

} // namespace testing_support

#pragma once
// The seedable generators of the process: a seed reproduces a headless run.
// Float ranges include both ends; integer ranges exclude the upper end.
//
// Two streams. The free functions draw from the gameplay stream: everything that can move
// a run's outcome (spawns, speeds, aim deviation, loot). `Effects()` is the stream of what
// only looks or sounds (particles that touch nothing, trails, flicker, camera jitter, clip
// and pitch variation), so that tuning an effect never changes who wins a run. `InitState`
// seeds both from the one seed.

#include "engine/core/Math.h"

#include <cstdint>

namespace engine::Random {

/// a generator's full state, to save and restore a stream
struct State {
    uint64_t s = 0, inc = 0;
    bool operator==(const State&) const = default;
};

/// one PCG32 stream
class Generator {
public:
    Generator() = default;
    explicit Generator(State s) : state_(s) {}

    void Init(uint64_t seed);
    State GetState() const { return state_; }
    void SetState(State s) { state_ = s; }

    /// raw 32 bits
    uint32_t NextUInt();
    /// [0, 1], both ends included
    float value();
    /// [min, max], both ends included
    float Range(float min, float max);
    /// [min, max); min when max <= min
    int Range(int min, int max);
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    Vector2 insideUnitCircle();
    Quaternion rotation();

private:
    State state_{0x853c49e6748fea9bULL, 0xda3e39cb94b95bdbULL};
};

/// seeds the gameplay stream with `seed` and the effects stream with a stream of its own
/// derived from the same seed
void InitState(uint64_t seed);
/// the gameplay stream's state
State GetState();
void SetState(State s);

/// the gameplay stream itself, for code that picks a stream
Generator& Gameplay();
/// the effects stream (see the header comment)
Generator& Effects();
State GetEffectsState();
void SetEffectsState(State s);

// the gameplay stream
float value();
float Range(float min, float max);
int Range(int min, int max);
Vector3 insideUnitSphere();
Vector3 onUnitSphere();
Vector2 insideUnitCircle();
Quaternion rotation();
uint32_t NextUInt();

} // namespace engine::Random

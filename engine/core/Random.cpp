/*
 * Implements a PCG32 generator and two process-wide instances of it, one for gameplay and one for
 * effects. Floats, bounded integers, vectors and rotations are all built from NextUInt, so the
 * number and order of draws decide what later calls return. InitState reseeds both instances from
 * one seed, and the value, range and shape functions at the end forward to the gameplay instance.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine::Random {
namespace {
Generator gameplay;
// a default state of its own so that effects drawn before any seeding stay off the gameplay stream
Generator effects{State{0x2c6fe96ee78b6955ULL, 0x3cc5a0a5aa2b1b6bULL}};

// splitmix64's finaliser: spreads a seed over all 64 bits
uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
} // namespace

// PCG32 (O'Neill): small state, good statistics, the same stream on every platform.
uint32_t Generator::NextUInt() {
    uint64_t old = state_.s;
    state_.s = old * 6364136223846793005ULL + state_.inc;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    // The top five bits of the old state choose how far the word is rotated right. Masking the
    // left shift with 31 matters when rot is 0: a plain 32 - rot would shift by 32, which is
    // undefined.
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

void Generator::Init(uint64_t seed) {
    state_.s = 0;
    // The increment must be odd for the generator to pass through all 2^64 states before it
    // repeats.
    state_.inc = (seed << 1u) | 1u;
    NextUInt();
    state_.s += seed ^ 0x9E3779B97F4A7C15ULL;
    NextUInt();
}

float Generator::value() {
    // 24 random bits over 2^24 - 1 steps, so that both 0 and 1 can come out
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Generator::Range(float min, float max) { return min + (max - min) * value(); }

int Generator::Range(int min, int max) {
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    // Lemire's unbiased bounded draw
    uint64_t m = static_cast<uint64_t>(NextUInt()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span, the number of low values to reject so that each result is equally
        // likely. For span 6 it is 4, so a draw whose low half is 0 to 3 is repeated.
        uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextUInt()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(min + static_cast<int64_t>(m >> 32));
}

Vector3 Generator::insideUnitSphere() {
    for (;;) {
        // Points of the cube outside the sphere are thrown away, so the number of draws varies
        // from call to call. Braces fix the order of the draws as x, y, z.
        Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 Generator::onUnitSphere() {
    for (;;) {
        Vector3 v = insideUnitSphere();
        float m = v.magnitude();
        if (m > 1e-3f) return v / m;
    }
}

Vector2 Generator::insideUnitCircle() {
    for (;;) {
        Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Quaternion Generator::rotation() {
    // uniform over rotations (Shoemake)
    float u1 = value(), u2 = value() * 2 * Mathf::PI, u3 = value() * 2 * Mathf::PI;
    float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)).normalized();
}

void InitState(uint64_t seed) {
    gameplay.Init(seed);
    effects.Init(Mix(seed ^ 0xe7037ed1a0b428dbULL));
}

State GetState() { return gameplay.GetState(); }
void SetState(State s) { gameplay.SetState(s); }

Generator& Gameplay() { return gameplay; }
Generator& Effects() { return effects; }
State GetEffectsState() { return effects.GetState(); }
void SetEffectsState(State s) { effects.SetState(s); }

float value() { return gameplay.value(); }
float Range(float min, float max) { return gameplay.Range(min, max); }
int Range(int min, int max) { return gameplay.Range(min, max); }
Vector3 insideUnitSphere() { return gameplay.insideUnitSphere(); }
Vector3 onUnitSphere() { return gameplay.onUnitSphere(); }
Vector2 insideUnitCircle() { return gameplay.insideUnitCircle(); }
Quaternion rotation() { return gameplay.rotation(); }
uint32_t NextUInt() { return gameplay.NextUInt(); }

} // namespace engine::Random

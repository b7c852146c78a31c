#include "engine/core/Random.h"

#include <cmath>

namespace engine::Random {
namespace {
// PCG32 (O'Neill): small state, good statistics, the same stream on every platform.
State g{0x853c49e6748fea9bULL, 0xda3e39cb94b95bdbULL};
} // namespace

uint32_t NextUInt() {
    uint64_t old = g.s;
    g.s = old * 6364136223846793005ULL + g.inc;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

void InitState(uint64_t seed) {
    g.s = 0;
    g.inc = (seed << 1u) | 1u;
    NextUInt();
    g.s += seed ^ 0x9E3779B97F4A7C15ULL;
    NextUInt();
}

State GetState() { return g; }
void SetState(State s) { g = s; }

float value() {
    // 24 random bits over 2^24 - 1 steps, so that both 0 and 1 can come out
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Range(float min, float max) { return min + (max - min) * value(); }

int Range(int min, int max) {
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    // Lemire's unbiased bounded draw
    uint64_t m = static_cast<uint64_t>(NextUInt()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextUInt()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(min + static_cast<int64_t>(m >> 32));
}

Vector3 insideUnitSphere() {
    for (;;) {
        Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 onUnitSphere() {
    for (;;) {
        Vector3 v = insideUnitSphere();
        float m = v.magnitude();
        if (m > 1e-3f) return v / m;
    }
}

Vector2 insideUnitCircle() {
    for (;;) {
        Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Quaternion rotation() {
    // uniform over rotations (Shoemake)
    float u1 = value(), u2 = value() * 2 * Mathf::PI, u3 = value() * 2 * Mathf::PI;
    float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)).normalized();
}

} // namespace engine::Random

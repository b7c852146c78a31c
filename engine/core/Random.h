#pragma once
// The one seedable generator of the process: a seed reproduces a headless run.
// Float ranges include both ends; integer ranges exclude the upper end.

#include "engine/core/Math.h"

#include <cstdint>

namespace engine::Random {

void InitState(uint64_t seed);
/// the generator's full state, to save and restore a stream
struct State {
    uint64_t s = 0, inc = 0;
};
State GetState();
void SetState(State s);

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
/// raw 32 bits
uint32_t NextUInt();

} // namespace engine::Random

/*
 * Measures wall-clock time since process start, rounds measured frame times to a fixed grid, and
 * restores the shared clock fields to their defaults.
 */
#include "engine/core/Time.h"

#include <chrono>
#include <cmath>

namespace engine {
namespace {
const auto processStart = std::chrono::steady_clock::now();
}

float Time::realtimeSinceStartup() {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - processStart).count();
}

float Time::QuantizeFrameTime(float seconds) {
    // Negated so that NaN gives 0 too.
    if (!(seconds > 0)) return 0;
    // beyond a second nothing is kept of it (a frame takes at most maximumDeltaTime)
    if (seconds > 1) return 1;
    // 1/60 s is 1092.27 steps, so it becomes 1092/65536, about 0.016663; such fractions fit a
    // float exactly.
    return static_cast<float>(std::round(static_cast<double>(seconds) * kFrameTimeSteps) / kFrameTimeSteps);
}

void Time::Reset() {
    time = 0;
    timeAsDouble = 0;
    deltaTime = 0;
    unscaledTime = 0;
    unscaledTimeAsDouble = 0;
    unscaledDeltaTime = 0;
    fixedDeltaTime = 0.02f;
    fixedTime = 0;
    fixedTimeAsDouble = 0;
    timeScale = 1;
    maximumDeltaTime = 1.0f / 3.0f;
    frameCount = 0;
    inFixedTimeStep = false;
}

} // namespace engine

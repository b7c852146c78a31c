#include "engine/core/Time.h"

#include <chrono>

namespace engine {
namespace {
const auto processStart = std::chrono::steady_clock::now();
}

float Time::realtimeSinceStartup() {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - processStart).count();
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

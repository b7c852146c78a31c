#pragma once
// Frame clock of the runtime. Written by Runtime::Frame, read by everyone.

#include <cstdint>

namespace engine {

struct Time {
    /// scaled seconds since the runtime started (at the start of this frame,
    /// or of this physics step inside one)
    static inline float time = 0;
    static inline double timeAsDouble = 0;
    /// scaled seconds of this frame; the fixed step inside a physics step
    static inline float deltaTime = 0;
    static inline float unscaledTime = 0;
    static inline double unscaledTimeAsDouble = 0;
    static inline float unscaledDeltaTime = 0;
    /// seconds per physics step
    static inline float fixedDeltaTime = 0.02f;
    static inline float fixedTime = 0;
    static inline double fixedTimeAsDouble = 0;
    /// 0 pauses: no physics steps, scaled timers and tweens halt, frames still run
    static inline float timeScale = 1;
    /// cap on one frame's delta, seconds
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline int64_t frameCount = 0;
    static inline bool inFixedTimeStep = false;
    /// seconds since process start, wall clock
    static float realtimeSinceStartup();
    /// A frame time measured from a clock is taken in steps of 1/kFrameTimeSteps s (about
    /// 15 microseconds) before a frame runs with it: a replay keeps such a time in a byte or
    /// two, and plays the very value the run had.
    static constexpr int kFrameTimeSteps = 65536;
    static float QuantizeFrameTime(float seconds);

    static void Reset();
};

} // namespace engine

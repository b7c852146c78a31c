#pragma once
// Frame timings for diagnostics: the main loop records how long each frame took;
// CaptureFrameTimings freezes the recent ones for GetLatestTimings to read.

#include <cstdint>

namespace engine {

struct FrameTiming {
    /// milliseconds of the frame's work on the main thread (update and draw submission)
    double cpuFrameTime = 0;
    /// milliseconds the GPU needed, 0 when the backend cannot tell
    double gpuFrameTime = 0;
};

class FrameTimingManager {
public:
    /// takes a snapshot of the frames recorded so far
    static void CaptureFrameTimings();
    /// copies up to `count` of the snapshot's frames, newest first, into `out`; returns how many
    static uint32_t GetLatestTimings(uint32_t count, FrameTiming* out);

    // ---- used by the main loop ----
    static void Record(FrameTiming timing);
    static constexpr int kKept = 8;
};

} // namespace engine

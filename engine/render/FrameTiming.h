#pragma once
// Frame timings for diagnostics: the main loop records how long each frame took;
// CaptureFrameTimings freezes the recent ones for GetLatestTimings to read, and a
// FrameStatsFile keeps every frame's as a CSV table (`deadline --frame-stats FILE`).

#include <cstdint>
#include <fstream>
#include <string>

namespace engine {

struct FrameTiming {
    /// milliseconds of the frame's work on the main thread (update and draw submission)
    double cpuFrameTime = 0;
    /// milliseconds the GPU needed, 0 when the backend cannot tell
    double gpuFrameTime = 0;
    /// milliseconds spent handing the frame to the display (buffer swap, vsync wait)
    double swapTime = 0;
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

/// One row a frame: "frame,time_s,work_ms,swap_ms" under that header line.
class FrameStatsFile {
public:
    /// false, with `error` set, when the file cannot be written
    bool Open(const std::string& path, std::string& error);
    bool isOpen() const { return out_.is_open(); }
    /// `time`: seconds since the run began
    void Add(int frame, double time, const FrameTiming& timing);
    /// writes what is buffered; false when the file could not take it
    bool Close();

private:
    std::ofstream out_;
};

} // namespace engine

/*
 * Keeps the last kKept frame timings in a ring and writes per-frame figures to a CSV file. Record
 * fills the ring, CaptureFrameTimings copies it newest first into a snapshot, and GetLatestTimings
 * reads only that snapshot, so its answers change only at a capture. One lock covers all three.
 */
#include "engine/render/FrameTiming.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace engine {

namespace {
struct Timings {
    std::mutex lock;
    std::array<FrameTiming, FrameTimingManager::kKept> ring{};
    int next = 0, count = 0;
    std::array<FrameTiming, FrameTimingManager::kKept> snapshot{};
    int snapshotCount = 0;
};
Timings& T() {
    static Timings t;
    return t;
}
} // namespace

void FrameTimingManager::Record(FrameTiming timing) {
    std::lock_guard g(T().lock);
    T().ring[T().next] = timing;
    T().next = (T().next + 1) % kKept;
    T().count = std::min(T().count + 1, kKept);
}

void FrameTimingManager::CaptureFrameTimings() {
    std::lock_guard g(T().lock);
    auto& t = T();
    // next is the slot to be written, so next - 1 is the newest; adding kKept keeps the index from
    // going negative.
    for (int i = 0; i < t.count; ++i) t.snapshot[i] = t.ring[(t.next - 1 - i + kKept) % kKept];
    t.snapshotCount = t.count;
}

uint32_t FrameTimingManager::GetLatestTimings(uint32_t count, FrameTiming* out) {
    std::lock_guard g(T().lock);
    uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(T().snapshotCount));
    // With a null `out` the call only tells how many timings it would give.
    if (out)
        for (uint32_t i = 0; i < n; ++i) out[i] = T().snapshot[i];
    return n;
}

bool FrameStatsFile::Open(const std::string& path, std::string& error) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        error = std::strerror(errno);
        return false;
    }
    out_ << "frame,time_s,work_ms,swap_ms\n";
    return true;
}

void FrameStatsFile::Add(int frame, double time, const FrameTiming& t) {
    if (out_.is_open()) out_ << fmt::format("{},{:.4f},{:.3f},{:.3f}\n", frame, time, t.cpuFrameTime, t.swapTime);
}

bool FrameStatsFile::Close() {
    if (!out_.is_open()) return true;
    out_.flush();
    // Tested after the flush, so that a failed write of buffered rows is reported too.
    const bool ok = static_cast<bool>(out_);
    out_.close();
    return ok;
}

} // namespace engine

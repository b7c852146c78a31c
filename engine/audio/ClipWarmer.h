#pragma once
// Makes the samples of deferred clips on a worker thread, one after another, so that
// they are ready before the game first plays them. A clip the game asks for first is
// made by the game's own thread (the worker skips it, or waits for it, never both).
// The worker touches nothing but the clips; destroying the warmer stops it after the
// clip in hand and joins it.

#include "engine/audio/AudioClip.h"

#include <atomic>
#include <thread>
#include <vector>

namespace engine {

class ClipWarmer {
public:
    explicit ClipWarmer(std::vector<AudioClipPtr> clips);
    ~ClipWarmer();
    ClipWarmer(const ClipWarmer&) = delete;
    ClipWarmer& operator=(const ClipWarmer&) = delete;

    /// every clip is ready (or the warmer was stopped)
    bool done() const { return done_.load(std::memory_order_acquire); }
    /// blocks until done
    void Wait();

private:
    std::vector<AudioClipPtr> clips_;
    std::atomic<bool> stop_{false}, done_{false};
    std::thread thread_;
};

} // namespace engine

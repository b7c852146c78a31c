/*
 * Prepares a list of clips in order on one background thread; the destructor asks it to stop
 * between clips and joins it, while Wait joins without asking.
 */
#include "engine/audio/ClipWarmer.h"

namespace engine {

ClipWarmer::ClipWarmer(std::vector<AudioClipPtr> clips) : clips_(std::move(clips)) {
    thread_ = std::thread([this] {
        for (const AudioClipPtr& clip : clips_) {
            if (stop_.load(std::memory_order_relaxed)) break;
            if (clip) clip->Prepare();
        }
        done_.store(true, std::memory_order_release);
    });
}

ClipWarmer::~ClipWarmer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void ClipWarmer::Wait() {
    if (thread_.joinable()) thread_.join();
}

} // namespace engine

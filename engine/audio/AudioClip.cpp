/*
 * Builds clips from float or 16-bit samples and copies frames out of them. A clip given its
 * samples is ready at once; a deferred one holds just its format, frame count and maker until
 * Prepare runs that maker. Both paths refuse a bad format with null and turn non-finite samples
 * into silence before anyone can read them.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {
// Atomic, so clips created on different threads still get distinct ids.
std::atomic<uint64_t> nextClipId{1};
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<float> interleaved) {
    // The channel test comes first, so the modulo never divides by zero. Five samples in stereo
    // leave a remainder of 1 and are refused.
    if (channels < 1 || channels > 2 || frequency < 8000 || frequency > 192000 ||
        interleaved.size() % static_cast<size_t>(channels) != 0) {
        Log::Warning("AudioClip \"{}\": unsupported format ({} channels, {} Hz, {} samples)", name, channels,
                     frequency, interleaved.size());
        return nullptr;
    }
    // NaN or infinity would poison every mix it reaches; the clip carries silence there
    for (float& s : interleaved)
        if (!std::isfinite(s)) s = 0;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->frames_ = static_cast<int64_t>(interleaved.size()) / channels;
    clip->data_ = std::move(interleaved);
    clip->ready_ = true;
    clip->id_ = nextClipId++;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateDeferred(std::string name, int channels, int frequency, int64_t frames,
                                                     Maker make) {
    if (channels < 1 || channels > 2 || frequency < 8000 || frequency > 192000 || frames < 0 || !make) {
        Log::Warning("AudioClip \"{}\": unsupported format ({} channels, {} Hz, {} frames)", name, channels, frequency,
                     frames);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->frames_ = frames;
    clip->make_ = std::move(make);
    clip->id_ = nextClipId++;
    return clip;
}

void AudioClip::Prepare() const {
    if (ready()) return;
    // Late callers block here until the first one is done. The release store comes last, so a
    // thread that sees ready() true also sees the finished data_. Should the maker throw, the flag
    // stays unset and the next call tries again.
    std::call_once(once_, [this] {
        std::vector<float> made = make_();
        made.resize(static_cast<size_t>(frames_) * static_cast<size_t>(channels_), 0.0f);
        for (float& s : made)
            if (!std::isfinite(s)) s = 0;
        data_ = std::move(made);
        // Drops whatever the maker captured, since it will not run again.
        make_ = nullptr;
        ready_.store(true, std::memory_order_release);
    });
}

std::shared_ptr<AudioClip> AudioClip::CreateFromPcm16(std::string name, int channels, int frequency,
                                                      std::span<const int16_t> interleaved) {
    std::vector<float> f(interleaved.size());
    // -32768 becomes exactly -1, 32767 just under 1.
    for (size_t i = 0; i < interleaved.size(); ++i) f[i] = static_cast<float>(interleaved[i]) / 32768.0f;
    return Create(std::move(name), channels, frequency, std::move(f));
}

int64_t AudioClip::GetData(std::span<float> out, int64_t offsetFrames) const {
    if (offsetFrames < 0 || offsetFrames >= samples()) return 0;
    Prepare();
    // Whole frames only: room for 5 floats in stereo takes 2 frames and leaves the fifth float
    // untouched.
    int64_t frames = std::min<int64_t>(static_cast<int64_t>(out.size()) / channels_, samples() - offsetFrames);
    std::copy_n(data_.begin() + offsetFrames * channels_, frames * channels_, out.begin());
    return frames;
}

} // namespace engine

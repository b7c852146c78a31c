#pragma once
// AudioClip: a block of PCM samples with its format. Immutable once made, so that
// a backend may upload it once and share it between every source that plays it.
// A deferred clip knows its format and length at once and makes its samples when
// they are first asked for (data, GetData, Prepare), once, from whichever thread
// asks first; a process that never plays it never pays for it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    /// Interleaved float samples in [-1, 1] (values beyond are clamped on output).
    /// `channels` 1 (mono) or 2 (stereo); `frequency` in Hz (8000..192000).
    /// Null (one log line) for a format outside those ranges or a sample count that
    /// is not a whole number of frames.
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                             std::vector<float> interleaved);
    /// The same from signed 16-bit samples (full scale = 32768).
    static std::shared_ptr<AudioClip> CreateFromPcm16(std::string name, int channels, int frequency,
                                                      std::span<const int16_t> interleaved);
    /// A clip of `frames` sample frames whose samples `make` returns when first needed
    /// (cut or padded with silence to that length). Null for a format Create refuses.
    using Maker = std::function<std::vector<float>()>;
    static std::shared_ptr<AudioClip> CreateDeferred(std::string name, int channels, int frequency, int64_t frames,
                                                     Maker make);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    /// sample frames per second, Hz
    int frequency() const { return frequency_; }
    /// sample frames (one frame holds one sample per channel)
    int64_t samples() const { return frames_; }
    /// seconds
    float length() const { return static_cast<float>(static_cast<double>(samples()) / frequency_); }
    /// interleaved samples (made now when deferred)
    const std::vector<float>& data() const {
        Prepare();
        return data_;
    }
    /// the samples exist: made already, or never deferred
    bool ready() const { return ready_.load(std::memory_order_acquire); }
    /// makes a deferred clip's samples now; waits when another thread is making them
    void Prepare() const;
    /// unique per clip in this process; backends key their buffers on it
    uint64_t id() const { return id_; }

    /// Copies frames starting at `offsetFrames` into `out` (interleaved); returns the
    /// number of frames copied.
    int64_t GetData(std::span<float> out, int64_t offsetFrames) const;

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int frequency_ = 44100;
    int64_t frames_ = 0;
    // written once, under once_, for a deferred clip
    mutable std::vector<float> data_;
    mutable Maker make_;
    mutable std::once_flag once_;
    mutable std::atomic<bool> ready_{false};
    uint64_t id_ = 0;
};

} // namespace engine

/*
 * Plays clips through a fixed pool of OpenAL sources. Open acquires device, context and sources
 * and hands them to a Backend, which releases them in its destructor. Start converts a clip to
 * 16-bit samples on its first use and keeps the AL buffer under the clip's id. The voice table
 * holds strong references and the buffer table weak ones, so EndUpdate deletes a buffer once its
 * clip is gone, which cannot happen while a voice still holds it.
 */
#include "engine/audio/OpenALBackend.h"

#include "engine/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::OpenALBackend {

namespace {

// A voice number indexes sources_ and bound_ alike and is not checked, so callers must stay within
// 0 to voiceCount() - 1.
class Backend final : public AudioBackend {
public:
    // bound_ takes its size from the member sources_, which is declared earlier and already holds
    // the moved list; swapping the two declarations would break this.
    Backend(ALCdevice* device, ALCcontext* context, std::vector<ALuint> sources)
        : device_(device), context_(context), sources_(std::move(sources)), bound_(sources_.size()) {}

    // The AL calls need the context current, and OpenAL refuses to delete a buffer that a source
    // still holds, so sources are emptied and deleted first. The context is then released before
    // it is destroyed, and the device closes last.
    ~Backend() override {
        alcMakeContextCurrent(context_);
        for (ALuint s : sources_) {
            alSourceStop(s);
            alSourcei(s, AL_BUFFER, 0);
        }
        alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
        for (auto& [id, b] : buffers_) alDeleteBuffers(1, &b.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    const char* name() const override { return "openal"; }
    int voiceCount() const override { return static_cast<int>(sources_.size()); }

    // Stops the source first, since OpenAL does not let the buffer of a playing source be changed.
    // A clip without a buffer leaves the voice silent and unbound, and Update then skips it. The
    // offset is kept just inside the clip: 0.8 s into a clip of 0.5 s becomes 0.4999 s, as OpenAL
    // rejects an offset past the end.
    void Start(int voice, const AudioClipPtr& clip, float offset, const VoiceParams& params) override {
        ALuint s = sources_[static_cast<size_t>(voice)];
        alSourceStop(s);
        ALuint buffer = BufferFor(clip);
        if (!buffer) {
            alSourcei(s, AL_BUFFER, 0);
            bound_[static_cast<size_t>(voice)] = nullptr;
            return;
        }
        // Restarting the clip the source already holds needs no new binding.
        if (bound_[static_cast<size_t>(voice)] != clip) {
            alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
            bound_[static_cast<size_t>(voice)] = clip;
        }
        Apply(s, params);
        // applied when the source starts
        alSourcef(s, AL_SEC_OFFSET, std::clamp(offset, 0.0f, std::max(0.0f, clip->length() - 1e-4f)));
        alSourcePlay(s);
    }

    void Update(int voice, const VoiceParams& params) override {
        if (bound_[static_cast<size_t>(voice)]) Apply(sources_[static_cast<size_t>(voice)], params);
    }

    void Stop(int voice) override {
        ALuint s = sources_[static_cast<size_t>(voice)];
        alSourceStop(s);
        // unbinding lets the clip's buffer go once nobody plays it
        alSourcei(s, AL_BUFFER, 0);
        bound_[static_cast<size_t>(voice)] = nullptr;
    }

    void EndUpdate() override {
        // erase returns the next entry, so the iterator moves on by itself only when nothing is
        // removed.
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
        // Drops an error left by earlier calls, so that a later check does not take it for its
        // own.
        alGetError();
    }

private:
    // The weak pointer lets the buffer table notice that a clip has died without keeping it alive.
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };

    // The upper gain limit matches the AL_MAX_GAIN that Open sets on each source. OpenAL requires
    // a pitch above zero, hence the small floor.
    static void Apply(ALuint s, const VoiceParams& p) {
        alSourcef(s, AL_GAIN, std::clamp(p.gain, 0.0f, 10.0f));
        alSourcef(s, AL_PITCH, std::max(p.pitch, 1e-3f));
        alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        // OpenAL looks down -z; the engine's forward is +z
        alSource3f(s, AL_POSITION, p.direction.x, p.direction.y, -p.direction.z);
    }

    // Returns 0 for an empty clip or a failed upload. A failure is not remembered, so the next
    // Start of that clip tries again and logs again.
    ALuint BufferFor(const AudioClipPtr& clip) {
        auto it = buffers_.find(clip->id());
        if (it != buffers_.end()) return it->second.buffer;
        if (clip->data().empty()) return 0;
        // Full scale is 32767 on both sides: -1 becomes -32767, and 0.5 gives 16383.5, which
        // rounds to 16384.
        std::vector<int16_t> pcm(clip->data().size());
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::lround(std::clamp(clip->data()[i], -1.0f, 1.0f) * 32767.0f));
        // Clears any older error, so that the check after the upload speaks for these calls alone.
        alGetError();
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->frequency());
        if (ALenum err = alGetError(); err != AL_NO_ERROR) {
            Log::Warning("Audio: clip \"{}\" could not be loaded into OpenAL (error 0x{:x})", clip->name(), err);
            alDeleteBuffers(1, &b);
            alGetError();
            return 0;
        }
        buffers_[clip->id()] = {clip, b};
        return b;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::vector<ALuint> sources_;
    std::vector<AudioClipPtr> bound_; // what each source holds, so its buffer outlives the play
    std::unordered_map<uint64_t, Buffer> buffers_;
};

// OpenAL Soft and the ALSA library print their own lines to stderr while they look
// for a device: on a machine without a sound card, a dozen errors for one fact. What
// they print while the device opens is kept aside and goes to the debug log instead.
class StderrAside {
public:
    // Redirects the descriptor itself, because C libraries write to it without going through this
    // program's streams. The flush first sends text already buffered to the real stderr. If any
    // step fails, stderr stays as it was and saved_ remains -1.
    StderrAside() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        if (!file_) return;
        saved_ = ::dup(STDERR_FILENO);
        if (saved_ < 0 || ::dup2(::fileno(file_), STDERR_FILENO) < 0) {
            if (saved_ >= 0) ::close(saved_);
            saved_ = -1;
        }
    }
    ~StderrAside() { Restore(); }
    StderrAside(const StderrAside&) = delete;
    StderrAside& operator=(const StderrAside&) = delete;

    /// puts stderr back; what was printed meanwhile goes to the debug log, line by line
    void Restore() {
        // saved_ and file_ are reset once used, so the destructor's call after an explicit Restore
        // does nothing.
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
            // The file shares its position with the redirected descriptor, which stands at the end
            // of the text, so it is rewound before reading. Output beyond kMaxKept bytes or
            // kMaxLines lines is dropped.
            std::string text(kMaxKept, '\0');
            std::rewind(file_);
            text.resize(std::fread(text.data(), 1, text.size(), file_));
            size_t start = 0;
            for (int lines = 0; start < text.size() && lines < kMaxLines; ++lines) {
                size_t end = text.find('\n', start);
                if (end == std::string::npos) end = text.size();
                // Empty lines are not logged but still count toward the limit.
                if (end > start) Log::Debug("Audio device search: {}", text.substr(start, end - start));
                start = end + 1;
            }
        }
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

private:
    static constexpr size_t kMaxKept = 16 * 1024;
    static constexpr int kMaxLines = 64;
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

} // namespace

std::unique_ptr<AudioBackend> Open(const std::string& deviceName, int voices, std::string& error) {
    StderrAside aside;
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    // Puts stderr back before anything else can fail or log.
    aside.Restore();
    if (!device) {
        error = deviceName.empty() ? "the default OpenAL device does not open"
                                   : "OpenAL device \"" + deviceName + "\" does not open";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        error = "no OpenAL context on the device";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // the engine applies roll-off itself; OpenAL only pans
    alDistanceModel(AL_NONE);
    alGetError();
    std::vector<ALuint> sources;
    // Running out of sources is no error as long as one was made: the loop ends and voiceCount()
    // reports the smaller number.
    for (int i = 0; i < voices; ++i) {
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) break;
        // Positions are relative to the listener, so the direction set in Apply needs no listener
        // placement.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        // The default maximum of 1 would cut off the louder gains that Apply lets through.
        alSourcef(s, AL_MAX_GAIN, 10.0f);
        sources.push_back(s);
    }
    if (sources.empty()) {
        error = "OpenAL gives no sources";
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<Backend>(device, context, std::move(sources));
}

} // namespace engine::OpenALBackend

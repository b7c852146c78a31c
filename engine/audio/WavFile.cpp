/*
 * Converts clips to WAV bytes and back. Encode writes a 44-byte header and 16-bit samples; Decode
 * walks the chunks, notes the format and where the samples lie, and turns them into floats once
 * both are known. Write and Read add the file access around these two. Numbers are put together
 * byte by byte, low byte first, so the result does not depend on the machine's byte order.
 */
#include "engine/audio/WavFile.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::WavFile {

namespace {

void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xffff));
    Put16(s, static_cast<uint16_t>(v >> 16));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The upper half is widened before the shift, so that its top bit does not land in the sign of an
// int.
uint32_t Get32(const uint8_t* p) { return Get16(p) | (static_cast<uint32_t>(Get16(p + 2)) << 16); }

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xfffe;

} // namespace

// The RIFF size counts what follows its own field: 4 bytes for "WAVE", 24 for the fmt chunk, 8 for
// the data header, then the samples. One second of mono at 48 kHz has 96000 data bytes, a RIFF
// size of 96036 and a file of 96044. Two bytes per sample keep the data even, so no padding is
// needed.
std::string Encode(const AudioClip& clip) {
    const auto& d = clip.data();
    uint32_t dataBytes = static_cast<uint32_t>(d.size() * 2);
    uint16_t channels = static_cast<uint16_t>(clip.channels());
    uint32_t rate = static_cast<uint32_t>(clip.frequency());
    std::string s;
    s.reserve(44 + dataBytes);
    s += "RIFF";
    Put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, kPcm);
    Put16(s, channels);
    Put32(s, rate);
    // Bytes per second: 48000 Hz in stereo gives 192000.
    Put32(s, rate * channels * 2);
    Put16(s, static_cast<uint16_t>(channels * 2));
    Put16(s, 16);
    s += "data";
    Put32(s, dataBytes);
    for (float f : d) {
        // -1 becomes -32767, stored as the bytes 01 80. Decode divides by 32768, so a sample of 1
        // comes back as about 0.99997.
        long v = std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f);
        Put16(s, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return s;
}

bool Write(const AudioClip& clip, const std::string& path, std::string* error) {
    return FileUtil::WriteFileAtomic(path, Encode(clip), error);
}

// Leaves `error` untouched on success. The chunks may come in either order, and unknown ones are
// stepped over.
std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return nullptr;
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFmt = false;
    std::span<const uint8_t> data;
    bool haveData = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* h = bytes.data() + pos;
        // Held in 64 bits so that adding the padding byte to the largest 32-bit size cannot wrap.
        uint64_t size = Get32(h + 4);
        size_t body = pos + 8;
        uint64_t available = bytes.size() - body;
        if (std::memcmp(h, "fmt ", 4) == 0) {
            // Unlike the samples, a format chunk that is cut short is refused, since its fields
            // are read at fixed offsets.
            if (size < 16 || size > available) {
                error = "bad fmt chunk";
                return nullptr;
            }
            const uint8_t* f = bytes.data() + body;
            format = Get16(f);
            channels = Get16(f + 2);
            rate = Get32(f + 4);
            bits = Get16(f + 14);
            if (format == kExtensible) {
                if (size < 40) {
                    error = "bad extensible fmt chunk";
                    return nullptr;
                }
                format = Get16(f + 24); // the sub-format GUID starts with the plain format code
            }
            haveFmt = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            // a writer that stopped early leaves a size larger than what is there
            data = bytes.subspan(body, static_cast<size_t>(std::min(size, available)));
            haveData = true;
        }
        // Chunks are padded to even length, so a size of 5 advances by 6. The limit keeps pos from
        // passing the end of the input.
        pos = body + static_cast<size_t>(std::min<uint64_t>(size + (size & 1), available));
        if (haveFmt && haveData) break;
    }
    if (!haveFmt || !haveData) {
        error = "fmt or data chunk missing";
        return nullptr;
    }
    // Checked before the sizes below are worked out: from here on a sample has at least one byte
    // and a frame at least one sample, so the division is never by zero.
    bool pcm = format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == kFloat && bits == 32;
    if (!(pcm || flt) || channels < 1 || channels > 2) {
        error = "unsupported sample format (format " + std::to_string(format) + ", " + std::to_string(bits) +
                " bits, " + std::to_string(channels) + " channels)";
        return nullptr;
    }
    size_t width = bits / 8;
    size_t frameBytes = width * channels;
    // An incomplete last frame is dropped: 10 bytes of 16-bit stereo make 2 frames, with 2 bytes
    // left over.
    size_t frames = data.size() / frameBytes;
    std::vector<float> out(frames * channels);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = data.data() + i * width;
        float v = 0;
        if (flt) {
            // The bit pattern is copied as it is; float samples are not clamped to [-1, 1] here.
            uint32_t u = Get32(p);
            std::memcpy(&v, &u, 4);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1 and 255 about
            // 0.992.
            v = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<int16_t>(Get16(p)) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go into the top of the word, and the shift back down extends the
            // sign: FF FF FF becomes 0xFFFFFF00, then -1.
            int32_t s = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
            v = static_cast<float>(s) / 8388608.0f;
        } else {
            v = static_cast<float>(static_cast<int32_t>(Get32(p)) / 2147483648.0);
        }
        out[i] = v;
    }
    auto clip = AudioClip::Create(std::move(name), channels, static_cast<int>(rate), std::move(out));
    if (!clip) error = "unsupported sample rate " + std::to_string(rate);
    return clip;
}

std::shared_ptr<AudioClip> Read(const std::string& path) {
    auto text = FileUtil::ReadFile(path);
    if (!text) {
        Log::Warning("WAV file {} cannot be read", path);
        return nullptr;
    }
    std::string error;
    // The span points into `text`, which must outlive the call.
    auto clip = Decode({reinterpret_cast<const uint8_t*>(text->data()), text->size()}, path, error);
    if (!clip) Log::Warning("WAV file {}: {}", path, error);
    return clip;
}

} // namespace engine::WavFile

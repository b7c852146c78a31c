/*
 * Checks WAV decoding and encoding against files built byte by byte in memory, so that sample
 * formats and damage the encoder does not produce can be tried as well. Le writes the numbers, Wav
 * assembles the chunks, and Decode passes the bytes to the engine under a fixed clip name. Refused
 * input must give a null clip and a reason, while sound input is compared by sample value.
 */
#include "engine/audio/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Lowest byte first, as RIFF wants: Le(0xc00000, 3) gives 00 00 c0. At most 4 bytes, since a
// 32-bit value can't be shifted by 32 or more.
std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return s;
}

/// a WAV with the given fmt fields and raw data bytes; sizes as written unless overridden
std::string Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data,
                bool extensible = false, uint32_t dataSize = 0xffffffffu) {
    std::string fmt = Le(extensible ? 0xfffe : format, 2) + Le(channels, 2) + Le(rate, 4) +
                      Le(rate * channels * bits / 8, 4) + Le(channels * bits / 8, 2) + Le(bits, 2);
    // The extension is 22 bytes: valid bits (2), channel mask (4) and a 16-byte subformat whose
    // first two bytes hold the real format tag. The rest of the subformat is filler, so the
    // decoder has to go by those two bytes.
    if (extensible) fmt += Le(22, 2) + Le(bits, 2) + Le(3, 4) + Le(format, 2) + std::string(14, '\x01');
    std::string body = "WAVE";
    body += "LIST" + Le(4, 4) + "junk"; // a chunk to skip
    body += "fmt " + Le(static_cast<uint32_t>(fmt.size()), 4) + fmt;
    // 0xffffffff means "use the true size"; another value lets a test write a size that disagrees
    // with the data.
    body += "data" + Le(dataSize == 0xffffffffu ? static_cast<uint32_t>(data.size()) : dataSize, 4) + data;
    return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

std::shared_ptr<AudioClip> Decode(const std::string& bytes, std::string& error) {
    return WavFile::Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, "t", error);
}

TEST(WavFile, EncodesAndDecodesSixteenBitPcm) {
    auto clip = AudioClip::Create("stereo", 2, 22050, {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f});
    std::string bytes = WavFile::Encode(*clip);
    // A 44-byte header plus six samples of 2 bytes.
    EXPECT_EQ(bytes.size(), 44u + 12u);
    std::string error;
    auto back = Decode(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->channels(), 2);
    EXPECT_EQ(back->frequency(), 22050);
    // samples() counts frames: six values over two channels make three.
    ASSERT_EQ(back->samples(), 3);
    // The tolerance is two 16-bit steps, since full scale 1.0 has no exact 16-bit code.
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(back->data()[i], clip->data()[i], 1.0f / 16384);
}

TEST(WavFile, DecodesTheSampleFormatsOfOtherWriters) {
    float f = -0.75f;
    uint32_t fb;
    std::memcpy(&fb, &f, 4);
    struct Case {
        const char* what;
        std::string bytes;
        float first;
    };
    // 8-bit data is unsigned around 128, so 0xc0 is (192 - 128) / 128 = 0.5. The wider integers
    // are signed: 0xc00000 in 24 bits is -4194304 / 8388608 = -0.5, which fails if the sign bit
    // isn't extended.
    const Case cases[] = {
        {"8-bit", Wav(1, 1, 8000, 8, std::string(1, '\xc0')), 0.5f},
        {"24-bit", Wav(1, 1, 8000, 24, Le(0xc00000, 3)), -0.5f},
        {"32-bit int", Wav(1, 1, 8000, 32, Le(0x40000000, 4)), 0.5f},
        {"float", Wav(3, 1, 48000, 32, Le(fb, 4)), -0.75f},
        {"extensible float", Wav(3, 2, 44100, 32, Le(fb, 4) + Le(fb, 4), true), -0.75f},
        // a writer that stopped before fixing its sizes: take what is there
        {"data size past the end", Wav(1, 1, 8000, 16, Le(0x4000, 2), false, 1000000), 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto clip = Decode(c.bytes, error);
        ASSERT_TRUE(clip) << error;
        ASSERT_GE(clip->samples(), 1);
        EXPECT_NEAR(clip->data()[0], c.first, 1e-4f);
    }
}

TEST(WavFile, RefusesWhatItCannotReadWithAReason) {
    std::string good = Wav(1, 1, 8000, 16, Le(0x4000, 2));
    std::string hugeFmt = good;
    // The fmt payload starts at byte 32, and 32 + 0xfffffff0 wraps to 16 in 32 bits. A bounds
    // check that adds in 32 bits would accept this size.
    hugeFmt.replace(hugeFmt.find("fmt ") + 4, 4, Le(0xfffffff0u, 4));
    // The six-channel case holds one whole frame of 12 bytes, so the channel count is its one
    // fault.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"cut inside the header", good.substr(0, 30)},
        {"fmt larger than the file", hugeFmt},
        {"no data chunk", good.substr(0, good.find("data"))},
        {"ADPCM", Wav(2, 1, 8000, 4, "ab")},
        {"six channels", Wav(1, 6, 8000, 16, std::string(12, '\0'))},
        {"rate zero", Wav(1, 1, 0, 16, Le(1, 2))},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::string error;
        EXPECT_FALSE(Decode(bytes, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(WavFile, ClipRefusesBadFormatsAndScrubsNonNumbers) {
    // Six values are two whole frames of three channels, so the refusal is for the channel count.
    EXPECT_FALSE(AudioClip::Create("x", 3, 44100, std::vector<float>(6)));
    EXPECT_FALSE(AudioClip::Create("x", 2, 44100, std::vector<float>(5))); // half a frame
    EXPECT_FALSE(AudioClip::Create("x", 1, 100, std::vector<float>(6)));
    auto clip = AudioClip::Create("x", 1, 8000, std::vector<float>{0.5f, std::nanf(""), std::numeric_limits<float>::infinity()});
    ASSERT_TRUE(clip);
    // NaN and infinity become silence and the rest of the clip is kept.
    EXPECT_EQ(clip->data(), (std::vector<float>{0.5f, 0, 0}));
    const int16_t pcm[] = {16384, -32768};
    auto p = AudioClip::CreateFromPcm16("p", 1, 8000, pcm);
    // Dividing by 32768 makes the lowest code exactly -1.
    EXPECT_EQ(p->data(), (std::vector<float>{0.5f, -1.0f}));
    EXPECT_FLOAT_EQ(p->length(), 2.0f / 8000);
}

} // namespace

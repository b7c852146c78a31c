// The OpenAL Soft path end to end: OpenAL Soft's wave driver writes what it mixes to a
// WAV file, which the test reads back and measures.

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using namespace engine;

namespace {

/// OpenAL Soft reads its configuration once per process, so every test of this file
/// shares one output file, named after the process so that parallel runs do not meet.
std::string Base() { return "/tmp/deadline-audio-" + std::to_string(getpid()); }
const std::string& WavePath() {
    static const std::string path = [] {
        std::ofstream(Base() + ".conf") << "[general]\ndrivers=wave\n[wave]\nfile=" << Base() << ".wav\n";
        setenv("ALSOFT_CONF", (Base() + ".conf").c_str(), 1);
        return Base() + ".wav";
    }();
    return path;
}

AudioClipPtr Tone(float seconds, float hz = 440, float amplitude = 0.5f) {
    const int rate = 44100;
    std::vector<float> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amplitude * std::sin(2 * Mathf::PI * hz * static_cast<float>(i) / rate);
    return AudioClip::Create("tone", 1, rate, std::move(s));
}

struct Output {
    float rms = -1;
    float leftRms = 0, rightRms = 0;
    float seconds = 0;
};

/// Plays a looping tone through OpenAL for about half a second of real time and
/// measures what the device wrote.
template <class Setup>
Output PlayAndMeasure(Setup setup, void (*afterFirstFrame)(AudioSource&) = nullptr) {
    const std::string& wav = WavePath();
    std::remove(wav.c_str());
    AudioSettings::backend = AudioSettings::Backend::OpenAL;
    {
        Runtime rt;
        auto* camera = GameObject::Create("Camera");
        camera->AddComponent<AudioListener>();
        auto* g = GameObject::Create("Speaker");
        auto* s = g->AddComponent<AudioSource>();
        s->clip = Tone(1.0f);
        s->loop = true;
        setup(*s);
        s->Play();
        EXPECT_STREQ(AudioEngine::Get().backendName(), "openal");
        for (int i = 0; i < 30; ++i) {
            rt.Frame(1.0f / 60.0f);
            if (i == 0 && afterFirstFrame) afterFirstFrame(*s);
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
    } // closing the device finishes the file
    AudioSettings::backend = AudioSettings::Backend::Auto;
    std::remove((Base() + ".conf").c_str()); // read once, when the first device opened

    Output out;
    auto clip = WavFile::Read(wav);
    std::remove(wav.c_str());
    if (!clip || clip->samples() == 0) return out;
    double sum = 0, left = 0, right = 0;
    const auto& d = clip->data();
    for (size_t i = 0; i < d.size(); ++i) {
        double v = d[i];
        sum += v * v;
        if (clip->channels() == 2) (i % 2 == 0 ? left : right) += v * v;
    }
    out.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(d.size())));
    out.leftRms = static_cast<float>(std::sqrt(2 * left / static_cast<double>(d.size())));
    out.rightRms = static_cast<float>(std::sqrt(2 * right / static_cast<double>(d.size())));
    out.seconds = clip->length();
    return out;
}

TEST(OpenALOutput, WritesTheToneAndSilenceWhereNothingIsHeard) {
    struct Case {
        const char* what;
        void (*setup)(AudioSource&);
        bool audible;
    };
    const Case cases[] = {
        {"full volume", [](AudioSource&) {}, true},
        {"volume 0", [](AudioSource& s) { s.volume = 0; }, false},
        {"beyond maxDistance",
         [](AudioSource& s) {
             s.spatialBlend = 1;
             s.maxDistance = 20;
             s.transform()->SetPosition({0, 0, 25});
         },
         false},
        {"muted by the mixer",
         [](AudioSource& s) {
             static auto mixer = AudioMixer::Create();
             mixer->master()->SetVolumeDb(-80);
             s.outputAudioMixerGroup = mixer->master();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Output out = PlayAndMeasure(c.setup);
        ASSERT_GE(out.rms, 0) << "no WAV written";
        EXPECT_GT(out.seconds, 0.3f);
        if (c.audible) {
            // a 0.5 sine has an RMS of 0.35; the file also holds some silence before and after
            EXPECT_GT(out.rms, 0.1f);
        } else {
            EXPECT_LT(out.rms, 1e-3f);
        }
    }
}

TEST(OpenALOutput, PansASoundToItsSide) {
    Output out = PlayAndMeasure([](AudioSource& s) {
        s.spatialBlend = 1;
        s.transform()->SetPosition({5, 0, 0}); // to the listener's right
    });
    ASSERT_GE(out.rms, 0) << "no WAV written";
    EXPECT_GT(out.rightRms, 2 * out.leftRms);
}

TEST(OpenALOutput, SetTimeMovesWhatTheDevicePlays) {
    // 1.5 s of silence, then the tone: only a jump past the silence is heard in 0.5 s
    auto setup = [](AudioSource& s) {
        std::vector<float> d(44100 * 3 / 2, 0.0f);
        AudioClipPtr tone = Tone(0.5f);
        d.insert(d.end(), tone->data().begin(), tone->data().end());
        s.clip = AudioClip::Create("late tone", 1, 44100, std::move(d));
        s.loop = false;
    };
    Output plain = PlayAndMeasure(setup);
    Output moved = PlayAndMeasure(setup, [](AudioSource& s) { s.SetTime(1.5f); });
    ASSERT_GE(plain.rms, 0) << "no WAV written";
    ASSERT_GE(moved.rms, 0) << "no WAV written";
    EXPECT_LT(plain.rms, 1e-3f);
    EXPECT_GT(moved.rms, 0.1f);
}

} // namespace

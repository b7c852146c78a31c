/*
 * Checks how loud a sound ends up, from the conversion of decibels through exposed parameters and
 * nested groups to the gain of a playing source. A parameter set by name changes its group's
 * volume, a group multiplies its gain with those of its parents, and a source multiplies that with
 * its own volume and the listener's. The mixer tests need no runtime, while the source tests tick
 * one with the null backend.
 */
#include "tests/engine/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using audio_test::AudioWorld;
using audio_test::Clip;

namespace {

TEST(AudioMixer, DecibelsToGain) {
    struct Case {
        float dB, gain;
    };
    // Gain is 10^(dB/20), so -20 dB gives 0.1. The ends are clamped: -80 and below count as
    // silence, and 40 dB, which would be 100, is held to the 10 that 20 dB gives.
    for (Case c : {Case{0, 1}, Case{-6.0206f, 0.5f}, Case{-20, 0.1f}, Case{6.0206f, 2}, Case{20, 10}, Case{-80, 0},
                   Case{-200, 0}, Case{40, 10}}) {
        SCOPED_TRACE(c.dB);
        EXPECT_NEAR(AudioMixer::DbToGain(c.dB), c.gain, 1e-4f);
    }
    EXPECT_NEAR(AudioMixer::GainToDb(0.5f), -6.0206f, 1e-3f);
    EXPECT_FLOAT_EQ(AudioMixer::GainToDb(1), 0);
    // The logarithm of 0 is minus infinity, so the result stops at the floor of -80; a value that
    // is not a number ends there too.
    EXPECT_FLOAT_EQ(AudioMixer::GainToDb(0), -80);
    EXPECT_FLOAT_EQ(AudioMixer::GainToDb(std::nanf("")), -80);
}

TEST(AudioMixer, ExposedParametersSetAndGetInDecibels) {
    auto mixer = AudioMixer::Create();
    auto music = mixer->AddGroup("Music");
    ASSERT_TRUE(mixer->ExposeVolume("MusicVolume", music));
    EXPECT_FALSE(mixer->ExposeVolume("MusicVolume", mixer->master())); // name taken
    // The temporary mixer is gone after this statement, and foreign keeps its group alive. A group
    // of another mixer cannot be exposed here.
    auto foreign = AudioMixer::Create()->master();
    EXPECT_FALSE(mixer->ExposeVolume("Other", foreign));

    EXPECT_TRUE(mixer->SetFloat("MusicVolume", -6.02f));
    // A value no call would return, so the check below proves that GetFloat wrote to it.
    float dB = 123;
    EXPECT_TRUE(mixer->GetFloat("MusicVolume", dB));
    EXPECT_FLOAT_EQ(dB, -6.02f);
    EXPECT_NEAR(music->gain(), 0.5f, 1e-3f);

    EXPECT_TRUE(mixer->SetFloat("MusicVolume", -300)); // clamped to silence
    mixer->GetFloat("MusicVolume", dB);
    EXPECT_FLOAT_EQ(dB, -80);
    EXPECT_FLOAT_EQ(music->gain(), 0);

    // A refused value leaves the earlier one in force, here the clamped -80.
    EXPECT_FALSE(mixer->SetFloat("MusicVolume", std::nanf("")));
    mixer->GetFloat("MusicVolume", dB);
    EXPECT_FLOAT_EQ(dB, -80);

    // An unknown name must leave the caller's variable as it was.
    dB = 7;
    EXPECT_FALSE(mixer->SetFloat("Nope", 0));
    EXPECT_FALSE(mixer->GetFloat("Nope", dB));
    EXPECT_FLOAT_EQ(dB, 7);

    EXPECT_TRUE(mixer->ClearFloat("MusicVolume"));
    EXPECT_FLOAT_EQ(music->gain(), 1);
}

TEST(AudioMixer, GroupGainIsTheProductUpToMaster) {
    auto mixer = AudioMixer::Create();
    auto effects = mixer->AddGroup("Effects");
    auto guns = mixer->AddGroup("Guns", effects);
    mixer->master()->SetVolumeDb(-6.0206f);
    effects->SetVolumeDb(-6.0206f);
    // 0.5 from the master times 0.5 from Effects times 1 for Guns itself.
    EXPECT_NEAR(guns->gain(), 0.25f, 1e-4f);
    EXPECT_EQ(mixer->FindGroup("Guns"), guns);
    EXPECT_EQ(guns->parent(), effects);
    // a group outlives its mixer for the sources that still route to it
    std::weak_ptr<AudioMixer> weak = mixer;
    mixer.reset();
    // Expiry shows that the groups do not own the mixer, though guns still reaches its parents to
    // work out its gain.
    EXPECT_TRUE(weak.expired());
    EXPECT_NEAR(guns->gain(), 0.25f, 1e-4f);
}

class AudioGainTest : public AudioWorld {};

TEST_F(AudioGainTest, VolumeTimesMixerGroupTimesListenerVolume) {
    auto mixer = AudioMixer::Create();
    auto music = mixer->AddGroup("Music");
    mixer->ExposeVolume("MusicVolume", music);
    struct Case {
        float volume, dB, listener, gain;
    };
    // The third case is 0.5 * 0.5 * 1 = 0.25. The last two show the source's volume clamped to
    // 0..1: 3 counts as 1 and -1 as 0.
    for (Case c : {Case{1, 0, 1, 1}, Case{1, -6.0206f, 1, 0.5f}, Case{0.5f, -6.0206f, 1, 0.25f}, Case{1, -80, 1, 0},
                   Case{0.8f, 0, 0.5f, 0.4f}, Case{3, 0, 1, 1}, Case{-1, 0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " dB " << c.dB << " listener " << c.listener);
        AudioSource* s = Source(Clip(1.0f));
        s->outputAudioMixerGroup = music;
        s->volume = c.volume;
        mixer->SetFloat("MusicVolume", c.dB);
        AudioListener::volume = c.listener;
        s->Play();
        Tick();
        EXPECT_NEAR(s->audibleGain(), c.gain, 1e-4f);
        s->Stop();
    }
    AudioListener::volume = 1;
}

TEST_F(AudioGainTest, MuteSilencesButKeepsPlaying) {
    AudioSource* s = Source(Clip(1.0f));
    s->mute = true;
    s->Play();
    Tick(31);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(s->audibleGain(), 0);
    // A silent source gives up its output voice but its time runs on, so once unmuted it is heard
    // from where it would have been.
    EXPECT_TRUE(s->isVirtual());
    s->mute = false;
    Tick();
    EXPECT_FLOAT_EQ(s->audibleGain(), 1);
    EXPECT_FALSE(s->isVirtual());
}

} // namespace

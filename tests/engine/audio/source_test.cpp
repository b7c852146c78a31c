/*
 * Follows audio sources through play, pause, seek, loop, one-shots, disabling and destruction,
 * ticking frames and comparing each source's own time with the voices of the null backend. Calls
 * on a source take effect on the output at the next update, so most checks of voices come after a
 * tick. That first update only starts the sound, which is why 31 ticks stand for half a second at
 * 60 frames a second.
 */
#include "tests/engine/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using audio_test::AudioWorld;
using audio_test::Clip;

namespace {

class AudioSourceTest : public AudioWorld {
protected:
    /// frames ticked until the source stops, or -1 after `limit`
    int FramesUntilStopped(AudioSource* s, int limit = 2000) {
        // Tests before ticking, so a source that has already stopped gives 0.
        for (int i = 0; i < limit; ++i) {
            if (!s->isPlaying()) return i;
            Tick();
        }
        return -1;
    }
};

TEST_F(AudioSourceTest, NonLoopingSoundEndsAfterLengthOverPitch) {
    struct Case {
        float length, pitch;
    };
    // The sounds last 60, 30, 60 and 80 frames: the last is 2 / 1.5 = 1.33 s.
    for (Case c : {Case{1.0f, 1.0f}, Case{1.0f, 2.0f}, Case{0.5f, 0.5f}, Case{2.0f, 1.5f}}) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " pitch " << c.pitch);
        AudioSource* s = Source(Clip(c.length));
        s->pitch = c.pitch;
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        Tick(6); // the first update only starts it; 5 frames of playback follow
        // time() counts seconds of the clip, not of the clock: at pitch 2, five frames advance it
        // by 10/60 s.
        EXPECT_NEAR(s->time(), 5 * frameTime * c.pitch, 1e-4f);
        float expectedFrames = c.length / c.pitch / frameTime;
        // Adds the six frames already ticked. The tolerance below leaves room for the starting
        // frame and for rounding.
        int frames = 6 + FramesUntilStopped(s);
        EXPECT_NEAR(frames, expectedFrames, 1.5f);
        // A sound that has run out is rewound and does not stay at its end.
        EXPECT_FLOAT_EQ(s->time(), 0.0f);
    }
}

TEST_F(AudioSourceTest, LoopKeepsPlayingAndWrapsTime) {
    AudioSource* s = Source(Clip(1.0f));
    s->loop = true;
    s->Play();
    Tick(1 + 150); // 2.5 s
    EXPECT_TRUE(s->isPlaying());
    // 2.5 s into a clip of 1 s is two full passes and a half.
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
    // the output was started once and left to loop by itself, never restarted
    EXPECT_FLOAT_EQ(Backend().voices()[0].offset, 0.0f);
    EXPECT_TRUE(Backend().voices()[0].params.loop);
    // Half a pass, 30 frames, is left, so 35 are enough to reach its end.
    s->loop = false; // the current pass ends the sound
    Tick(35);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlaysOnWhileTimeScaleIsZeroButPauseHoldsIt) {
    AudioSource* s = Source(Clip(2.0f));
    s->Play();
    // Audio time does not follow the game's time scale, so the clip still advances half a second.
    Time::timeScale = 0;
    Tick(31);
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);

    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    Tick(60);
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
    // A paused source holds no output voice, so others can use it; UnPause has to get one again.
    EXPECT_EQ(AudioEngine::Get().realVoiceCount(), 0);

    s->UnPause();
    Tick(31); // like Play, the first update only resumes it
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 1.0f, 1e-3f);
    // back on an output voice where it left off
    EXPECT_EQ(AudioEngine::Get().realVoiceCount(), 1);
    // offset is where the voice was started, so it stays at 0.5 while time() has moved on to 1.0.
    EXPECT_NEAR(Backend().voices()[0].offset, 0.5f, 1e-3f);
}

TEST_F(AudioSourceTest, ListenerPauseHoldsAllButSourcesThatIgnoreIt) {
    AudioSource* game = Source(Clip(2.0f));
    AudioSource* menu = Source(Clip(2.0f));
    menu->ignoreListenerPause = true;
    game->Play();
    menu->Play();
    // Set after both have been told to play but before any update, so game never gets past 0.
    AudioListener::pause = true;
    Tick(31);
    AudioListener::pause = false;
    EXPECT_FLOAT_EQ(game->time(), 0.0f);
    EXPECT_NEAR(menu->time(), 0.5f, 1e-3f);
}

TEST_F(AudioSourceTest, SetTimeMovesPlaybackAndRestartsTheOutputThere) {
    AudioSource* s = Source(Clip(2.0f));
    s->Play();
    // Lets the voice start at 0 first, so that the offset checked below can only come from a
    // restart.
    Tick();
    s->SetTime(1.25f);
    Tick();
    EXPECT_NEAR(Backend().voices()[0].offset, 1.25f, 1e-4f);
    s->SetTime(99.0f); // clamped into the clip: it plays out at once
    // The clamp stops short of the clip's length, so the source is still playing until the next
    // updates carry it over the end.
    EXPECT_LT(s->time(), 2.0f);
    Tick(2);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayOnTopAndStopWithTheSource) {
    AudioSource* s = Source(Clip(2.0f));
    s->volume = 0.5f;
    s->PlayOneShot(Clip(0.5f, "shot"), 0.5f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f); // time belongs to the main clip
    Tick();
    // The source's volume of 0.5 times the one-shot's own scale of 0.5.
    EXPECT_FLOAT_EQ(s->audibleGain(), 0.25f);
    s->Play();
    s->PlayOneShot(Clip(0.5f, "shot"));
    Tick();
    // One for the main clip and one for each of the two one-shots, as a new one does not replace
    // the last.
    EXPECT_EQ(AudioEngine::Get().realVoiceCount(), 3);

    // A one-shot of half a second lasts 30 frames, while the main clip has 2 s.
    Tick(35); // the one-shots end, the main clip plays on
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(AudioEngine::Get().realVoiceCount(), 1);

    s->PlayOneShot(Clip(0.5f, "shot"));
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    Tick();
    EXPECT_EQ(AudioEngine::Get().realVoiceCount(), 0);
}

TEST_F(AudioSourceTest, DisablingStopsAndEnablingPlaysOnAwakeAgain) {
    AudioSource* s = Source(Clip(2.0f));
    s->Play();
    Tick(10);
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    Tick();
    EXPECT_EQ(AudioEngine::Get().realVoiceCount(), 0);

    {
        Log::Capture log;
        s->Play(); // refused while inactive
        EXPECT_FALSE(s->isPlaying());
        EXPECT_TRUE(log.Contains("disabled audio source"));
    }
    // Enabling starts the clip from the beginning and does not resume the ten frames played
    // before.
    s->gameObject()->SetActive(true); // playOnAwake
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);

    s->SetEnabled(false);
    // Cleared while the source is disabled, so enabling it has nothing to start.
    s->playOnAwake = false;
    s->SetEnabled(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, TemplateInstancesPlayOnAwakeButTheTemplateNever) {
    AudioClipPtr groan = Clip(1.0f, "groan");
    // The factory holds groan by value, so it shares ownership of the clip for as long as it is
    // registered.
    Resources::Register("Test/Zombie", [groan] {
        auto* g = GameObject::Create("Zombie");
        auto* s = g->AddComponent<AudioSource>();
        s->clip = groan;
        s->spatialBlend = 1;
        return g;
    });
    AudioSource* templ = Resources::Load<AudioSource>("Test/Zombie");
    ASSERT_TRUE(templ);
    AudioSource* live = Instantiate(templ, Vector3{0, 0, 3}, Quaternion{});
    Tick();
    EXPECT_TRUE(live->isPlaying());
    EXPECT_FALSE(templ->isPlaying());
    // One voice for the instance, which confirms that the template takes none.
    EXPECT_EQ(AudioEngine::Get().realVoiceCount(), 1);
    // The registry is static and would otherwise carry this template into later tests.
    Resources::ClearRegistry();
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOldOne) {
    AudioSource* s = Source(Clip(2.0f));
    s->Play();
    Tick(5);
    s->clip = Clip(2.0f, "other");
    // The change is acted on in the update. The new clip does not take over the playback and needs
    // a Play of its own.
    Tick();
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    Tick();
    EXPECT_EQ(Backend().voices()[0].clip, s->clip);
}

TEST_F(AudioSourceTest, DestroyedSourceFreesItsVoice) {
    AudioSource* s = Source(Clip(2.0f));
    s->Play();
    Tick();
    EXPECT_EQ(AudioEngine::Get().realVoiceCount(), 1);
    Destroy(s->gameObject());
    // Destroy does not take effect at once, unlike DestroyImmediate, so the frames have to run
    // before the voice is free.
    Tick(2);
    EXPECT_EQ(AudioEngine::Get().realVoiceCount(), 0);
    // The voice lets go of its clip as well, so a destroyed source does not keep samples in memory
    // through the backend.
    EXPECT_FALSE(Backend().voices()[0].clip);
}

TEST_F(AudioSourceTest, SilentBadValuesInsteadOfBrokenOutput) {
    AudioSource* s = Source(Clip(1.0f));
    s->volume = std::nanf("");
    s->pitch = std::nanf("");
    s->Play();
    Tick(10);
    EXPECT_TRUE(s->isPlaying()); // a pitch that is not a number holds the sound
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    EXPECT_FLOAT_EQ(s->audibleGain(), 0.0f);
    s->pitch = -1; // no reverse playback: held as well
    Tick(10);
    EXPECT_FLOAT_EQ(s->time(), 0.0f);

    // a 3D sound at a position that is not a number among others that compete for voices
    s->volume = 1;
    s->pitch = 1;
    s->spatialBlend = 1;
    // Comparisons with NaN are false both ways, which would upset any ranking of sources by
    // loudness; a gain of 0 gives this one a definite place.
    s->transform()->SetPosition({std::nanf(""), 0, 0});
    // With s, 41 sources compete for the fixture's default of 32 voices, so the ranking really has
    // to choose.
    for (int i = 0; i < 40; ++i) Source(Clip(1.0f), {0, 0, static_cast<float>(i)})->Play();
    Tick();
    EXPECT_FLOAT_EQ(s->audibleGain(), 0.0f);
    EXPECT_EQ(AudioEngine::Get().realVoiceCount(), 32);
}

TEST_F(AudioSourceTest, WithoutAListenerEverythingIsSilentButKeepsTime) {
    // Removed immediately, so that no update with a listener comes between this and Play.
    DestroyImmediate(listenerObject);
    AudioSource* s = Source(Clip(1.0f));
    Log::Capture log;
    s->Play();
    Tick(31);
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(s->audibleGain(), 0.0f);
    EXPECT_TRUE(s->isVirtual());
    // Reported once over 31 frames, not once per frame.
    EXPECT_EQ(log.Count("no audio listener"), 1);
}

} // namespace

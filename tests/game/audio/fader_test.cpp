/*
 * Checks the volume fades one frame at a time, on sources made directly and without a box or pool.
 * Starting a fade runs its first step inside the call and records it in a static dictionary under
 * the source's instance id, and later ticks move the volume until it lands exactly on 0 or 1.
 * Frame counts therefore start at 1, and the dictionary entry goes away on the tick after the last
 * step. The fixture supplies the fader that runs the routines; one test removes it to show what
 * happens without.
 */
#include "tests/game/audio/AudioBoxWorld.h"

#include <cmath>

namespace {

using namespace engine;
using Tavrin::AudioFader;
using game_audio_test::AudioBoxWorld;
using game_audio_test::Clip;

class AudioFaderTest : public AudioBoxWorld {
protected:
    AudioFaderTest() { GameObject::Create("Fader")->AddComponent<AudioFader>(); }

    // The 30 s clip outlasts the longest wait here, 1000 frames or about 17 s, so a source that
    // stops was stopped by the fader and did not run out.
    AudioSource* PlayingSource(bool loop = false) {
        auto* s = GameObject::Create("Source")->AddComponent<AudioSource>();
        s->clip = Clip(30);
        s->loop = loop;
        s->Play();
        return s;
    }
    // Needs a live source, since the id is read from it; a test that destroys its source looks at
    // the whole dictionary instead.
    static bool Fading(const AudioSource* s) { return AudioFader::fadeDict.count(s->GetInstanceID()) == 1; }
};

TEST_F(AudioFaderTest, FadeInStartsFromSilenceAndRisesByTheFrameTime) {
    AudioSource* s = PlayingSource();
    // A start other than 0 shows that a fade-in resets the volume: 0 plus one step, not 0.7 plus
    // one step.
    s->volume = 0.7f;
    AudioFader::FadeIn(s, 1, 5);
    // the routine's first step runs inside the call; the delay is only recorded
    EXPECT_FLOAT_EQ(s->volume, frameTime);
    ASSERT_TRUE(Fading(s));
    const AudioFader::Fade& fade = AudioFader::fadeDict.at(s->GetInstanceID());
    EXPECT_EQ(fade.delay, 5.0f);
    EXPECT_EQ(fade.duration, 1.0f);
    EXPECT_FLOAT_EQ(fade.volume, frameTime);
    EXPECT_EQ(fade.audioSource.get(), s);

    int frames = 1;
    float last = s->volume;
    while (s->volume < 1 && frames < 200) {
        Tick();
        ++frames;
        // The last step is cut short to land on 1, so it is left out of the step check.
        if (s->volume < 1) {
            EXPECT_NEAR(s->volume - last, frameTime, 1e-4f);
        }
        last = s->volume;
    }
    EXPECT_EQ(s->volume, 1.0f) << "never overshoots";
    EXPECT_NEAR(frames, 60, 1);
    Tick();
    EXPECT_FALSE(Fading(s));
    EXPECT_TRUE(s->isPlaying());
}

// The duration sets the speed, not the time to the target: from 0.5 with a duration of 2 s, the
// volume falls by 0.5 per second and is silent after 1 s.
TEST_F(AudioFaderTest, AFadeMovesOneFullUnitPerDurationWhateverItsStart) {
    struct Case {
        float startVolume;
        bool fadeIn;
        float duration;
        float seconds;
    } cases[] = {
        {1.0f, false, 1.0f, 1.0f},
        {0.5f, false, 2.0f, 1.0f},
        {0.25f, false, 0.5f, 0.125f},
        {0.3f, true, 0.5f, 0.5f}, // a fade-in always starts at 0
        {0.0f, true, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        AudioSource* s = PlayingSource();
        s->volume = c.startVolume;
        if (c.fadeIn) AudioFader::FadeIn(s, c.duration);
        else AudioFader::FadeOut(s, c.duration);
        const float target = c.fadeIn ? 1.0f : 0.0f;
        int frames = 1;
        while (s->volume != target && frames < 1000) {
            Tick();
            ++frames;
        }
        // The tolerance covers rounding up to whole frames: 0.125 s is 7.5 frames, so the fade
        // takes 8.
        EXPECT_NEAR(frames * frameTime, c.seconds, 1.5f * frameTime)
            << "from " << c.startVolume << " over " << c.duration;
        Tick();
        EXPECT_FALSE(Fading(s));
    }
}

TEST_F(AudioFaderTest, ANewFadeCancelsTheRunningOneAndStartsWhereItStood) {
    AudioSource* s = PlayingSource();
    AudioFader::FadeIn(s, 2);
    // With the step inside the call this makes 30 steps of 1/120 each, which is 0.25.
    Tick(29);
    const float reached = s->volume;
    ASSERT_NEAR(reached, 0.25f, 0.01f);
    // The handle is copied out now because the new fade replaces the dictionary entry.
    const CoroutineHandle fadeIn = AudioFader::fadeDict.at(s->GetInstanceID()).routine;

    AudioFader::FadeOut(s, 1);
    EXPECT_FALSE(fadeIn.IsRunning());
    EXPECT_NEAR(s->volume, reached - frameTime, 1e-4f);
    EXPECT_EQ(AudioFader::fadeDict.size(), 1u);
    // a fade-in still running would cancel the fall frame by frame
    for (int i = 0; i < 5; ++i) {
        const float before = s->volume;
        Tick();
        EXPECT_NEAR(before - s->volume, frameTime, 1e-4f);
    }
}

TEST_F(AudioFaderTest, ZeroDurationsActAtOnceAndRegisterNothing) {
    AudioSource* s = PlayingSource();
    s->volume = 0.4f;
    // Without a duration, a fade-out is a plain stop and a fade-in a plain play; the volume stays
    // at 0.4 through both.
    AudioFader::FadeOut(s, 0);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(Fading(s));

    AudioFader::FadeIn(s, -1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(Fading(s));
    EXPECT_FLOAT_EQ(s->volume, 0.4f);
}

TEST_F(AudioFaderTest, StopFadeLeavesTheVolumeAndAFinishedFadeOutLeavesTheSourcePlaying) {
    AudioSource* kept = PlayingSource(true);
    AudioSource* done = PlayingSource(true);
    AudioFader::FadeOut(kept, 1);
    AudioFader::FadeOut(done, 0.25f);
    // Eleven steps bring the 1 s fade to about 0.82, while the 0.25 s one needs 15 and finishes
    // during the later ticks.
    Tick(10);
    AudioFader::StopFade(kept);
    const float held = kept->volume;
    EXPECT_GT(held, 0.5f);
    EXPECT_FALSE(Fading(kept));
    Tick(30);
    EXPECT_EQ(kept->volume, held);
    EXPECT_EQ(done->volume, 0.0f);
    EXPECT_FALSE(Fading(done));
    EXPECT_TRUE(done->isPlaying()) << "silent, but still looping until someone stops it";
    AudioFader::StopFade(done); // no fade: nothing happens
    EXPECT_TRUE(done->isPlaying());
}

TEST_F(AudioFaderTest, ASourceDestroyedMidFadeEndsItsFade) {
    AudioSource* s = PlayingSource();
    AudioFader::FadeIn(s, 1);
    const CoroutineHandle routine = AudioFader::fadeDict.at(s->GetInstanceID()).routine;
    Destroy(s->gameObject());
    // Gives the destruction and then the routine a frame to run; the routine has to notice the
    // dead source and remove its own entry.
    Tick(2);
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_TRUE(AudioFader::fadeDict.empty());
}

TEST_F(AudioFaderTest, TimeScaleZeroHoldsAFade) {
    AudioSource* s = PlayingSource();
    AudioFader::FadeOut(s, 1);
    Tick(6);
    const float held = s->volume;
    // Frames still run but bring no game time, so the fade keeps its entry and goes on once the
    // scale is restored.
    Time::timeScale = 0;
    Tick(60);
    EXPECT_EQ(s->volume, held);
    EXPECT_TRUE(Fading(s));
    Time::timeScale = 1;
    Tick(3);
    EXPECT_LT(s->volume, held);
}

TEST_F(AudioFaderTest, AFadeToTheVolumeAlreadyThereEndsAfterAFrame) {
    AudioSource* s = PlayingSource();
    s->volume = 0;
    AudioFader::FadeOut(s, 1);
    // Even with nothing left to change, a fade with a positive duration is registered and ends on
    // a later frame, so callers may see it as running until then.
    EXPECT_TRUE(Fading(s));
    Tick();
    EXPECT_FALSE(Fading(s));
    EXPECT_EQ(s->volume, 0.0f);
}

TEST_F(AudioFaderTest, ASecondFaderRemovesItselfAndKeepsItsObject) {
    AudioFader* first = AudioFader::Instance();
    ASSERT_NE(first, nullptr);
    GameObject* other = GameObject::Create("Other");
    // Just the component goes, unlike a surplus audio box, which takes its whole object with it.
    Ref<AudioFader> second = other->AddComponent<AudioFader>();
    Tick();
    EXPECT_EQ(AudioFader::Instance(), first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(Ref<GameObject>(other));
}

TEST_F(AudioFaderTest, WithoutAFaderAFadeLandsAtItsEnd) {
    Destroy(AudioFader::Instance());
    Tick();
    ASSERT_EQ(AudioFader::Instance(), nullptr);
    AudioSource* s = PlayingSource();
    s->volume = 0.6f;
    AudioFader::FadeOut(s, 1);
    // The end state matches a finished fade-out: silent, still playing and not registered.
    EXPECT_EQ(s->volume, 0.0f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(AudioFader::fadeDict.empty());
}

} // namespace

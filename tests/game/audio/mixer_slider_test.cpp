/*
 * Covers the conversion between amplitude and decibels, the component that carries a slider's
 * value to an exposed mixer parameter, and the helper that plays clips by name. The slider tests
 * share a mixer with one exposed volume and read it back after each change. The component takes
 * its first reading on the tick after its fields are set and then follows the slider while
 * enabled. The helper test follows a static audio source through a scene change.
 */
#include "tests/game/audio/AudioBoxWorld.h"

#include "game/audio/AudioHelper.h"
#include "game/audio/AudioMixerSlider.h"

#include <cmath>

namespace {

using namespace engine;
using Tavrin::AudioHelper;
using Tavrin::AudioMixerSlider;
using game_audio_test::AudioBoxWorld;
using game_audio_test::Clip;

TEST(AudioMixerSliderDecibels, AmplitudeAndDecibelsConvertBothWays) {
    struct Case {
        float pa, db;
    } toDb[] = {{1, 0}, {0.5f, -6.0206f}, {0, -80}, {0.0001f, -80}, {-3, -80}, {2, 6.0206f}, {10, 20}, {100, 20}};
    // The level is 20 * log10(amplitude), held to -80..20 dB: 0.5 gives -6.0206, zero and negative
    // amplitudes give -80, and 100, which would be 40 dB, gives 20.
    for (const Case& c : toDb) EXPECT_NEAR(AudioMixerSlider::Pa2Db(c.pa), c.db, 1e-3f) << "amplitude " << c.pa;

    Case toPa[] = {{1, 0}, {0.5f, -6.0206f}, {0.0001f, -80}, {0.0001f, -200}, {10, 20}, {10, 60}, {0.1f, -20}};
    // The reverse is 10^(dB / 20) with the same limits on the input: -200 counts as -80 and gives
    // 0.0001, and 60 counts as 20 and gives 10.
    for (const Case& c : toPa) EXPECT_NEAR(AudioMixerSlider::Db2Pa(c.db), c.pa, 1e-5f) << c.db << " dB";
    for (float pa : {0.001f, 0.3f, 0.75f, 3.0f}) EXPECT_NEAR(AudioMixerSlider::Db2Pa(AudioMixerSlider::Pa2Db(pa)), pa, 1e-5f);
}

class AudioMixerSliderTest : public AudioBoxWorld {
protected:
    AudioMixerSliderTest() {
        mixer = AudioMixer::Create();
        EXPECT_TRUE(mixer->ExposeVolume("MusicVolume", mixer->AddGroup("Music")));
    }
    float MusicDb() {
        // Starts above the 20 dB limit, so a read that leaves the variable untouched cannot match
        // an expected level.
        float dB = 99;
        EXPECT_TRUE(mixer->GetFloat("MusicVolume", dB));
        return dB;
    }
    AudioMixerPtr mixer;
};

TEST_F(AudioMixerSliderTest, TheMixerFollowsTheSliderWhileEnabled) {
    GameObject* g = GameObject::Create("MusicSlider");
    auto* slider = g->AddComponent<ui::Slider>();
    slider->SetValue(0.5f);
    int stored = 0; // another listener, like the one that keeps the value in the preferences
    slider->onValueChanged.AddListener([&stored](float) { ++stored; });
    auto* bound = g->AddComponent<AudioMixerSlider>();
    bound->audioMixer = mixer;
    bound->parameterName = "MusicVolume";
    // fields are set after creation here, so the first reading happens when it first runs
    slider->SetValueWithoutNotify(0.25f);
    Tick();
    // 0.25 was set without notifying listeners, so this level can come only from the component
    // reading the slider itself: 20 * log10(0.25) is -12.041.
    EXPECT_NEAR(MusicDb(), -12.041f, 1e-3f);

    slider->SetValue(1);
    EXPECT_NEAR(MusicDb(), 0.0f, 1e-4f);
    slider->SetValue(0);
    EXPECT_EQ(MusicDb(), -80.0f);

    bound->SetEnabled(false);
    slider->SetValue(0.5f);
    EXPECT_EQ(MusicDb(), -80.0f);
    // The three are the changes to 1, 0 and 0.5. The first SetValue came before this listener was
    // added, and the 0.25 was set silently.
    EXPECT_EQ(stored, 3) << "disabling the binding leaves the slider's other listeners";

    bound->SetEnabled(true);
    EXPECT_NEAR(MusicDb(), -6.0206f, 1e-3f) << "catches up when enabled again";
    slider->SetValue(0.1f);
    EXPECT_NEAR(MusicDb(), -20.0f, 1e-3f);
    // One is the counter and one the binding: switching off and on again must not leave a second
    // binding behind.
    EXPECT_EQ(slider->onValueChanged.listenerCount(), 2u);
}

TEST_F(AudioMixerSliderTest, AnUnknownParameterWarnsOnce) {
    GameObject* g = GameObject::Create("Slider");
    auto* slider = g->AddComponent<ui::Slider>();
    auto* bound = g->AddComponent<AudioMixerSlider>();
    bound->audioMixer = mixer;
    bound->parameterName = "Nope";
    Log::Capture log;
    Tick();
    slider->SetValue(0.7f);
    // The first reading and the later change both aim at the missing name, yet a single line is
    // logged.
    EXPECT_EQ(log.Count("has no parameter Nope"), 1);
    EXPECT_EQ(MusicDb(), 0.0f);
}

class AudioHelperTest : public AudioBoxWorld {};

TEST_F(AudioHelperTest, PlaysNamedClipsOnceOnASharedSourceRemadePerScene) {
    Log::Capture log;
    AudioClipPtr click = Clip(0.2f, "click"), other = Clip(0.2f, "other"), coin = Clip(0.2f, "coin");
    AudioHelper helper({{"click", click}, {"coin", coin}, {"click", other}});
    EXPECT_TRUE(log.Contains("Awake AudioHelper"));

    // Even a name that is not found leaves the shared source in place, with nothing playing.
    helper.Play("missing");
    ASSERT_TRUE(AudioHelper::audioSource);
    AudioSource* shared = AudioHelper::audioSource.get();
    EXPECT_EQ(shared->gameObject()->name, "AudioHelper");
    EXPECT_FALSE(shared->isPlaying());
    EXPECT_EQ(helper.audioDictionary.size(), 2u);
    EXPECT_EQ(helper.audioDictionary.at("click"), click) << "a repeated name keeps its first clip";

    helper.Play("click");
    EXPECT_TRUE(shared->isPlaying());
    EXPECT_FALSE(shared->loop);
    Tick(20);
    EXPECT_FALSE(shared->isPlaying()) << "played once";

    SceneManager::Register("Elsewhere", [] { GameObject::Create("Nothing"); });
    SceneManager::LoadSceneNow("Elsewhere");
    Tick();
    // The source goes with its scene and the static reference then tests false, which lets the
    // next Play make a new one.
    EXPECT_FALSE(AudioHelper::audioSource);
    helper.Play("coin");
    ASSERT_TRUE(AudioHelper::audioSource);
    EXPECT_TRUE(AudioHelper::audioSource->isPlaying());
}

} // namespace

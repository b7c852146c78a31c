/*
 * Checks the game's real sound content in place of made-up clips: that the names in use resolve,
 * that the sample data is audible and varied, and that the assets are routed to pools with the
 * right mixer group and range. The fixture registers the content and creates the live box before
 * each test, on top of the null backend and camera set up by its base. The clip tests read samples
 * straight from the content functions, while the routing tests play through the box and inspect
 * the sources it returns.
 */
#include "tests/game/audio/AudioBoxWorld.h"
#include "tests/support/Assets.h"

#include "content/audio/AudioContent.h"
#include "content/audio/SoundTable.h"
#include "game/audio/AudioHelper.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace engine;
using namespace game;
using game_audio_test::AudioBoxWorld;

// The box here is the one the content code creates, so the pools list kept by the base fixture
// stays empty and tests reach pools through the returned sources.
class AudioContentTest : public AudioBoxWorld {
protected:
    AudioContentTest() {
        content::audio::Register();
        content::audio::CreateAudioBox();
    }
};

// every locator the game plays by name
const char* const kGameLocators[] = {
    "ui/click", "ui/error", "ui/win", "ui/reward_supplement", "ui/reward_badge", "ui/coin_long", "ui/fail/first",
    "ui/paint", "ui/unlock_vehicle", "ui/upgrade_vehicle/0", "ui/upgrade_vehicle/1", "ui/vehicle_crash",
    "ui/iap_small", "music/world", "music/map1", "music/map2", "music/map3", "effect/body_crash",
    "effect/explosion_body", "effect/impact_metal", "effect/zombie_attack/diff", "effect/zombie_hurt/diff",
    "effect/zombie/diff", "effect/zombie_vomit/diff", "effect/gate_move", "effect/bullet_hit_metal/diff",
    "far_effect/gun_boss", "far_effect/explosion/diff", "far_effect/splat", "far_effect/impact_metal",
    "far_effect/vehicle_crash",
};

TEST_F(AudioContentTest, EveryLocatorOfTheGameResolvesToAClip) {
    for (const char* locator : kGameLocators) EXPECT_NE(AudioBox::AudioClip(locator), nullptr) << locator;

    // the stage profiles name their music; whatever they name must exist
    const std::filesystem::path stages = testing_support::AssetPath("stages");
    // This has to be fatal, because the directory iterator below throws when the folder does not
    // exist.
    ASSERT_TRUE(std::filesystem::is_directory(stages)) << stages;
    for (const auto& file : std::filesystem::directory_iterator(stages)) {
        if (file.path().extension() != ".json") continue;
        std::ifstream in(file.path());
        // With exceptions switched off, malformed text gives a discarded value, which is not an
        // object and is passed over by the next line.
        nlohmann::json profile = nlohmann::json::parse(in, nullptr, false);
        if (!profile.is_object() || !profile.contains("music")) continue;
        const std::string music = profile["music"].get<std::string>();
        EXPECT_NE(AudioBox::AudioClip(music), nullptr) << file.path() << " plays " << music;
    }
}

TEST_F(AudioContentTest, ClipsAreAudibleAndTakesDiffer) {
    for (const auto& row : content::audio::SoundTable()) {
        const auto clips = content::audio::Clips(row.asset, row.group);
        const std::string name = std::string(row.asset) + "/" + row.group;
        // The table's clip count is a promise to callers that pick a take by index, so it must
        // match what is really generated.
        ASSERT_EQ(static_cast<int>(clips.size()), row.clips) << name;
        for (const auto& clip : clips) {
            double sum = 0;
            float peak = 0;
            bool finite = true;
            for (float s : clip->data()) {
                // Finiteness needs its own flag: a NaN sample compares false inside std::max and
                // would leave the peak looking normal.
                finite = finite && std::isfinite(s);
                peak = std::max(peak, std::fabs(s));
                sum += static_cast<double>(s) * s;
            }
            // The average catches what the peak misses: a single full-scale sample among 20000
            // silent ones has a peak of 1 but an rms of about 0.007, below the bound.
            const double rms = std::sqrt(sum / static_cast<double>(clip->data().size()));
            EXPECT_TRUE(finite) << name;
            EXPECT_LE(peak, 1.0f) << name;
            EXPECT_GT(peak, 0.3f) << name;
            EXPECT_GT(rms, 0.01) << name << " is nearly silent";
            EXPECT_GT(clip->length(), 0.02f) << name;
            EXPECT_LT(clip->length(), std::string(row.asset) == "music" ? 20.0f : 4.0f) << name;
        }
        // The set compares whole sample vectors, so two equal takes collapse into one entry and
        // the sizes differ; a group with one clip passes trivially.
        std::set<std::vector<float>> distinct;
        for (const auto& clip : clips) distinct.insert(clip->data());
        EXPECT_EQ(distinct.size(), clips.size()) << name << " has identical alternatives";
    }
    // Music needs a lower bound as well, since the general check above would accept a piece of a
    // few hundredths of a second.
    for (const char* map : {"map1", "map2", "map3", "world"})
        EXPECT_GT(content::audio::Clips("music", map).front()->length(), 5.0f) << map;
}

TEST_F(AudioContentTest, EachAssetPlaysThroughItsOwnPool) {
    AudioSource* music = AudioBox::Play("music/map2", {.solo = AudioOption::Solo::Force, .loop = true});
    AudioSource* click = AudioBox::Play("ui/click", {});
    AudioSource* hit = AudioBox::Play("effect/impact_metal", {.point = {0, 0, 20}});
    // Played at 300 m on purpose: this asset's range has to reach further than that of the near
    // effects, which are refused at 200 m below.
    AudioSource* boom = AudioBox::Play("far_effect/explosion/diff", {.point = {0, 0, 300}});
    ASSERT_TRUE(music && click && hit && boom);

    // No parent was given in the option, so the source sits under its pool's object, whose name
    // tells which pool served it.
    EXPECT_EQ(music->gameObject()->transform()->parent()->gameObject()->name, "MusicPool");
    EXPECT_EQ(music->spatialBlend, 0.0f);
    EXPECT_TRUE(music->loop);
    EXPECT_EQ(music->outputAudioMixerGroup, content::audio::Mixer()->FindGroup("Music"));
    EXPECT_EQ(click->outputAudioMixerGroup, content::audio::Mixer()->FindGroup("UI"));
    EXPECT_TRUE(click->ignoreListenerPause);
    EXPECT_EQ(hit->spatialBlend, 1.0f);
    EXPECT_EQ(hit->outputAudioMixerGroup, content::audio::Mixer()->FindGroup("Effects"));
    EXPECT_EQ(AudioBox::Play("effect/impact_metal", {.point = {0, 0, 200}}), nullptr)
        << "a near effect is not heard 200 m away";
    EXPECT_EQ(boom->transform()->position(), (Vector3{0, 0, 300}));

    // Starts at a value other than the expected 0, so that the comparison proves the mixer wrote
    // to it.
    float dB = 1;
    EXPECT_TRUE(content::audio::Mixer()->GetFloat("MusicVolume", dB));
    EXPECT_EQ(dB, 0.0f);
    // Just the existence of these parameters is checked; their levels may be tuned freely.
    for (const char* p : {"MasterVolume", "EffectVolume", "UIVolume"}) EXPECT_TRUE(content::audio::Mixer()->GetFloat(p, dB)) << p;
}

TEST_F(AudioContentTest, TheBoxTemplateMakesTheLiveBoxOnlyOnce) {
    AudioBox* first = AudioBox::Instance();
    ASSERT_NE(first, nullptr);
    // Held weakly, because the whole new object is expected to be destroyed on the next tick when
    // a live box exists.
    Ref<GameObject> second = Instantiate(Resources::LoadObject("Audio/AudioBox"));
    ASSERT_TRUE(second);
    Tick();
    EXPECT_FALSE(second);
    EXPECT_EQ(AudioBox::Instance(), first);
    EXPECT_NE(Resources::Load<AudioMixer>("Audio/Mixer"), nullptr);
    // A second fader on the box's object would mean that the box had added one although its object
    // already had it.
    EXPECT_EQ(first->gameObject()->GetComponents<AudioFader>().size(), 1u);
}

} // namespace

namespace {

TEST_F(AudioContentTest, TheHelperPlaysTheButtonClipsWithoutABox) {
    auto* helper = engine::Resources::Load<game::AudioHelper>("Audio/AudioHelper");
    ASSERT_NE(helper, nullptr);
    helper->Play("click");
    // The source is a static member, read through the class and shared by all helpers; the checks
    // look at it and at the helper's dictionary, not at the box's pools.
    ASSERT_TRUE(game::AudioHelper::audioSource);
    EXPECT_TRUE(game::AudioHelper::audioSource->isPlaying());
    for (const char* name : {"click", "error", "coin", "paint"}) EXPECT_TRUE(helper->audioDictionary.count(name)) << name;
}

} // namespace

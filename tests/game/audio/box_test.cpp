/*
 * Checks how a sound asked for by a locator such as effect/long/0 (asset, group, clip index) finds
 * its pool, gets a source there and is later faded, stopped or recycled. Sounds go in through the
 * static functions of the box, with one played straight on an asset, and the results are read from
 * the returned source and from the pools that the fixture keeps. A tick advances about a sixtieth
 * of a second and also carries out pending destruction, so the checks on removed objects come
 * after one. Build has to run before a locator can resolve.
 */
#include "tests/game/audio/AudioBoxWorld.h"

namespace {

using namespace engine;
using namespace Tavrin;
using game_audio_test::Asset;
using game_audio_test::AudioBoxWorld;
using game_audio_test::Group;
using Solo = AudioOption::Solo;

// Build is left to the tests instead of a constructor, so that one of them can start without a box
// and others can choose a small source limit.
class AudioBoxTest : public AudioBoxWorld {
protected:
    /// pool 0 plays "ui" and "menu", pool 1 "music", pool 2 "effect"
    void Build(int maxSpawn = 200) {
        // The shapes matter to the tests: ui and menu share a pool to show that reuse and solo
        // work across assets, the 0.1 s click ends within a few frames, quiet halves its volume,
        // and long has two clips that can be picked by index.
        MakeBox({{Asset("ui", {Group("click", 1, 0.1f), Group("quiet", 1, 5, 0.5f)}), Asset("menu", {Group("open", 1, 5)})},
                 {Asset("music", {Group("map1", 1, 10), Group("map2", 1, 10)})},
                 {Asset("effect", {Group("long", 2, 5), Group("boom", 1, 2)})}},
                 maxSpawn);
    }
    // The locators passed here carry an index or name a group of one clip, so the lookup has a
    // single possible answer to compare with.
    AudioClipPtr ClipOf(const std::string& locator) { return AudioBox::AudioClip(locator); }
};

TEST_F(AudioBoxTest, PlayAppliesTheOptionOnTopOfThePoolDefaults) {
    Build();
    GameObject* carrier = GameObject::Create("Carrier");
    carrier->transform()->SetPosition({5, 0, 0});

    AudioSource* plain = AudioBox::Play("ui/quiet", {});
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isPlaying());
    EXPECT_EQ(plain->clip, ClipOf("ui/quiet/0"));
    EXPECT_FLOAT_EQ(plain->volume, 0.5f) << "volume -1 is 1, times the group's multiplier";
    EXPECT_FLOAT_EQ(plain->pitch, 1.0f);
    EXPECT_FALSE(plain->loop);
    EXPECT_EQ(plain->transform()->parent(), pools[0]->transform());

    AudioSource* shaped = AudioBox::Play(
        "ui/quiet", {.point = {0, 0, 30}, .parent = carrier->transform(), .volume = 0.8f, .pitch = 1.3f, .loop = true});
    ASSERT_NE(shaped, nullptr);
    EXPECT_NE(shaped, plain);
    // The group's multiplier applies to an explicit volume too: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(shaped->volume, 0.4f);
    EXPECT_FLOAT_EQ(shaped->pitch, 1.3f);
    EXPECT_TRUE(shaped->loop);
    EXPECT_EQ(shaped->transform()->parent(), carrier->transform());
    // The point is a world position even with a parent: under a carrier at x = 5 the sound still
    // sits at x = 0, and moving the carrier by 1 takes it to x = 1.
    EXPECT_EQ(shaped->transform()->position(), (Vector3{0, 0, 30}));
    carrier->transform()->SetPosition({6, 0, 0});
    EXPECT_EQ(shaped->transform()->position(), (Vector3{1, 0, 30})) << "the sound follows its parent";
}

TEST_F(AudioBoxTest, AFinishedSourceIsReusedWithThePoolDefaultsBack) {
    Build();
    AudioSource* first = AudioBox::Play("ui/click", {.pitch = 1.5f, .loop = false});
    AudioSource* second = AudioBox::Play("ui/click", {});
    EXPECT_NE(first, second) << "a playing source is not handed out below the limit";
    // These values are dirtied by hand, past what a play option set, to show that reuse restores
    // them from the pool's template and does not just undo the last option.
    first->loop = true;
    first->spatialBlend = 0.2f;
    first->Stop();
    Tick();

    AudioSource* again = AudioBox::Play("menu/open", {});
    EXPECT_EQ(again, first);
    EXPECT_FLOAT_EQ(again->pitch, 1.0f);
    EXPECT_FALSE(again->loop);
    EXPECT_FLOAT_EQ(again->spatialBlend, 1.0f);
    EXPECT_EQ(pools[0]->audioSourceList.size(), 2u);
}

TEST_F(AudioBoxTest, ARecycledSourceDropsTheFadeOfItsLastSound) {
    Build();
    AudioSource* click = AudioBox::Play("ui/click", {.fadeOut = 2});
    Tick(12); // the 0.1 s click is over, its fade is not
    ASSERT_FALSE(click->isPlaying());
    // Plays on the asset itself, menu being the second one of pool 0, so no play option is
    // involved that could reset the volume or the fade.
    AudioBox::Instance()->assetPoolList[0].audioAssetList[1]->Play("open");
    ASSERT_EQ(pools[0]->FirstPlaying(), click);
    EXPECT_EQ(click->clip, ClipOf("menu/open"));
    // A leftover 2 s fade-out would take about 0.08 off the volume in these ten frames, so the
    // exact 1 below proves that it was cancelled.
    Tick(10);
    EXPECT_EQ(click->volume, 1.0f);
}

TEST_F(AudioBoxTest, AtTheLimitTheOldestSoundIsCutOffAndItsSourceReused) {
    Build(2);
    AudioSource* a = AudioBox::Play("effect/long/0", {.pitch = 0.7f});
    AudioSource* b = AudioBox::Play("effect/long/1", {});
    Tick(10);
    AudioSource* c = AudioBox::Play("effect/boom", {});
    // Both sources are busy and the limit is 2, so the one started first gives way.
    EXPECT_EQ(c, a);
    EXPECT_EQ(a->clip, ClipOf("effect/boom"));
    EXPECT_LT(a->time(), 0.02f) << "restarted with the new clip";
    // Unlike an idle source, one taken while playing does not get the template's values back, and
    // the empty option sets no pitch of its own.
    EXPECT_FLOAT_EQ(a->pitch, 0.7f) << "taken over as it was";
    EXPECT_TRUE(b->isPlaying());
    ASSERT_EQ(pools[2]->audioSourceList.size(), 2u);
    // The list is kept in order of use: the source taken over moves to the end, which makes b the
    // oldest and the next to be cut off.
    EXPECT_EQ(pools[2]->audioSourceList[0].get(), b);
    EXPECT_EQ(pools[2]->audioSourceList[1].get(), a);
    EXPECT_EQ(AudioBox::Play("effect/boom", {}), b);
}

TEST_F(AudioBoxTest, ASourceDestroyedWithItsParentNeitherCountsNorBlocks) {
    Build(1);
    GameObject* zombie = GameObject::Create("Zombie");
    AudioBox::Play("effect/long", {.parent = zombie->transform()});
    Destroy(zombie);
    Tick();
    AudioPool* pool = pools[2];
    // The dead entry stays in the list until a later play or clean-up drops it, so code that walks
    // the list must expect null sources.
    ASSERT_EQ(pool->audioSourceList.size(), 1u);
    EXPECT_EQ(pool->PlayingCount(), 0);
    EXPECT_EQ(pool->FirstPlaying(), nullptr);
    pool->Stop(); // skips it

    AudioSource* next = AudioBox::Play("effect/boom", {});
    ASSERT_NE(next, nullptr) << "a dead source must not turn a play call away";
    EXPECT_TRUE(next->isPlaying());
    // With a limit of 1, the size shows that the dead entry was dropped and not kept beside the
    // new source.
    EXPECT_EQ(pool->audioSourceList.size(), 1u);

    GameObject* other = GameObject::Create("Other");
    next->transform()->SetParent(other->transform());
    Destroy(other);
    Tick();
    pool->CleanUp();
    EXPECT_TRUE(pool->audioSourceList.empty());
}

TEST_F(AudioBoxTest, PoolBookkeeping) {
    Build();
    AudioPool* pool = pools[2];
    AudioSource* a = AudioBox::Play("effect/long/0", {});
    AudioSource* b = AudioBox::Play("effect/long/1", {});
    AudioSource* c = AudioBox::Play("effect/boom", {});
    c->Stop();
    EXPECT_EQ(pool->PlayingCount(), 2);
    EXPECT_EQ(pool->SleepingCount(), 1);
    EXPECT_EQ(pool->FirstPlaying(), a);
    EXPECT_EQ(pool->FindAudioSource(ClipOf("effect/long/1")), b);
    EXPECT_EQ(pool->FindAudioSource(ClipOf("music/map1")), nullptr);

    AudioBox::Stop("effect/long/0");
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());

    // Weak references are needed here, since raw pointers could not tell that the sources are
    // gone.
    Ref<AudioSource> idleA = a, idleC = c;
    // Only the asset part of the locator has to exist: the unknown group still leads to the effect
    // pool, whose idle sources are removed while the playing b stays.
    AudioBox::CleanUp("effect/anything");
    Tick();
    EXPECT_FALSE(idleA);
    EXPECT_FALSE(idleC);
    ASSERT_EQ(pool->audioSourceList.size(), 1u);
    EXPECT_EQ(pool->audioSourceList[0].get(), b);

    pool->sleep = true;
    EXPECT_EQ(AudioBox::Play("effect/boom", {}), nullptr);
    EXPECT_EQ(pool->audioSourceList.size(), 1u);
}

TEST_F(AudioBoxTest, AnAssetNameAloneReachesThePoolButPlaysNothing) {
    Build();
    AudioSource* m1 = AudioBox::Play("music/map1", {.loop = true});
    AudioSource* m2 = AudioBox::Play("music/map2", {.loop = true});
    // Leaves one idle source, so that the clean-up by asset name below has something to remove.
    m2->Stop();
    EXPECT_EQ(AudioBox::Play("music", {}), nullptr);
    EXPECT_EQ(pools[1]->audioSourceList.size(), 2u);

    AudioBox::CleanUp("music");
    Tick();
    EXPECT_EQ(pools[1]->audioSourceList.size(), 1u);

    AudioFader::FadeOut(m1, 5);
    AudioBox::StopPool("music");
    EXPECT_FALSE(m1->isPlaying());
    EXPECT_TRUE(AudioFader::fadeDict.empty()) << "stopping a pool cancels its fades";
}

TEST_F(AudioBoxTest, SoloTryWaitsForTheWholePool) {
    Build();
    AudioSource* menu = AudioBox::Play("menu/open", {});
    EXPECT_EQ(AudioBox::Play("ui/click", {.solo = Solo::Try}), nullptr) << "another asset's sound counts too";
    EXPECT_NE(AudioBox::Play("effect/boom", {.solo = Solo::Try}), nullptr) << "other pools do not";
    menu->Stop();
    EXPECT_NE(AudioBox::Play("ui/click", {.solo = Solo::Try}), nullptr);
}

TEST_F(AudioBoxTest, SoloForceFadesOrStopsThePoolsOtherSounds) {
    Build();
    AudioSource* old = AudioBox::Play("music/map1", {.loop = true});
    // With Force, the new sound's fade-in time also serves as the fade-out time of the pool's
    // other sounds, which gives a crossfade.
    AudioSource* fresh = AudioBox::Play("music/map2", {.fadeIn = 1, .solo = Solo::Force, .loop = true});
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    Tick(30);
    // The first step runs inside the play call, so 30 ticks make 31 steps and the volumes stand
    // near 0.48 and 0.52.
    EXPECT_NEAR(old->volume, 0.5f, 0.03f);
    EXPECT_NEAR(fresh->volume, 0.5f, 0.03f);
    Tick(40);
    EXPECT_EQ(old->volume, 0.0f);
    EXPECT_EQ(fresh->volume, 1.0f);
    EXPECT_TRUE(old->isPlaying()) << "a fade-out leaves the loop running";

    // Without a fade-in, Force stops the others before a source is chosen, so the first one is
    // idle by then and gets picked.
    AudioSource* third = AudioBox::Play("music/map1", {.solo = Solo::Force, .loop = true});
    EXPECT_FALSE(fresh->isPlaying());
    EXPECT_EQ(third, old) << "stopped at once, the first source is free again";
    EXPECT_TRUE(third->isPlaying());
    EXPECT_EQ(pools[1]->PlayingCount(), 1);
}

TEST_F(AudioBoxTest, StopPoolWithAFadeReplacesRunningFades) {
    Build();
    AudioSource* a = AudioBox::Play("effect/long/0", {.fadeIn = 4});
    AudioSource* b = AudioBox::Play("effect/long/1", {});
    Tick(60);
    ASSERT_NEAR(a->volume, 0.25f, 0.02f);
    // The fall starts from where each source stands: b needs the full half second, about 30
    // frames, while a gets from 0.25 to 0 in about 0.125 s.
    AudioBox::StopPool("effect", 0.5f);
    Tick(40);
    EXPECT_EQ(a->volume, 0.0f);
    EXPECT_EQ(b->volume, 0.0f);
    // The faded sources are silent but still playing; a time of 0 is what stops them.
    AudioBox::StopPool("effect", 0);
    EXPECT_EQ(pools[2]->PlayingCount(), 0);
}

TEST_F(AudioBoxTest, MinusOneFadesLastTheClip) {
    Build();
    // In a play option -1 stands for the clip's length; given to the fader directly, a negative
    // time means no fade at all.
    AudioSource* s = AudioBox::Play("effect/boom", {.fadeOut = -1});
    Tick(59);
    EXPECT_NEAR(s->volume, 0.5f, 0.02f) << "a 2 s clip fades over 2 s";
    AudioSource* in = AudioBox::Play("effect/boom", {.fadeIn = -1});
    Tick(59);
    EXPECT_NEAR(in->volume, 0.5f, 0.02f);
}

TEST_F(AudioBoxTest, PositionalSoundsOutOfHearingRangeAreNotPlayed) {
    Build();
    camera->transform()->SetPosition({0, 0, 10});
    // Distance is taken from the moved camera and not from the origin: 111 - 10 = 101 is too far,
    // while 109 - 10 = 99 below is within range.
    EXPECT_EQ(AudioBox::Play("effect/boom", {.point = {0, 0, 111}}), nullptr) << "101 m from the camera, 100 m range";
    ASSERT_EQ(pools[2]->audioSourceList.size(), 1u) << "the source stays in the pool";
    EXPECT_EQ(pools[2]->PlayingCount(), 0);
    AudioSource* near = AudioBox::Play("effect/boom", {.point = {0, 0, 109}});
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->transform()->position(), (Vector3{0, 0, 109}));
}

TEST_F(AudioBoxTest, WithoutABoxEverythingIsQuiet) {
    EXPECT_EQ(AudioBox::Play("ui/click", {}), nullptr);
    EXPECT_EQ(AudioBox::AudioClip("ui/click"), nullptr);
    AudioBox::Play("ui/click");
    AudioBox::Stop("ui/click");
    AudioBox::StopPool("ui");
    AudioBox::StopPool("ui", 1);
    AudioBox::CleanUp();
    AudioBox::CleanUp("ui");
    EXPECT_TRUE(FindObjectsOfType<AudioSource>(true).empty());

    Build();
    EXPECT_NE(AudioBox::Play("ui/click", {}), nullptr);
    // Unknown names are ignored also when a box exists; these calls pass by returning normally.
    AudioBox::StopPool("nothing");
    AudioBox::CleanUp("nothing");
    AudioBox::Stop("nothing/at/all");
}

TEST_F(AudioBoxTest, TheFirstBoxOutlivesScenesAndLaterBoxesRemoveThemselves) {
    Build();
    AudioBox* first = AudioBox::Instance();
    AudioSource* music = AudioBox::Play("music/map1", {.loop = true});
    ASSERT_NE(AudioFader::Instance(), nullptr) << "the box brings a fader when its object has none";

    // The next scene brings a box with a pool of its own, as happens when each scene contains one.
    SceneManager::Register("Next", [] {
        auto* g = GameObject::Create("AudioBox");
        g->AddComponent<AudioBox>();
        GameObject::Create("Pool", g->transform())->AddComponent<AudioPool>();
    });
    ASSERT_TRUE(SceneManager::LoadSceneNow("Next"));
    Tick();
    EXPECT_EQ(AudioBox::Instance(), first);
    EXPECT_EQ(FindObjectsOfType<AudioBox>().size(), 1u);
    // Three pools come from Build; a fourth would mean that the newcomer's child object had
    // survived.
    EXPECT_EQ(FindObjectsOfType<AudioPool>().size(), 3u) << "the newcomer's pool went with it";
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(AudioBox::Play("music/map2", {.solo = Solo::Force})->clip, ClipOf("music/map2/0"));
}

} // namespace

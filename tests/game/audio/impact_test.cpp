/*
 * Checks the component that turns a collision into a sound: which clip it picks, how loud, where,
 * and how often. The loudness comes from the speed lost between the last measured frame and the
 * moment of the hit, so a test has to let a frame pass at the old speed before it reports the
 * collision. Most tests call the collision handler directly to control both speeds exactly, and
 * the last one lets physics produce the hit. Sounds are observed through the single pool of the
 * fixture's box.
 */
#include "tests/game/audio/AudioBoxWorld.h"

#include "game/audio/AudioImpact.h"

#include "engine/physics/Physics.h"

namespace {

using namespace engine;
using namespace Tavrin;
using game_audio_test::Asset;
using game_audio_test::AudioBoxWorld;
using game_audio_test::Group;

class AudioImpactTest : public AudioBoxWorld {
protected:
    AudioImpactTest() {
        // The mute flag is static and outlives a test, so it is reset both here and in the
        // destructor.
        AudioImpact::muteAll = false;
        MakeBox({{Asset("effect", {Group("hit", 1), Group("hard", 1)})}});
        hit = AudioBox::AudioClip("effect/hit");
        hard = AudioBox::AudioClip("effect/hard");
    }
    ~AudioImpactTest() override { AudioImpact::muteAll = false; }

    AudioImpact* Body(Vector3 at = {}, bool withHard = true) {
        GameObject* g = GameObject::Create("Crate");
        g->transform()->SetPosition(at);
        // Without gravity the velocity set by a test is the only motion, and the measured speed
        // equals it.
        g->AddComponent<Rigidbody>(RigidbodyDef{.mass = 10, .useGravity = false});
        g->AddComponent<BoxCollider>();
        auto* impact = g->AddComponent<AudioImpact>();
        impact->audioLocator = "effect/hit";
        if (withHard) impact->hardAudioLocator = "effect/hard";
        return impact;
    }
    /// moves at `before` for a frame, then hits something and is left at `after`
    void Hit(AudioImpact* impact, float before, float after, Vector3 point = {0, 0, 1}) {
        impact->rb->SetVelocity({0, 0, before});
        // In this frame the component records the speed before the hit; without it, the loss would
        // be worked out from an older value.
        Tick();
        impact->rb->SetVelocity({0, 0, after});
        Collision c;
        c.contacts.push_back({.point = point});
        impact->OnCollisionEnter(c);
    }
    // Skips entries whose source is gone, as the pool's list can hold those.
    std::vector<AudioSource*> Playing() {
        std::vector<AudioSource*> out;
        for (const auto& s : pools[0]->audioSourceList)
            if (s && s->isPlaying()) out.push_back(s.get());
        return out;
    }
    AudioClipPtr hit, hard;
};

// The limit is 30: a loss of 20 gives 20 / 30 = 0.667, a loss of 2 would give 0.067 and is raised
// to 0.1, and a gain in speed also ends at 0.1. With a hard locator set, losses up to the limit
// play the hard clip at full volume, and larger ones go back to the normal clip.
TEST_F(AudioImpactTest, TheSpeedLostChoosesTheSoundAndItsVolume) {
    struct Case {
        float before, after;
        bool withHard;
        bool hardSound;
        float volume;
    } cases[] = {
        {45, 0, true, false, 1.0f},      // past the limit: the normal sound, at most full
        {20, 0, true, true, 1.0f},       // up to the limit with a hard sound set
        {30, 0, true, true, 1.0f},
        {20, 0, false, false, 0.6667f},  // scaled by the limit
        {2, 0, false, false, 0.1f},      // never below a tenth
        {5, 10, false, false, 0.1f},     // sped up by the hit
        {31, 0, false, false, 1.0f},
    };
    float x = 0;
    for (const Case& c : cases) {
        // Silences the previous case, so that exactly one playing source is left to inspect.
        pools[0]->Stop();
        AudioImpact* impact = Body({x += 10, 0, 0}, c.withHard);
        // Lifts the silence that follows creation, which would swallow this first hit.
        impact->activeAt = 0;
        Hit(impact, c.before, c.after, {1, 2, 3});
        auto playing = Playing();
        ASSERT_EQ(playing.size(), 1u) << c.before << " -> " << c.after;
        EXPECT_EQ(playing[0]->clip, c.hardSound ? hard : hit) << c.before << " -> " << c.after;
        EXPECT_NEAR(playing[0]->volume, c.volume, 1e-3f) << c.before << " -> " << c.after;
        // The pitch varies by up to 0.1 around 1, so a range is checked, not a value.
        EXPECT_NEAR(playing[0]->pitch, 1.0f, 0.1f + 1e-6f);
        EXPECT_EQ(playing[0]->transform()->position(), (Vector3{1, 2, 3}));
        Destroy(impact->gameObject());
    }
}

TEST_F(AudioImpactTest, SilentAfterCreationAndForTheIntervalAfterEachSound) {
    AudioImpact* impact = Body();
    Hit(impact, 10, 0);
    EXPECT_TRUE(Playing().empty()) << "asleep for a second after creation";
    Tick(60);
    Hit(impact, 10, 0);
    EXPECT_EQ(Playing().size(), 1u);
    Tick(5); // 0.1 s
    Hit(impact, 10, 0);
    EXPECT_EQ(Playing().size(), 1u) << "within the interval";
    // Each hit adds a tick of its own: the refused one comes 6 frames after the sound, or 0.1 s,
    // and this one 14 frames after, about 0.23 s. The interval has to lie between the two.
    Tick(7);
    Hit(impact, 10, 0);
    EXPECT_EQ(Playing().size(), 2u);
}

TEST_F(AudioImpactTest, MuteAllSilencesAndStopsMeasuring) {
    AudioImpact* impact = Body();
    impact->activeAt = 0;
    impact->rb->SetVelocity({0, 0, 12});
    Tick();
    ASSERT_NEAR(impact->lastSpeed, 12, 1e-4f);
    AudioImpact::muteAll = true;
    Hit(impact, 25, 0);
    EXPECT_TRUE(Playing().empty());
    // While muted the component does not measure either, so the 25 set by the hit is not recorded
    // and the old 12 remains.
    EXPECT_NEAR(impact->lastSpeed, 12, 1e-4f);
    AudioImpact::muteAll = false;
    Hit(impact, 25, 0);
    EXPECT_EQ(Playing().size(), 1u);
}

TEST_F(AudioImpactTest, ACrateThrownAtAWallSoundsOnceWhereItHits) {
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 0, 10});
    wall->AddComponent<BoxCollider>(Vector3{10, 10, 1});
    AudioImpact* crate = Body({0, 0, 0}, false);
    crate->activeAt = 0;
    crate->rb->SetVelocity({0, 0, 15});
    // At 15 units per second the wall is reached in well under a second, so two seconds of frames
    // are ample.
    ASSERT_TRUE(TickUntil([&] { return !Playing().empty(); }, 120));
    AudioSource* s = Playing().front();
    EXPECT_EQ(s->clip, hit);
    EXPECT_NEAR(s->transform()->position().z, 9.5f, 0.3f) << "at the wall's face";
    // A complete stop from 15 would give 0.5; the loose bound leaves room for the speed that
    // physics leaves the crate with.
    EXPECT_GT(s->volume, 0.2f);
    Tick(30);
    // The 1 s clip is still playing after these 30 frames, so a second sound would have needed a
    // second source.
    EXPECT_EQ(pools[0]->audioSourceList.size(), 1u) << "one hit, one sound";
}

} // namespace

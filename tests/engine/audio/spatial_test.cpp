/*
 * Drives a real engine world frame by frame and checks what reaches the audio backend: gain by
 * distance, direction relative to the listener, which sources win a voice, and which backend
 * starts. The fixture tests set up sources, call Play, then Tick, and read the results afterwards,
 * because gain, direction and virtual state are checked as of the last tick. The last two tests
 * build their own Runtime and change global settings, so each puts those settings back before it
 * ends.
 */
#include "tests/engine/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

using namespace engine;
using audio_test::AudioWorld;
using audio_test::Clip;

namespace {

class AudioSpatialTest : public AudioWorld {};

// Expected gain is 1 - blend * (1 - rolloff), with rolloff = 1 - (distance - 2) / 10 held within
// 0..1. For blend 0.5 at distance 7 the rolloff is 0.5, giving 1 - 0.5 * 0.5 = 0.75.
TEST_F(AudioSpatialTest, LinearRolloffToSilenceAtMaxDistanceBlendedBySpatialBlend) {
    struct Case {
        float blend, distance, gain;
    };
    // minDistance 2, maxDistance 12
    for (Case c : {Case{1, 0, 1}, Case{1, 2, 1}, Case{1, 7, 0.5f}, Case{1, 12, 0}, Case{1, 50, 0}, Case{0, 50, 1},
                   Case{0.5f, 50, 0.5f}, Case{0.5f, 7, 0.75f}}) {
        SCOPED_TRACE(testing::Message() << "blend " << c.blend << " distance " << c.distance);
        AudioSource* s = Source(Clip(1.0f), {0, 0, c.distance});
        s->spatialBlend = c.blend;
        s->minDistance = 2;
        s->maxDistance = 12;
        s->Play();
        Tick();
        EXPECT_NEAR(s->audibleGain(), c.gain, 1e-4f);
        // The source is not destroyed between cases, so it is stopped to keep it from playing on
        // beside the next one.
        s->Stop();
    }
}

TEST_F(AudioSpatialTest, FollowsItsObjectAndTheListener) {
    auto* car = GameObject::Create("Car");
    // The source sits on a child that is never moved itself, so the gain can only change if the
    // parent's position is carried down to it.
    auto* child = GameObject::Create("Engine", car->transform());
    auto* s = child->AddComponent<AudioSource>();
    s->clip = Clip(5.0f);
    s->loop = true;
    s->spatialBlend = 1;
    s->minDistance = 0;
    s->maxDistance = 10;
    s->Play();
    Tick();
    EXPECT_FLOAT_EQ(s->audibleGain(), 1);

    car->transform()->SetPosition({0, 0, 5});
    Tick();
    EXPECT_NEAR(s->audibleGain(), 0.5f, 1e-4f);

    listenerObject->transform()->SetPosition({0, 0, 15}); // 10 m away again
    Tick();
    EXPECT_FLOAT_EQ(s->audibleGain(), 0);
    // Silent sources give up their voice but still count as playing, so game code waiting on
    // isPlaying is not cut short by distance.
    EXPECT_TRUE(s->isVirtual());
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSpatialTest, PansByDirectionInTheListenersFrame) {
    AudioSource* s = Source(Clip(1.0f), {5, 0, 0});
    s->spatialBlend = 1;
    s->Play();
    Tick();
    // Index 0 relies on this being the one source playing in the world.
    Vector3 d = Backend().voices()[0].params.direction;
    EXPECT_NEAR(d.x, 1, 1e-4f); // to the right

    listenerObject->transform()->SetRotation(Quaternion::Euler({0, 90, 0})); // now facing +x
    Tick();
    d = Backend().voices()[0].params.direction;
    EXPECT_NEAR(d.z, 1, 1e-4f); // straight ahead

    s->spatialBlend = 0; // 2D: in the middle
    Tick();
    EXPECT_FLOAT_EQ(Backend().voices()[0].params.direction.magnitude(), 0);
}

class AudioVoiceTest : public AudioWorld {
protected:
    // With two voices, a third playing source has to go virtual.
    AudioVoiceTest() : AudioWorld(2) {}
    // With minDistance 0 and maxDistance 100 the gain is 1 - z / 100, so z = 10 gives 0.9 and z =
    // 90 gives 0.1. The long clip keeps sources from running out during the ticks.
    AudioSource* Spatial(float z) {
        AudioSource* s = Source(Clip(10.0f), {0, 0, z});
        s->spatialBlend = 1;
        s->maxDistance = 100;
        s->minDistance = 0;
        return s;
    }
};

TEST_F(AudioVoiceTest, NearestSoundsTakeTheVoicesAndTheRestCatchUpWhereTheyAre) {
    AudioSource* near1 = Spatial(10);
    AudioSource* near2 = Spatial(20);
    AudioSource* far = Spatial(90);
    near1->Play();
    // Started before near2 on purpose: if voices went by start order, far would hold one and near2
    // would not.
    far->Play();
    near2->Play();
    Tick();
    EXPECT_FALSE(near1->isVirtual());
    EXPECT_FALSE(near2->isVirtual());
    EXPECT_TRUE(far->isVirtual());
    EXPECT_TRUE(far->isPlaying());

    Tick(60);
    // Gains are now 0.99 for far, 0.9 for near1 and 0.8 for near2, so near2 is the one to lose its
    // voice.
    far->transform()->SetPosition({0, 0, 1}); // now the nearest
    Tick();
    EXPECT_FALSE(far->isVirtual());
    EXPECT_TRUE(near2->isVirtual());
    // it came in where its time stood, not from the start
    bool found = false;
    for (auto& v : Backend().voices())
        if (v.clip == far->clip) {
            // Without this flag the test would pass even if no voice carried the clip.
            found = true;
            EXPECT_NEAR(v.offset, far->time(), 1e-4f);
            EXPECT_GT(v.offset, 0.9f);
        }
    EXPECT_TRUE(found);
}

TEST_F(AudioVoiceTest, PriorityOutranksLoudness) {
    AudioSource* loud1 = Spatial(1);
    AudioSource* loud2 = Spatial(2);
    AudioSource* music = Spatial(80);
    // Priority 0 ranks ahead of the default that the other two keep, so music at gain 0.2 beats
    // loud2 at 0.98.
    music->priority = 0;
    loud1->Play();
    loud2->Play();
    music->Play();
    Tick();
    EXPECT_FALSE(music->isVirtual());
    EXPECT_FALSE(loud1->isVirtual());
    EXPECT_TRUE(loud2->isVirtual());
}

TEST_F(AudioVoiceTest, NearlyEqualSoundsDoNotTakeTurns) {
    AudioSource* a = Spatial(50);
    AudioSource* b = Spatial(50);
    AudioSource* c = Spatial(50);
    a->Play();
    b->Play();
    c->Play();
    Tick();
    ASSERT_TRUE(c->isVirtual());
    // The gain goes from 0.5 to 0.51. A lead that small must not move a voice, or sources at
    // similar distances would keep cutting each other off.
    c->transform()->SetPosition({0, 0, 49}); // a hair louder than the others
    Tick();
    EXPECT_TRUE(c->isVirtual());
    EXPECT_FALSE(a->isVirtual());
    EXPECT_FALSE(b->isVirtual());
}

TEST(AudioBackendChoice, WithoutASoundCardTheDeviceSearchPrintsNothingButOneLogLine) {
    // stderr into a file while the engine looks for the default device
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Flushed before the swap so that text already buffered goes to the real stderr and not into
    // the file.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    // Redirecting the descriptor, not the C stream, also catches native audio libraries that write
    // to stderr themselves.
    ASSERT_GE(::dup2(::fileno(file), STDERR_FILENO), 0);
    std::string backend;
    int offLines = 0;
    {
        AudioSettings::backend = AudioSettings::Backend::OpenAL;
        // Declared before the Runtime so it hears the startup messages and is destroyed after it.
        Log::Capture log;
        Runtime rt;
        // Copied into a string because it is compared after the Runtime is gone.
        backend = AudioEngine::Get().backendName();
        offLines = log.Count("sound is off");
        AudioSettings::backend = AudioSettings::Backend::Auto;
    }
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string printed(4096, '\0');
    // The duplicated descriptor shares its offset with the file, which now stands at the end of
    // what was written.
    std::rewind(file);
    printed.resize(std::fread(printed.data(), 1, printed.size(), file));
    std::fclose(file);
    // The skip returns from the test, so it has to come after stderr is restored and the file
    // closed.
    if (backend == "openal") GTEST_SKIP() << "this machine has a sound device";
    EXPECT_EQ(offLines, 1);
    // Looks for the libraries' own message prefixes and not for empty output, since the engine's
    // log line may be printed too.
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("AL lib"), std::string::npos) << printed;
}

TEST(AudioBackendChoice, HeadlessUsesTheNullBackendAndAMissingDeviceFallsBackToIt) {
    {
        Application::SetHeadless(true);
        Runtime rt;
        EXPECT_STREQ(AudioEngine::Get().backendName(), "null");
        Application::SetHeadless(false);
    }
    {
        AudioSettings::backend = AudioSettings::Backend::OpenAL;
        AudioSettings::device = "no such device";
        Log::Capture log;
        Runtime rt;
        auto* g = GameObject::Create("Camera");
        g->AddComponent<AudioListener>();
        auto* s = g->AddComponent<AudioSource>();
        s->clip = Clip(1.0f);
        s->Play();
        // The clip must stand at 0.5 s, which is 30 steps of 1/60 s. Counting all 31 frames would
        // give 0.517 and miss the tolerance.
        rt.Run(31);
        EXPECT_STREQ(AudioEngine::Get().backendName(), "null");
        // One message after 31 frames shows that the failure is not reported again each frame.
        EXPECT_EQ(log.Count("sound is off"), 1);
        EXPECT_NEAR(s->time(), 0.5f, 1e-3f); // the game goes on
        AudioSettings::backend = AudioSettings::Backend::Auto;
        AudioSettings::device.clear();
    }
}

} // namespace

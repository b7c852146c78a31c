#include "engine/audio/synth/Recipes.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <span>

using namespace engine;
using namespace engine::synth;

namespace {

float Rms(std::span<const float> s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

float Peak(std::span<const float> s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}

/// rising zero crossings per second of a mono signal
float Frequency(std::span<const float> s, int rate) {
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
    return static_cast<float>(crossings) * static_cast<float>(rate) / static_cast<float>(s.size());
}

/// one layer held for `seconds`, levels as mixed
Recipe Single(Layer l, float seconds = 1) {
    l.duration = seconds;
    l.envelope = {.attack = 0, .decay = 0, .sustain = 1, .release = 0};
    return {.length = seconds, .peak = 0, .layers = {l}};
}

TEST(Synth, StockRecipesRenderCleanly) {
    struct Case {
        const char* name;
        std::function<Recipe()> make;
        float minLength, maxLength;
    };
    const Case cases[] = {
        {"click", Click, 0.01f, 0.1f},
        {"coin", Coin, 0.2f, 0.6f},
        {"error", ErrorBuzz, 0.25f, 0.6f},
        {"gunshot", [] { return Gunshot(); }, 0.15f, 0.5f},
        {"explosion", [] { return Explosion(); }, 1.0f, 3.0f},
        {"engine loop", EngineLoop, 1.0f, 1.0f},
        {"road noise loop", RoadNoiseLoop, 2.0f, 2.0f},
        {"metal impact", [] { return MetalImpact(); }, 0.3f, 1.5f},
        {"splat", [] { return Splat(); }, 0.1f, 0.5f},
        {"groan", [] { return Groan(); }, 0.7f, 2.0f},
        {"menu music", MenuMusicLoop, 4, 16},
        {"drive music", DriveMusicLoop, 4, 16},
        {"boss music", BossMusicLoop, 4, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recipe r = c.make();
        AudioClipPtr clip = Render(r);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), r.name);
        EXPECT_GE(clip->length(), c.minLength - 1e-3f);
        EXPECT_LE(clip->length(), c.maxLength + 1e-3f);
        if (r.loop) {
            EXPECT_NEAR(clip->length(), r.length, 1.0f / r.frequency);
        }
        const auto& d = clip->data();
        // normalised to its peak, never beyond full scale
        EXPECT_NEAR(Peak(d), r.peak, 1e-3f);
        EXPECT_GT(Rms(d), 0.03f);
        if (r.loop) {
            // the jump from the last frame back to the first is no bigger than the
            // signal's ordinary steps: no click at the loop point
            int ch = clip->channels();
            double steps = 0;
            for (size_t i = static_cast<size_t>(ch); i < d.size(); ++i) steps += std::pow(d[i] - d[i - ch], 2);
            float stepRms = static_cast<float>(std::sqrt(steps / static_cast<double>(d.size())));
            for (int k = 0; k < ch; ++k) EXPECT_LE(std::abs(d[static_cast<size_t>(k)] - d[d.size() - ch + k]), 4 * stepRms);
        }
    }
}

TEST(Synth, SameRecipeSameSamplesWithoutTouchingTheGameRandom) {
    Random::InitState(42);
    uint32_t expectedNext = Random::NextUInt();
    Random::InitState(42);

    for (auto make : {+[] { return Explosion(3); }, +[] { return RoadNoiseLoop(); }, +[] { return DriveMusicLoop(); }}) {
        Recipe r = make();
        std::vector<float> a = RenderSamples(r);
        std::vector<float> b = RenderSamples(r);
        EXPECT_EQ(a, b);
        r.seed += 1;
        EXPECT_NE(RenderSamples(r), a); // the seed picks the noise
    }
    EXPECT_EQ(Random::NextUInt(), expectedNext);

    // variants are different takes
    EXPECT_NE(RenderSamples(Gunshot(0)), RenderSamples(Gunshot(1)));
    EXPECT_NE(RenderSamples(Groan(0)), RenderSamples(Groan(2)));
}

TEST(Synth, OscillatorsSweepsAndNoiseRate) {
    struct Case {
        Wave wave;
        float hz;
    };
    for (Case c : {Case{Wave::Sine, 440}, Case{Wave::Square, 100}, Case{Wave::Saw, 220}, Case{Wave::Triangle, 330}}) {
        SCOPED_TRACE(static_cast<int>(c.wave));
        auto s = RenderSamples(Single({.wave = c.wave, .frequency = c.hz}));
        EXPECT_NEAR(Frequency(s, 44100), c.hz, 2);
        EXPECT_NEAR(Peak(s), 1, 0.15f);
    }
    // an exponential sweep from 200 to 800 Hz over the second: the middle sits at 400
    auto sweep = RenderSamples(Single({.frequency = 200, .endFrequency = 800}));
    std::span<const float> all(sweep);
    EXPECT_NEAR(Frequency(all.subspan(0, 2205), 44100), 207, 25);
    EXPECT_NEAR(Frequency(all.subspan(20948, 2205), 44100), 400, 30);
    EXPECT_NEAR(Frequency(all.subspan(sweep.size() - 2205), 44100), 773, 40);
    // sample-and-hold noise changes value `noiseRate` times a second
    auto held = RenderSamples(Single({.wave = Wave::Noise, .noiseRate = 100}));
    int changes = 0;
    for (size_t i = 1; i < held.size(); ++i) changes += held[i] != held[i - 1];
    EXPECT_NEAR(changes, 100, 2);
}

TEST(Synth, FiltersShapeTheSpectrum) {
    auto level = [](float hz, Filter f) { return Rms(RenderSamples(Single({.frequency = hz, .filter = f}))); };
    const float plain = std::sqrt(0.5f);
    Filter low{.type = FilterType::LowPass, .cutoff = 500, .poles = 2};
    EXPECT_GT(level(100, low), 0.9f * plain);
    EXPECT_LT(level(5000, low), 0.02f * plain);
    Filter high{.type = FilterType::HighPass, .cutoff = 2000, .poles = 2};
    EXPECT_LT(level(100, high), 0.01f * plain);
    EXPECT_GT(level(10000, high), 0.9f * plain);
    Filter band{.type = FilterType::BandPass, .cutoff = 1000, .q = 4};
    EXPECT_NEAR(level(1000, band), plain, 0.05f);
    EXPECT_LT(level(250, band), 0.1f * plain);
    EXPECT_LT(level(4000, band), 0.1f * plain);
}

TEST(Synth, EnvelopeShapesTheLevel) {
    Layer l{.wave = Wave::Sine, .duration = 0.5f, .frequency = 250, // a sample on every crest
            .envelope = {.attack = 0.1f, .decay = 0.1f, .sustain = 0.5f, .release = 0.2f, .exponential = false}};
    Recipe r{.frequency = 10000, .peak = 0, .layers = {l}};
    auto s = RenderSamples(r);
    ASSERT_EQ(s.size(), 7000u); // 0.5 s held + 0.2 s release
    auto window = [&](float t) { return Peak(std::span<const float>(s).subspan(static_cast<size_t>(t * 10000), 40)); };
    EXPECT_NEAR(window(0.05f), 0.5f, 0.03f);  // half-way up the attack
    EXPECT_NEAR(window(0.1f), 1.0f, 0.03f);   // the top
    EXPECT_NEAR(window(0.15f), 0.75f, 0.03f); // half-way down the decay
    EXPECT_NEAR(window(0.4f), 0.5f, 0.03f);   // sustain
    EXPECT_NEAR(window(0.6f), 0.25f, 0.03f);  // half-way through the release
    EXPECT_LT(std::abs(s.back()), 0.01f);
}

TEST(Synth, LoopsFoldTheirTailOntoTheStart) {
    // a note that starts just before the end of a 1 s loop rings on at its start
    Layer note{.wave = Wave::Sine, .start = 0.9f, .duration = 0.3f, .frequency = 500,
               .envelope = {.attack = 0, .decay = 0, .sustain = 1, .release = 0}};
    Recipe r{.length = 1, .loop = true, .peak = 0, .layers = {note}};
    auto s = RenderSamples(r);
    ASSERT_EQ(s.size(), 44100u);
    std::span<const float> all(s);
    EXPECT_GT(Rms(all.subspan(0, 4410)), 0.6f);     // 0..0.1 s: the wrapped tail
    EXPECT_LT(Rms(all.subspan(8820, 4410)), 1e-6f); // 0.2..0.3 s: silence
    r.loop = false;
    EXPECT_LT(Rms(std::span<const float>(RenderSamples(r)).subspan(0, 4410)), 1e-6f);
}

TEST(Synth, PanningAndClamping) {
    Layer left{.wave = Wave::Sine, .duration = 0.2f, .pan = -1};
    Recipe stereo{.channels = 2, .peak = 0, .layers = {left}};
    auto s = RenderSamples(stereo);
    double l = 0, r = 0;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        l += std::abs(s[i]);
        r += std::abs(s[i + 1]);
    }
    EXPECT_GT(l, 100.0);
    EXPECT_LT(r, 1e-3 * l);

    // five full-scale layers on top of each other, levels left as mixed: clamped
    Recipe loud{.peak = 0};
    for (int i = 0; i < 5; ++i) loud.layers.push_back({.wave = Wave::Square, .duration = 0.1f, .frequency = 100});
    auto c = RenderSamples(loud);
    EXPECT_FLOAT_EQ(Peak(c), 1.0f);
    // and with a peak they are scaled down instead
    loud.peak = 0.5f;
    EXPECT_NEAR(Peak(RenderSamples(loud)), 0.5f, 1e-6f);
}

} // namespace

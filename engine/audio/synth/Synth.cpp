/*
 * Renders recipes to samples by summing their layers into one double-precision buffer. Each layer
 * runs with its own noise stream, filter state and phase, and each of its samples passes from the
 * oscillator through filter, drive, tremolo and envelope to the pan. Once every layer is in, a
 * loop's tail is folded onto its start, and only then is the mix scaled to the recipe's peak.
 * Deferred clips put this work off: they look in ClipCache under the recipe's key first and render
 * on a miss. Their frame count is stated up front, so FrameCount and RenderSamples must agree.
 */
#include "engine/audio/synth/Synth.h"

#include "engine/audio/ClipCache.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <set>
#include <type_traits>

namespace engine::synth {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// PCG32, the generator engine::Random uses, with a state of its own
class Pcg32 {
public:
    explicit Pcg32(uint64_t seed, uint64_t stream) {
        // The stream number becomes the generator's increment, which must be odd for the full
        // period. The two Next() calls around adding the seed are part of the seeding; another
        // order gives other noise for the same recipe.
        inc_ = (stream << 1u) | 1u;
        Next();
        state_ += seed;
        Next();
    }
    uint32_t Next() {
        uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + inc_;
        uint32_t x = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        // Rotates right by the top five bits of the old state. The mask keeps the left shift below
        // 32: with rot 0 both shifts are 0 and x comes back unchanged.
        return (x >> rot) | (x << ((-rot) & 31));
    }
    /// [-1, 1]
    float Bipolar() { return static_cast<float>(Next() >> 8) / 8388607.5f - 1.0f; }

private:
    uint64_t state_ = 0, inc_ = 0;
};

// PolyBLEP: rounds off the jumps of square and saw so that high notes do not alias
double PolyBlep(double t, double dt) {
    // Just after a jump the correction runs from -1 to 0, and just before one from 1 to 0, each
    // over one sample step dt. With dt 0 neither branch is taken, so nothing is divided by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Equal times give equal ratios: 440 to 880 is about 622 halfway. An end of 0 or less keeps the
// start value, and past the sweep's end the final value holds.
double ExpSweep(double from, double to, double t) {
    if (to <= 0 || from <= 0) return from;
    return from * std::pow(to / from, std::clamp(t, 0.0, 1.0));
}

// The release falls from whatever level was reached when the held part ended, so a note shorter
// than its attack does not jump: attack 0.1 and held 0.05 release from 0.5.
float EnvelopeAt(const Envelope& e, double t, double held) {
    auto fall = [&](double u, double span) {
        // straight, or fast at first and still ending at exactly 0
        if (span <= 0) return 0.0;
        double x = std::clamp(u / span, 0.0, 1.0);
        return e.exponential ? std::exp(-4 * x) * (1 - x) : 1 - x;
    };
    auto heldLevel = [&](double u) {
        double a = std::max(0.0f, e.attack), d = std::max(0.0f, e.decay);
        double s = std::clamp(e.sustain, 0.0f, 1.0f);
        if (u < a) return u / a;
        if (u < a + d) return s + (1 - s) * fall(u - a, d);
        return s;
    };
    if (t < 0) return 0;
    if (t < held) return static_cast<float>(heldLevel(t));
    return static_cast<float>(heldLevel(held) * fall(t - held, std::max(0.0f, e.release)));
}

class FilterState {
public:
    void Set(const Filter& f) { f_ = f; }
    float Process(float x, double cutoff, double rate) {
        if (f_.type == FilterType::None) return x;
        // lastCutoff_ starts at -1, so the first positive cutoff always computes the coefficients.
        if (cutoff != lastCutoff_) {
            // coefficients only change with a sweep
            lastCutoff_ = cutoff;
            // Staying below half the sample rate keeps the tangent finite and positive; at 44100
            // Hz the ceiling is 19845 Hz.
            double fc = std::clamp(cutoff, 10.0, rate * 0.45);
            double g = std::tan(std::numbers::pi * fc / rate);
            onePole_ = g / (1 + g);
            k_ = 1 / std::max(0.1f, f_.q);
            a1_ = 1 / (1 + g * (g + k_));
            a2_ = g * a1_;
            a3_ = g * a2_;
        }
        switch (f_.type) {
        case FilterType::None:
            return x;
        case FilterType::LowPass:
        case FilterType::HighPass: {
            // one-pole stages in trapezoidal form: the high pass is exactly the input
            // minus the low pass
            double y = x;
            int n = std::clamp(f_.poles, 1, 4);
            // Each stage filters the output of the one before and keeps its own memory in lp_, so
            // every sample has to pass through in order.
            for (int i = 0; i < n; ++i) {
                double v = (y - lp_[i]) * onePole_;
                double low = v + lp_[i];
                lp_[i] = low + v;
                y = f_.type == FilterType::LowPass ? low : y - low;
            }
            return static_cast<float>(y);
        }
        case FilterType::BandPass: {
            // state-variable filter in trapezoidal form (Zavalishin), stable under sweeps
            double v3 = x - ic2_;
            double v1 = a1_ * ic1_ + a2_ * v3;
            double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
            ic1_ = 2 * v1 - ic1_;
            ic2_ = 2 * v2 - ic2_;
            return static_cast<float>(v1 * k_); // unity gain at the centre
        }
        }
        return x;
    }

private:
    Filter f_;
    double lp_[4] = {0, 0, 0, 0};
    double ic1_ = 0, ic2_ = 0;
    double lastCutoff_ = -1, onePole_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
};

} // namespace

float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

float LayerLength(const Layer& layer) { return std::max(0.0f, layer.duration) + std::max(0.0f, layer.envelope.release); }

namespace {
double EndOf(const Recipe& recipe) {
    double end = 0;
    // A negative start counts as 0 here, just as it does when the layer is rendered.
    for (const Layer& l : recipe.layers) end = std::max(end, static_cast<double>(std::max(0.0f, l.start) + LayerLength(l)));
    return end;
}
} // namespace

// The rate is clamped exactly as in RenderSamples and RenderDeferred; change the limits in all of
// them together, or a deferred clip would announce a length its samples do not have.
int64_t FrameCount(const Recipe& recipe) {
    const double rate = std::clamp(recipe.frequency, 8000, 192000);
    const double length = recipe.length > 0 ? recipe.length : EndOf(recipe);
    return static_cast<int64_t>(std::llround(length * rate));
}

std::vector<float> RenderSamples(const Recipe& recipe) {
    const int channels = std::clamp(recipe.channels, 1, 2);
    const double rate = std::clamp(recipe.frequency, 8000, 192000);
    const double end = EndOf(recipe);
    const size_t frames = static_cast<size_t>(FrameCount(recipe));
    // a loop renders its overhang too and folds it back onto the start
    const size_t renderFrames = recipe.loop ? std::max(frames, static_cast<size_t>(std::ceil(end * rate))) : frames;
    std::vector<double> mix(renderFrames * channels, 0.0);

    for (size_t index = 0; index < recipe.layers.size(); ++index) {
        const Layer& l = recipe.layers[index];
        // The stream depends on the layer's index, so inserting or reordering layers changes the
        // noise of those that move, while appending one does not.
        Pcg32 noise(recipe.seed, index + 1);
        FilterState filter;
        filter.Set(l.filter);
        const size_t first = static_cast<size_t>(std::llround(std::max(0.0f, l.start) * rate));
        const double soundLength = LayerLength(l);
        const size_t count = static_cast<size_t>(std::ceil(soundLength * rate));
        const double sweep = l.sweepTime > 0 ? l.sweepTime : soundLength;
        const double pw = std::clamp(l.pulseWidth, 0.05f, 0.95f);
        const double driveGain = 1 + std::clamp(l.drive, 0.0f, 1.0f) * 9;
        // Dividing by this brings a full-level input of 1 back to exactly 1 after saturation,
        // while quieter samples are raised.
        const double driveNorm = std::tanh(driveGain);
        const double pan = std::clamp(l.pan, -1.0f, 1.0f);
        // Constant-power pan: the squares of the two gains add up to 1, and the centre gives each
        // side about 0.707.
        const double panL = std::cos((pan + 1) * std::numbers::pi / 4), panR = std::sin((pan + 1) * std::numbers::pi / 4);
        double phase = 0, held = 0;
        double holdPhase = 1; // sample-and-hold noise: draws when it passes 1
        // Without a loop, a recipe length shorter than the layer cuts it off here, with no fade.
        for (size_t i = 0; i < count && first + i < renderFrames; ++i) {
            double t = static_cast<double>(i) / rate;
            double f = ExpSweep(l.frequency, l.endFrequency, sweep > 0 ? t / sweep : 1);
            if (l.vibratoDepth != 0) f *= std::pow(2.0, l.vibratoDepth / 12.0 * std::sin(kTwoPi * l.vibratoHz * t));
            // dt is the share of a period passed per sample; at most 0.5, so no pitch goes above
            // half the sample rate.
            double dt = std::clamp(f / rate, 0.0, 0.5);
            double s = 0;
            switch (l.wave) {
            case Wave::Sine:
                s = std::sin(kTwoPi * phase);
                break;
            case Wave::Square:
                // The high part starts at phase 0 and ends at pw. The second correction has the
                // opposite sign and shifts the phase so that the falling edge sits at 0.
                s = (phase < pw ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(std::fmod(phase + 1 - pw, 1.0), dt);
                break;
            case Wave::Saw:
                s = 2 * phase - 1 - PolyBlep(phase, dt);
                break;
            case Wave::Triangle:
                s = 4 * std::abs(phase - 0.5) - 1;
                break;
            case Wave::Noise:
                if (l.noiseRate <= 0) {
                    s = noise.Bipolar();
                } else {
                    // holdPhase starts at 1, so the first sample draws a value at once instead of
                    // playing the initial 0. A noiseRate of 11025 at 44100 Hz adds 0.25 per
                    // sample, which draws about every fourth one.
                    holdPhase += l.noiseRate / rate;
                    if (holdPhase >= 1) {
                        holdPhase -= std::floor(holdPhase);
                        held = noise.Bipolar();
                    }
                    s = held;
                }
                break;
            }
            // The phase is accumulated rather than computed from t, so a sweep or vibrato bends
            // the pitch without a jump in the waveform.
            phase += dt;
            phase -= std::floor(phase);

            // The cutoff sweeps over the whole sound, release included; sweepTime applies to the
            // pitch alone.
            double cutoff = ExpSweep(l.filter.cutoff, l.filter.endCutoff, soundLength > 0 ? t / soundLength : 1);
            s = filter.Process(static_cast<float>(s), cutoff, rate);
            if (l.drive > 0) s = std::tanh(s * driveGain) / driveNorm;
            // The factor starts at 1 and dips to 1 minus the depth in the middle of each cycle.
            if (l.tremoloDepth > 0)
                s *= 1 - std::clamp(l.tremoloDepth, 0.0f, 1.0f) * 0.5 * (1 - std::cos(kTwoPi * l.tremoloHz * t));
            // The envelope comes after the drive, so a fade changes the level but not the amount
            // of saturation.
            s *= l.gain * EnvelopeAt(l.envelope, t, std::max(0.0f, l.duration));

            size_t at = (first + i) * channels;
            if (channels == 1) {
                mix[at] += s;
            } else {
                mix[at] += s * panL;
                mix[at + 1] += s * panR;
            }
        }
    }

    if (recipe.loop && frames > 0) {
        // The modulo lets a tail longer than the loop wrap several times, and keeps left and right
        // apart. At 8000 Hz, a 1 s loop sounding for 1.25 s adds its last 2000 frames to its first
        // 2000.
        for (size_t i = frames * channels; i < mix.size(); ++i) mix[i % (frames * channels)] += mix[i];
    }
    mix.resize(frames * channels);

    double loudest = 0;
    for (double v : mix)
        if (std::isfinite(v)) loudest = std::max(loudest, std::abs(v));
    // Quiet mixes are raised as well as loud ones lowered: a loudest value of 1.8 with peak 0.9
    // gives a scale of 0.5. Non-finite values are left out of the search, since one infinity would
    // scale everything else to 0.
    double scale = recipe.peak > 0 && loudest > 0 ? std::clamp(recipe.peak, 0.0f, 1.0f) / loudest : 1.0;
    std::vector<float> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = std::isfinite(mix[i]) ? static_cast<float>(std::clamp(mix[i] * scale, -1.0, 1.0)) : 0.0f;
    return out;
}

AudioClipPtr Render(const Recipe& recipe) {
    return AudioClip::Create(recipe.name, std::clamp(recipe.channels, 1, 2), std::clamp(recipe.frequency, 8000, 192000),
                             RenderSamples(recipe));
}

// A new field that shapes the samples must be added here too, or two different recipes would share
// a key and a deferred clip could load the other's samples.
std::string CacheKey(const Recipe& recipe) {
    std::string key = "synth " + std::to_string(kSynthVersion);
    auto num = [&key](auto v) {
        if constexpr (std::is_same_v<decltype(v), float>) key += fmt::format(" {:08x}", std::bit_cast<uint32_t>(v));
        else key += fmt::format(" {}", v);
    };
    num(recipe.length), num(recipe.frequency), num(recipe.channels), num(recipe.seed), num(int(recipe.loop)), num(recipe.peak);
    for (const Layer& l : recipe.layers) {
        key += " |";
        // Enums are written as their numbers, so reordering the enumerators changes what existing
        // keys mean.
        num(int(l.wave)), num(l.start), num(l.duration), num(l.frequency), num(l.endFrequency), num(l.sweepTime);
        num(l.gain), num(l.pan), num(l.pulseWidth), num(l.vibratoHz), num(l.vibratoDepth), num(l.tremoloHz);
        num(l.tremoloDepth), num(l.noiseRate), num(l.drive);
        const Envelope& e = l.envelope;
        num(e.attack), num(e.decay), num(e.sustain), num(e.release), num(int(e.exponential));
        const Filter& f = l.filter;
        num(int(f.type)), num(f.cutoff), num(f.endCutoff), num(f.poles), num(f.q);
    }
    return key;
}

namespace {
std::mutex deferredMutex;
// the recipe of every deferred clip, shared with the clip: its key is worked out only
// when asked for, so that a process that renders nothing spends nothing on keys
std::vector<std::shared_ptr<const Recipe>> deferredRecipes;
} // namespace

std::vector<std::string> DeferredKeys() {
    std::vector<std::shared_ptr<const Recipe>> recipes;
    {
        std::lock_guard lock(deferredMutex);
        // Copies only the pointers under the lock, so building the keys does not hold up threads
        // that are adding clips.
        recipes = deferredRecipes;
    }
    std::set<std::string> keys;
    for (const auto& r : recipes) keys.insert(CacheKey(*r));
    return {keys.begin(), keys.end()};
}

AudioClipPtr RenderDeferred(const Recipe& recipe) {
    const int channels = std::clamp(recipe.channels, 1, 2);
    const int frequency = std::clamp(recipe.frequency, 8000, 192000);
    const int64_t frames = FrameCount(recipe);
    // The clip renders later, so it needs its own copy of the recipe; the caller's may be changed
    // or gone by then.
    auto shared = std::make_shared<const Recipe>(recipe);
    {
        std::lock_guard lock(deferredMutex);
        deferredRecipes.push_back(shared);
    }
    return AudioClip::CreateDeferred(recipe.name, channels, frequency, frames, [shared, channels, frequency, frames] {
        const std::string key = CacheKey(*shared);
        // *cached is not a plain local variable, so without std::move the samples would be copied
        // on return.
        if (auto cached = ClipCache::Load(key, channels, frequency, frames)) return std::move(*cached);
        std::vector<float> samples = RenderSamples(*shared);
        ClipCache::Store(key, channels, frequency, samples);
        return samples;
    });
}

} // namespace engine::synth

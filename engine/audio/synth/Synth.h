#pragma once
// Sound synthesis: clips rendered from recipes, so that every sound of the game is
// made by the project and the same recipe always gives the same samples.
//
// A recipe is a list of layers (notes) mixed into one clip. A layer is an oscillator
// or noise with a pitch sweep, an ADSR envelope, a filter and a little drive. Its
// sound lasts `duration` (the held part) plus the envelope's release.
//
// Noise comes from a PCG32 stream per layer, seeded by the recipe's seed and the
// layer's place, so rendering never touches the game's Random stream and adding a
// layer leaves the others' noise as it was.

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::synth {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Envelope {
    /// seconds to full level (linear)
    float attack = 0.002f;
    /// seconds from full level to `sustain`
    float decay = 0.1f;
    /// level held until the layer's duration ends, 0..1
    float sustain = 1;
    /// seconds from the held level to silence after the duration
    float release = 0.05f;
    /// decay and release fall quickly at first (percussive); false: straight lines,
    /// which add up to a constant level where a loop's tail overlaps its start
    bool exponential = true;
};

enum class FilterType { None, LowPass, HighPass, BandPass };

struct Filter {
    FilterType type = FilterType::None;
    /// Hz at the layer's start
    float cutoff = 1000;
    /// Hz at the layer's end (exponential sweep); 0 keeps `cutoff`
    float endCutoff = 0;
    /// low and high pass: one-pole stages in a row, 1..4 (6 dB per octave each)
    int poles = 1;
    /// band pass: centre over bandwidth; higher rings more
    float q = 1;
};

struct Layer {
    Wave wave = Wave::Sine;
    /// seconds from the clip's start
    float start = 0;
    /// seconds held before the release
    float duration = 0.1f;
    /// Hz at the start
    float frequency = 440;
    /// Hz reached after `sweepTime` (exponential); 0 keeps `frequency`
    float endFrequency = 0;
    /// seconds of the sweep; 0 sweeps over the whole sound
    float sweepTime = 0;
    /// linear level
    float gain = 1;
    /// -1 left .. 1 right, for stereo recipes
    float pan = 0;
    /// square only: share of the period spent high, 0.05..0.95
    float pulseWidth = 0.5f;
    /// vibrato: rate in Hz and depth in semitones
    float vibratoHz = 0, vibratoDepth = 0;
    /// tremolo: rate in Hz and depth 0..1
    float tremoloHz = 0, tremoloDepth = 0;
    /// noise only: new random values per second (sample and hold); 0 every sample
    float noiseRate = 0;
    /// soft saturation, 0 (clean) .. 1 (heavy)
    float drive = 0;
    Envelope envelope;
    Filter filter;
};

struct Recipe {
    std::string name = "synth";
    /// seconds; 0 ends the clip where the last layer falls silent
    float length = 0;
    /// Hz
    int frequency = 44100;
    /// 1 or 2
    int channels = 1;
    uint64_t seed = 1;
    /// a loop of exactly `length`: whatever sounds past the end wraps onto the start,
    /// so tails and cross-fades run over the loop point without a click
    bool loop = false;
    /// loudest sample after rendering, 0..1; 0 leaves the levels as mixed
    float peak = 0.9f;
    std::vector<Layer> layers;
};

/// Interleaved samples of the recipe, each in [-1, 1].
std::vector<float> RenderSamples(const Recipe& recipe);
/// The recipe as a clip named recipe.name (null for a format AudioClip refuses).
AudioClipPtr Render(const Recipe& recipe);
/// The same clip, its samples rendered when first needed, or read from the clip cache
/// (engine/audio/ClipCache.h) when it holds them; a fresh rendering is stored there.
AudioClipPtr RenderDeferred(const Recipe& recipe);
/// the cache keys of every clip RenderDeferred made in this process (each once, sorted)
std::vector<std::string> DeferredKeys();
/// sample frames RenderSamples gives the recipe, without rendering
int64_t FrameCount(const Recipe& recipe);
/// Text that names everything the samples follow from: the synthesiser's version and
/// every field of the recipe but its name, numbers by their bits. The clip cache's key.
std::string CacheKey(const Recipe& recipe);
/// Raised whenever a change to the synthesiser changes the samples of a recipe, so
/// that cached clips of the old version are no longer taken.
constexpr int kSynthVersion = 1;

/// seconds from a layer's start until it falls silent
float LayerLength(const Layer& layer);
/// Hz of a MIDI note number (69 = A4 = 440 Hz)
float MidiToHz(float note);

} // namespace engine::synth

/*
 * Describes the game's sounds as data: each function returns a Recipe whose layers give waveform,
 * timing, pitch, envelope and filter, and nothing is rendered here. The helpers append layers to a
 * recipe passed in, so music is built by calling them with start times counted in beats. Functions
 * that take a variant derive both the noise seed and small changes of pitch or length from it, so
 * the same variant gives the same recipe again. The loops choose their lengths and fades so that
 * the end runs into the start.
 */
#include "engine/audio/synth/Recipes.h"

#include <cstdint>

namespace engine::synth {

namespace {

// a small deterministic spread per variant, so takes differ without a random stream
float Spread(int variant, int salt, float amount) {
    // Mixes variant and salt with wrapping unsigned arithmetic. Callers use a different salt for
    // each property, so that one variant does not shift them all alike.
    uint32_t h = static_cast<uint32_t>(variant) * 2654435761u ^ static_cast<uint32_t>(salt) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    // The low 16 bits map 0 to -amount and 65535 to +amount, so 1 + Spread(v, salt, 0.1f) lies
    // between 0.9 and 1.1.
    return amount * (static_cast<float>(h & 0xffff) / 32767.5f - 1.0f);
}

// With no sustain level the sound is spent once attack and decay are over, and the short release
// has little left to fade.
Envelope Perc(float decay, float attack = 0.001f) {
    return {.attack = attack, .decay = decay, .sustain = 0, .release = 0.01f};
}

} // namespace

// ---- building blocks --------------------------------------------------------

void AddKick(Recipe& r, float start, float gain) {
    // The body drops from 150 to 45 Hz within the first 0.08 s and stays low for the rest, which
    // gives the thump. The noise layer after it adds 10 ms of attack. Both follow `gain`, so their
    // balance holds at any loudness.
    r.layers.push_back({.wave = Wave::Sine, .start = start, .duration = 0.25f, .frequency = 150, .endFrequency = 45,
                        .sweepTime = 0.08f, .gain = gain, .drive = 0.2f, .envelope = Perc(0.25f)});
    r.layers.push_back({.wave = Wave::Noise, .start = start, .duration = 0.01f, .gain = 0.3f * gain,
                        .envelope = Perc(0.01f),
                        .filter = {.type = FilterType::LowPass, .cutoff = 3000}});
}

// Noise around 2500 Hz carries the rattle, and a shorter triangle falling from 220 to 160 Hz gives
// the drum its pitch.
void AddSnare(Recipe& r, float start, float gain) {
    r.layers.push_back({.wave = Wave::Noise, .start = start, .duration = 0.18f, .gain = 0.7f * gain,
                        .envelope = Perc(0.18f),
                        .filter = {.type = FilterType::BandPass, .cutoff = 2500, .q = 0.8f}});
    r.layers.push_back({.wave = Wave::Triangle, .start = start, .duration = 0.1f, .frequency = 220, .endFrequency = 160,
                        .gain = 0.5f * gain, .envelope = Perc(0.1f)});
}

// Open and closed differ in length alone, 0.25 s against 0.05 s, for layer and decay together. The
// pan is fixed, so the hat keeps its place in each pattern.
void AddHiHat(Recipe& r, float start, float gain, bool open) {
    float d = open ? 0.25f : 0.05f;
    r.layers.push_back({.wave = Wave::Noise, .start = start, .duration = d, .gain = 0.35f * gain, .pan = 0.3f,
                        .envelope = Perc(d),
                        .filter = {.type = FilterType::HighPass, .cutoff = 7000, .poles = 2}});
}

// Uses `voice` as a template: start, duration and pitch are replaced, the rest is copied. A sweep
// is kept as a ratio, so it spans the same interval on any note: a voice going from 200 to 100 Hz
// has ratio 0.5, and note 69 at 440 Hz then ends at 220. Without a positive end frequency the note
// does not sweep.
void AddNote(Recipe& r, const Layer& voice, float start, float duration, float note) {
    Layer l = voice;
    l.start = start;
    l.duration = duration;
    float ratio = l.endFrequency > 0 && l.frequency > 0 ? l.endFrequency / l.frequency : 0;
    l.frequency = MidiToHz(note);
    l.endFrequency = ratio > 0 ? l.frequency * ratio : 0;
    r.layers.push_back(l);
}

// Each note becomes a layer at the voice's full gain, not a share of it, so chord voices need a
// low gain of their own.
void AddChord(Recipe& r, const Layer& voice, float start, float duration, std::initializer_list<float> notes) {
    for (float n : notes) AddNote(r, voice, start, duration, n);
}

// ---- effects and interface sounds -------------------------------------------

Recipe Click() {
    // The length is set by hand and leaves room after the longer layer, which lasts 12 ms.
    Recipe r{.name = "click", .length = 0.03f, .peak = 0.6f};
    r.layers.push_back({.wave = Wave::Square, .duration = 0.012f, .frequency = 1800, .endFrequency = 900,
                        .gain = 0.6f, .envelope = Perc(0.012f),
                        .filter = {.type = FilterType::LowPass, .cutoff = 6000}});
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.004f, .gain = 0.5f, .envelope = Perc(0.004f),
                        .filter = {.type = FilterType::HighPass, .cutoff = 2000}});
    return r;
}

// Two notes five semitones apart, the second starting as the first one's 0.07 s are up. The 0.2 s
// release lets the first ring on beneath it, and the decay is longer than either note, so neither
// settles at its sustain level.
Recipe Coin() {
    Recipe r{.name = "coin", .peak = 0.7f};
    Layer tone{.wave = Wave::Square, .gain = 0.5f, .pulseWidth = 0.25f,
               .envelope = {.attack = 0.002f, .decay = 0.25f, .sustain = 0.4f, .release = 0.2f},
               .filter = {.type = FilterType::LowPass, .cutoff = 7000}};
    AddNote(r, tone, 0, 0.07f, 83);     // B5
    AddNote(r, tone, 0.07f, 0.08f, 88); // E6
    return r;
}

// Two bursts, each sounding 0.14 s plus 0.04 s of release, so 0.02 s of silence remains before the
// second starts at 0.2 s. The two waves lie about a semitone apart, at 110 and 116.5 Hz, and the
// clash makes the buzz rough.
Recipe ErrorBuzz() {
    Recipe r{.name = "error", .peak = 0.7f};
    for (float at : {0.0f, 0.2f}) {
        Envelope e{.attack = 0.005f, .decay = 0.05f, .sustain = 0.8f, .release = 0.04f};
        Filter f{.type = FilterType::LowPass, .cutoff = 1400, .poles = 2};
        r.layers.push_back({.wave = Wave::Saw, .start = at, .duration = 0.14f, .frequency = 110, .gain = 0.5f,
                            .drive = 0.3f, .envelope = e, .filter = f});
        r.layers.push_back({.wave = Wave::Square, .start = at, .duration = 0.14f, .frequency = 116.5f, .gain = 0.35f,
                            .envelope = e, .filter = f});
    }
    return r;
}

Recipe Gunshot(int variant) {
    // Each varied sound starts its seeds at its own hundred, from 100 here to 500 in Groan, so
    // variants 0 to 99 of different sounds do not share a seed.
    Recipe r{.name = "gunshot", .seed = 100u + static_cast<uint64_t>(variant), .peak = 0.95f};
    // One factor scales both filter cutoffs and the thump, so a take is brighter or darker as a
    // whole: 1.1 gives 9900 Hz for the blast and 198 Hz for the sine. The end values stay fixed.
    float tone = 1 + Spread(variant, 1, 0.1f);
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.02f, .gain = 1, .drive = 0.5f,
                        .envelope = {.attack = 0.0005f, .decay = 0.15f, .sustain = 0, .release = 0.12f},
                        .filter = {.type = FilterType::LowPass, .cutoff = 9000 * tone, .endCutoff = 600, .poles = 2}});
    r.layers.push_back({.wave = Wave::Sine, .duration = 0.12f, .frequency = 180 * tone, .endFrequency = 50,
                        .sweepTime = 0.06f, .gain = 0.8f, .drive = 0.4f, .envelope = Perc(0.12f)});
    // The quiet tail starts 10 ms in and fades in over another 10 ms, leaving the first moment to
    // the blast.
    r.layers.push_back({.wave = Wave::Noise, .start = 0.01f, .duration = 0.25f, .gain = 0.15f,
                        .envelope = Perc(0.25f, 0.01f),
                        .filter = {.type = FilterType::BandPass, .cutoff = 1200 * tone, .endCutoff = 400, .q = 0.7f}});
    return r;
}

Recipe Explosion(int variant) {
    Recipe r{.name = "explosion", .seed = 200u + static_cast<uint64_t>(variant), .peak = 0.95f};
    // A larger size lengthens the fades and lowers the thump: at 1.15 the blast releases over 1.15
    // s and the sine starts near 78 Hz instead of 90.
    float size = 1 + Spread(variant, 2, 0.15f);
    // the blast, the rumble that rolls after it, and the thump under both
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.05f, .gain = 1, .drive = 0.6f,
                        .envelope = {.attack = 0.001f, .decay = 0.6f * size, .sustain = 0, .release = 1.0f * size},
                        .filter = {.type = FilterType::LowPass, .cutoff = 5000, .endCutoff = 150, .poles = 2}});
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.3f, .gain = 0.9f, .noiseRate = 90 * size,
                        .envelope = {.attack = 0.02f, .decay = 0.3f, .sustain = 0.5f, .release = 1.4f * size},
                        .filter = {.type = FilterType::LowPass, .cutoff = 220, .poles = 3}});
    r.layers.push_back({.wave = Wave::Sine, .duration = 0.4f, .frequency = 90 / size, .endFrequency = 28,
                        .sweepTime = 0.5f, .gain = 0.9f, .drive = 0.3f, .envelope = Perc(0.6f, 0.003f)});
    return r;
}

// In the one-second loop, 55 and 27 Hz and the 25 Hz tremolo all complete whole cycles. A value
// such as 55.5 would end half a cycle off and click at each repeat, so new frequencies must be
// whole numbers or the length must change with them.
Recipe EngineLoop() {
    // whole cycles in the 1 s loop for every periodic part, and every part fading out
    // past the end while it fades in at the start: the wrapped tail is in phase with
    // the start, so the loop point cannot be heard
    Recipe r{.name = "engine_loop", .length = 1.0f, .loop = true, .peak = 0.8f};
    // The layer lasts the full second and releases for 0.05 s more, which falls on the 0.05 s
    // attack. Both ramps are linear, so they add up to 1: at 0.02 s the attack stands at 0.4 and
    // the tail at 0.6. Attack and release must stay equal for this.
    Envelope xfade{.attack = 0.05f, .decay = 0, .sustain = 1, .release = 0.05f, .exponential = false};
    r.layers.push_back({.wave = Wave::Saw, .duration = 1, .frequency = 55, .gain = 0.6f, .tremoloHz = 25,
                        .tremoloDepth = 0.6f, .drive = 0.4f, .envelope = xfade,
                        .filter = {.type = FilterType::LowPass, .cutoff = 700, .poles = 2}});
    r.layers.push_back({.wave = Wave::Square, .duration = 1, .frequency = 27, .gain = 0.35f, .pulseWidth = 0.3f,
                        .envelope = xfade, .filter = {.type = FilterType::LowPass, .cutoff = 300, .poles = 2}});
    // Noise has no phase to line up, so it gets a longer fade of 0.1 s; its tremolo still has to
    // fit the loop.
    r.layers.push_back({.wave = Wave::Noise, .duration = 1.0f, .gain = 0.25f, .tremoloHz = 25, .tremoloDepth = 0.8f,
                        .envelope = {.attack = 0.1f, .decay = 0, .sustain = 1, .release = 0.1f, .exponential = false},
                        .filter = {.type = FilterType::BandPass, .cutoff = 400, .q = 1.5f}});
    return r;
}

// Built like EngineLoop from layers as long as the loop, with attack equal to release. The noise
// needs no matching frequencies, but the 3 Hz tremolo must fit and makes six cycles in 2 s. The
// fades are longer, 0.25 s, and the high band stays very quiet at 0.04.
Recipe RoadNoiseLoop() {
    Recipe r{.name = "road_noise_loop", .length = 2.0f, .seed = 7, .loop = true, .peak = 0.7f};
    Envelope xfade{.attack = 0.25f, .decay = 0, .sustain = 1, .release = 0.25f, .exponential = false};
    r.layers.push_back({.wave = Wave::Noise, .duration = 2.0f, .gain = 0.8f, .tremoloHz = 3, .tremoloDepth = 0.2f,
                        .envelope = xfade, .filter = {.type = FilterType::LowPass, .cutoff = 600, .poles = 2}});
    r.layers.push_back({.wave = Wave::Noise, .duration = 2.0f, .gain = 0.4f, .envelope = xfade,
                        .filter = {.type = FilterType::BandPass, .cutoff = 180, .q = 2}});
    r.layers.push_back({.wave = Wave::Noise, .duration = 2.0f, .gain = 0.04f, .envelope = xfade,
                        .filter = {.type = FilterType::HighPass, .cutoff = 3000}});
    return r;
}

Recipe MetalImpact(int variant) {
    Recipe r{.name = "impact_metal", .seed = 300u + static_cast<uint64_t>(variant), .peak = 0.85f};
    // The base pitch lies between 336 and 504 Hz. The partials are multiples of it, so a variant
    // shifts the whole sound and keeps its metallic ratios.
    float f = 420 * (1 + Spread(variant, 3, 0.2f));
    // the inharmonic partials of a struck plate, the high ones dying first
    const float partials[][3] = {{1.0f, 1.0f, 0.9f}, {2.76f, 0.6f, 0.6f}, {5.40f, 0.4f, 0.35f}, {8.93f, 0.25f, 0.2f},
                                 {13.3f, 0.15f, 0.12f}};
    // The columns are frequency ratio, gain and release time. Each layer lasts just 10 ms, so the
    // ringing is all release: at 420 Hz the second partial sounds at 1159.2 Hz and fades over 0.6
    // s.
    for (auto& p : partials)
        r.layers.push_back({.wave = Wave::Sine, .duration = 0.01f, .frequency = f * p[0], .gain = p[1],
                            .envelope = {.attack = 0.0005f, .decay = 0.05f, .sustain = 0, .release = p[2]}});
    // A short burst of high noise stands for the contact itself, before the ringing takes over.
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.015f, .gain = 0.3f, .envelope = Perc(0.02f),
                        .filter = {.type = FilterType::HighPass, .cutoff = 2500, .poles = 2}});
    return r;
}

Recipe Splat(int variant) {
    Recipe r{.name = "splat", .seed = 400u + static_cast<uint64_t>(variant), .peak = 0.85f};
    // Scales the starting pitch of noise and thump together: the band begins between 720 and 1080
    // Hz and slides to 180 in each take.
    float t = 1 + Spread(variant, 4, 0.2f);
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.05f, .gain = 1, .drive = 0.3f,
                        .envelope = {.attack = 0.002f, .decay = 0.15f, .sustain = 0, .release = 0.12f},
                        .filter = {.type = FilterType::BandPass, .cutoff = 900 * t, .endCutoff = 180, .q = 1.2f}});
    r.layers.push_back({.wave = Wave::Sine, .duration = 0.06f, .frequency = 140 * t, .endFrequency = 55,
                        .gain = 0.7f, .envelope = Perc(0.12f)});
    // Starts at 0.05 s, when the first burst enters its release, so the wet part follows the hit
    // and does not cover it.
    r.layers.push_back({.wave = Wave::Noise, .start = 0.05f, .duration = 0.1f, .gain = 0.3f, .noiseRate = 400,
                        .envelope = Perc(0.15f, 0.01f), .filter = {.type = FilterType::LowPass, .cutoff = 1200}});
    return r;
}

Recipe Groan(int variant) {
    Recipe r{.name = "groan", .seed = 500u + static_cast<uint64_t>(variant), .peak = 0.8f};
    // Pitch and length use different salts, so a low groan is not always a long one. The pitch
    // falls between 85 and 115 Hz, the length between 0.65 and 1.15 s.
    float f = 100 * (1 + Spread(variant, 5, 0.15f));
    float len = 0.9f + Spread(variant, 6, 0.25f);
    Envelope e{.attack = 0.15f, .decay = 0.2f, .sustain = 0.8f, .release = 0.35f};
    // The shared source of both formants: a saw that sinks to three quarters of its pitch, 100 to
    // 75 Hz for instance. It is not added itself; the two filtered copies are, so a change here
    // reaches both.
    Layer throat{.wave = Wave::Saw, .duration = len, .frequency = f, .endFrequency = f * 0.75f, .gain = 0.8f,
                 .vibratoHz = 5.5f, .vibratoDepth = 0.4f, .drive = 0.2f, .envelope = e};
    // two vowel formants, sliding from "o" toward "u"
    Layer low = throat;
    low.filter = {.type = FilterType::BandPass, .cutoff = 550, .endCutoff = 380, .q = 5};
    Layer high = throat;
    high.gain = 0.5f;
    high.filter = {.type = FilterType::BandPass, .cutoff = 1000, .endCutoff = 800, .q = 6};
    r.layers.push_back(low);
    r.layers.push_back(high);
    // Breath under the voice, with the same length and envelope so that it starts and ends with
    // it.
    r.layers.push_back({.wave = Wave::Noise, .duration = len, .gain = 0.12f, .envelope = e,
                        .filter = {.type = FilterType::BandPass, .cutoff = 700, .q = 1}});
    return r;
}

// ---- music loops ------------------------------------------------------------

Recipe MenuMusicLoop() {
    // At 90 beats a minute a beat lasts 0.667 s, and the 16 beats of four bars make a loop of
    // about 10.67 s. The length comes from `beat`, so a new tempo keeps the pattern and the loop
    // in step.
    const float beat = 60.0f / 90;
    Recipe r{.name = "music_menu", .length = 16 * beat, .channels = 2, .seed = 11, .loop = true, .peak = 0.8f};
    Layer pad{.wave = Wave::Saw, .gain = 0.12f, .vibratoHz = 4, .vibratoDepth = 0.05f,
              .envelope = {.attack = 0.4f, .decay = 0.5f, .sustain = 0.7f, .release = 0.8f},
              .filter = {.type = FilterType::LowPass, .cutoff = 900, .poles = 2}};
    Layer pluck{.wave = Wave::Triangle, .gain = 0.35f,
                .envelope = {.attack = 0.005f, .decay = 0.3f, .sustain = 0.2f, .release = 0.3f}};
    Layer bass{.wave = Wave::Sine, .gain = 0.5f, .envelope = {.attack = 0.01f, .decay = 0.4f, .sustain = 0.6f, .release = 0.2f}};
    // Am - F - C - G, one bar each
    const float chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    // The bass roots need their own table because the chords are not all in root position: the
    // third chord has G (55) lowest while its root is C (48).
    const float roots[4] = {45, 41, 48, 43};
    for (int bar = 0; bar < 4; ++bar) {
        float t0 = bar * 4 * beat;
        const float* c = chords[bar];
        // Each chord is split over the two sides, lowest and highest note on one, the middle note
        // and the lowest an octave up on the other. The pads end 0.4 s before the bar does, and
        // their 0.8 s release blends into the next chord, or past the loop's end in the last bar.
        Layer left = pad, right = pad;
        left.pan = -0.5f;
        right.pan = 0.5f;
        AddChord(r, left, t0, 4 * beat - 0.4f, {c[0], c[2]});
        AddChord(r, right, t0, 4 * beat - 0.4f, {c[1], c[0] + 12});
        AddNote(r, bass, t0, 2 * beat, roots[bar]);
        AddNote(r, bass, t0 + 2.5f * beat, 1.2f * beat, roots[bar]);
        // Indexes the chord for the eight eighth notes, played an octave up: the first bar gives
        // 69, 72, 76, 72, 69, 76, 72, 76, on alternating sides.
        const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int i = 0; i < 8; ++i) {
            Layer p = pluck;
            p.pan = i % 2 ? 0.35f : -0.35f;
            AddNote(r, p, t0 + i * beat / 2, beat / 2, c[order[i]] + 12);
        }
        AddKick(r, t0, 0.6f);
        AddKick(r, t0 + 2 * beat, 0.5f);
        // The hats fall halfway between beats, clear of the kicks on the first and third.
        for (int i = 0; i < 4; ++i) AddHiHat(r, t0 + i * beat + beat / 2, 0.4f);
    }
    return r;
}

Recipe DriveMusicLoop() {
    // 128 beats a minute make a beat of 0.46875 s and a loop of exactly 7.5 s.
    const float beat = 60.0f / 128;
    Recipe r{.name = "music_drive", .length = 16 * beat, .channels = 2, .seed = 12, .loop = true, .peak = 0.85f};
    Layer bass{.wave = Wave::Saw, .gain = 0.45f, .drive = 0.3f,
               .envelope = {.attack = 0.003f, .decay = 0.12f, .sustain = 0.5f, .release = 0.05f},
               .filter = {.type = FilterType::LowPass, .cutoff = 1400, .endCutoff = 400, .poles = 2}};
    Layer arp{.wave = Wave::Square, .gain = 0.16f, .pulseWidth = 0.3f,
              .envelope = {.attack = 0.002f, .decay = 0.1f, .sustain = 0.3f, .release = 0.08f},
              .filter = {.type = FilterType::LowPass, .cutoff = 3500}};
    // Em - C - D - B minor over a pumping eighth-note bass
    const float roots[4] = {40, 36, 38, 35};
    // Each row starts two octaves above the bar's bass root and ends with that note an octave
    // higher; a changed root needs its row changed too.
    const float arps[4][4] = {{64, 67, 71, 76}, {60, 64, 67, 72}, {62, 66, 69, 74}, {59, 62, 66, 71}};
    for (int bar = 0; bar < 4; ++bar) {
        float t0 = bar * 4 * beat;
        // The fourth and eighth notes of each bar jump an octave. Each note stops 0.04 s early,
        // which keeps repeated notes apart.
        for (int i = 0; i < 8; ++i) AddNote(r, bass, t0 + i * beat / 2, beat / 2 - 0.04f, roots[bar] + (i % 4 == 3 ? 12 : 0));
        // Stepping by three through four notes plays them as 0, 3, 2, 1, so the first bar runs 64,
        // 76, 71, 67. The pan also repeats every four steps, from -0.5 to 0.5, so each chord note
        // keeps its own place in the stereo image.
        for (int i = 0; i < 16; ++i) {
            Layer a = arp;
            a.pan = (i % 4 - 1.5f) / 3;
            AddNote(r, a, t0 + i * beat / 4, beat / 4 - 0.02f, arps[bar][(i * 3) % 4]);
        }
        // Kick on each beat, snare on the second and fourth, hats between beats. The hat after the
        // last beat is open and leads into the next bar.
        for (int b = 0; b < 4; ++b) {
            AddKick(r, t0 + b * beat);
            if (b % 2 == 1) AddSnare(r, t0 + b * beat, 0.8f);
            AddHiHat(r, t0 + b * beat + beat / 2, 0.6f, b == 3);
        }
    }
    return r;
}

Recipe BossMusicLoop() {
    // 140 beats a minute give a beat of about 0.429 s and a loop of about 6.86 s.
    const float beat = 60.0f / 140;
    Recipe r{.name = "music_boss", .length = 16 * beat, .channels = 2, .seed = 13, .loop = true, .peak = 0.85f};
    Layer bass{.wave = Wave::Square, .gain = 0.35f, .pulseWidth = 0.4f, .drive = 0.5f,
               .envelope = {.attack = 0.002f, .decay = 0.08f, .sustain = 0.6f, .release = 0.04f},
               .filter = {.type = FilterType::LowPass, .cutoff = 900, .poles = 2}};
    Layer stab{.wave = Wave::Saw, .gain = 0.14f,
               .envelope = {.attack = 0.005f, .decay = 0.2f, .sustain = 0.2f, .release = 0.15f},
               .filter = {.type = FilterType::LowPass, .cutoff = 2500, .endCutoff = 800, .poles = 2}};
    // D minor with a half-step pull (Eb) that never resolves
    const float roots[4] = {38, 38, 39, 37};
    for (int bar = 0; bar < 4; ++bar) {
        float t0 = bar * 4 * beat;
        // Sixteenth notes on the root, with the seventh and fifteenth of each bar raised an
        // octave.
        for (int i = 0; i < 16; ++i) AddNote(r, bass, t0 + i * beat / 4, beat / 4 - 0.02f, roots[bar] + (i % 8 == 6 ? 12 : 0));
        // The stabs sit two octaves above the bass. In the first bar they are 62 and 65 on one
        // side, 69 and 72 on the other one and a half beats later, then 63 and 68 on the fourth
        // beat, where the half step above the root clashes with the bass.
        float root = roots[bar] + 24;
        Layer l = stab, rr = stab;
        l.pan = -0.6f;
        rr.pan = 0.6f;
        AddChord(r, l, t0, beat * 0.75f, {root, root + 3});
        AddChord(r, rr, t0 + 1.5f * beat, beat * 0.75f, {root + 7, root + 10});
        AddChord(r, l, t0 + 3 * beat, beat * 0.5f, {root + 1, root + 6});
        // A softer kick follows each beat by three quarters of a beat, together with the second
        // hat. The hats take the second and fourth sixteenths, so none falls on the beat itself.
        for (int b = 0; b < 4; ++b) {
            AddKick(r, t0 + b * beat);
            AddKick(r, t0 + b * beat + 0.75f * beat, 0.5f);
            if (b % 2 == 1) AddSnare(r, t0 + b * beat);
            AddHiHat(r, t0 + b * beat + beat / 4, 0.5f);
            AddHiHat(r, t0 + b * beat + 3 * beat / 4, 0.5f);
        }
    }
    return r;
}

} // namespace engine::synth

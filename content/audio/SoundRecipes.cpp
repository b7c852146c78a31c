/*
 * Describes sounds as synthesis recipes: lists of waves and noise bursts with envelopes and
 * filters, plus a seed and a peak level; no samples are made here. A recipe depends on nothing but
 * its variant, so the same number gives the same recipe again. In most functions the variant is a
 * take that moves the seed and often a pitch or cutoff, but in a few it picks a different sound.
 * Composite sounds start from another recipe or append its layers, so a change to a shared one
 * such as BodyThud is heard in them too. Times are in seconds; pitches are hertz in layers and
 * semitone numbers in the note helpers.
 */
#include "content/audio/SoundRecipes.h"

#include <cstdint>

namespace content::audio {

using namespace engine::synth;

namespace {

// An envelope for struck sounds: with sustain at 0 the level dies away after the attack however
// long the layer is held, so the decay sets the audible length.
Envelope Perc(float decay, float attack = 0.001f) {
    return {.attack = attack, .decay = decay, .sustain = 0, .release = 0.01f};
}

// Bases stand mostly 10 apart, so a high variant runs into the next sound's seeds: variant 10 of
// WinJingle (1000) gets 1010, the first seed of FailJingle.
uint64_t Seed(uint64_t base, int variant) { return base + static_cast<uint64_t>(variant); }

// a take-to-take spread of about +-amount, the same for the same variant
float Take(int variant, float amount) {
    // Variant 0 has offset 0 and is the plain sound. Take(1, 0.15f) gives 0.09, and variant 8
    // repeats variant 0. The cast to unsigned keeps the index within 0..7 for a negative variant
    // as well: -1 picks the last entry.
    static const float offsets[] = {0.0f, 0.6f, -0.7f, 0.3f, -0.35f, 0.9f, -0.95f, 0.15f};
    return amount * offsets[static_cast<unsigned>(variant) % 8];
}

// Only layers are taken over; name, seed, peak, length and looping stay those of the target.
// Adding to each start keeps the timing inside the appended sound. The two recipes must be
// different objects, since push_back can move the layers the loop is reading.
void Append(Recipe& into, const Recipe& from, float at = 0, float gain = 1) {
    for (Layer l : from.layers) {
        l.start += at;
        l.gain *= gain;
        into.layers.push_back(l);
    }
}

// A pattern for AddNote, which is given start, length and pitch for each note; that is why none of
// them is set here.
const Layer kBell{.wave = Wave::Sine, .gain = 0.5f,
                  .envelope = {.attack = 0.002f, .decay = 0.5f, .sustain = 0, .release = 0.3f}};
const Layer kBrass{.wave = Wave::Square, .gain = 0.22f, .pulseWidth = 0.35f, .vibratoHz = 5, .vibratoDepth = 0.08f,
                   .envelope = {.attack = 0.01f, .decay = 0.15f, .sustain = 0.6f, .release = 0.2f},
                   .filter = {.type = FilterType::LowPass, .cutoff = 3200, .poles = 2}};

// a bell note: the fundamental with a bright octave-and-a-fifth above
void AddBell(Recipe& r, float start, float note, float gain = 1) {
    // The upper partial has 35% of the gain and half the decay (0.25 s against 0.5 s), so it
    // colours the strike and then leaves the fundamental ringing. Nineteen semitones are a
    // frequency ratio of about 3.
    Layer a = kBell;
    a.gain *= gain;
    AddNote(r, a, start, 0.02f, note);
    Layer b = kBell;
    b.gain *= 0.35f * gain;
    b.envelope.decay = 0.25f;
    AddNote(r, b, start, 0.02f, note + 19);
}

} // namespace

// ---- interface ---------------------------------------------------------------

Recipe WinJingle(int variant) {
    Recipe r{.name = "win", .seed = Seed(1000, variant), .peak = 0.85f};
    const float notes[] = {72, 76, 79, 84};
    // The run starts its notes at 0, 0.11, 0.22 and 0.33 s, and the last is held until 0.42 s,
    // just ahead of the chord at 0.46 s. The bells then climb the same four notes an octave higher
    // over that chord.
    for (int i = 0; i < 4; ++i) AddNote(r, kBrass, i * 0.11f, 0.09f, notes[i]);
    AddChord(r, kBrass, 0.46f, 0.55f, {72, 76, 79, 84});
    for (int i = 0; i < 4; ++i) AddBell(r, 0.46f + i * 0.07f, notes[i] + 12, 0.5f);
    AddKick(r, 0.46f, 0.5f);
    return r;
}

Recipe FailJingle(int variant) {
    Recipe r{.name = "fail", .seed = Seed(1010, variant), .peak = 0.8f};
    Layer horn = kBrass;
    horn.wave = Wave::Saw;
    horn.gain = 0.3f;
    horn.filter = {.type = FilterType::LowPass, .cutoff = 1400, .poles = 2};
    const float notes[] = {67, 66, 65};
    // Each note is held for 0.26 s of a 0.32 s step, which leaves a short gap. The final note
    // comes at 0.96 s, which is 3 * 0.32, so it stays on the beat.
    for (int i = 0; i < 3; ++i) AddNote(r, horn, i * 0.32f, 0.26f, notes[i]);
    Layer last = horn;
    last.vibratoHz = 6;
    last.vibratoDepth = 0.5f;
    // slides down a little as it dies (AddNote keeps the end-to-start ratio)
    last.frequency = 100;
    // Only the ratio of 0.94 matters, not the two frequencies: note 64, at about 330 Hz, ends near
    // 310 Hz, roughly a semitone lower.
    last.endFrequency = 94;
    AddNote(r, last, 0.96f, 0.7f, 64);
    return r;
}

Recipe PickUpBlip(int variant) {
    Recipe r{.name = "pick_up", .seed = Seed(1020, variant), .peak = 0.75f};
    // The chirp triples its frequency, from 520 to 1560 Hz, in 0.09 s; the bell enters at 0.08 s,
    // before the chirp is over, so the two join without a gap.
    r.layers.push_back({.wave = Wave::Square, .duration = 0.09f, .frequency = 520, .endFrequency = 1560,
                        .gain = 0.4f, .pulseWidth = 0.25f,
                        .envelope = {.attack = 0.002f, .decay = 0.1f, .sustain = 0.4f, .release = 0.06f},
                        .filter = {.type = FilterType::LowPass, .cutoff = 5000}});
    AddBell(r, 0.08f, 88, 0.6f);
    return r;
}

Recipe LowAlarm(int variant) {
    Recipe r{.name = "low_alarm", .seed = Seed(1035, variant), .loop = true, .peak = 0.6f};
    const Envelope beep{.attack = 0.004f, .decay = 0.04f, .sustain = 0.7f, .release = 0.05f};
    // The variant chooses which warning this is, not a take of one sound, so the numbers are fixed
    // for callers; anything other than 0 or 1 gives the ammunition ticks. Each case sets its own
    // loop length, and the rest after the last beep is the pause: for health the sound ends at
    // 0.16 + 0.08 + 0.05 = 0.29 s of 0.9 s.
    switch (variant) {
        case 0: // health: a quick high double beep, like a monitor
            r.length = 0.9f;
            for (float at : {0.0f, 0.16f})
                r.layers.push_back({.wave = Wave::Square, .start = at, .duration = 0.08f, .frequency = 988, .gain = 0.3f,
                                    .pulseWidth = 0.3f, .envelope = beep,
                                    .filter = {.type = FilterType::LowPass, .cutoff = 3500}});
            break;
        case 1: // fuel: a slow falling two-tone
            r.length = 1.2f;
            r.layers.push_back({.wave = Wave::Triangle, .duration = 0.22f, .frequency = 740, .gain = 0.45f,
                                .envelope = beep});
            // 554 Hz is about three quarters of 740 Hz, a fourth lower. The tone ends at 0.65 s
            // with its release, so nearly half of the 1.2 s loop is silent.
            r.layers.push_back({.wave = Wave::Triangle, .start = 0.3f, .duration = 0.3f, .frequency = 554,
                                .gain = 0.45f, .envelope = beep});
            break;
        default: // ammunition: three dry ticks
            r.length = 1.0f;
            for (float at : {0.0f, 0.1f, 0.2f})
                r.layers.push_back({.wave = Wave::Noise, .start = at, .duration = 0.02f, .gain = 0.5f,
                                    .envelope = Perc(0.03f), .filter = {.type = FilterType::BandPass, .cutoff = 2400}});
            break;
    }
    return r;
}

Recipe BadgeChime(int variant) {
    Recipe r{.name = "badge", .seed = Seed(1030, variant), .peak = 0.8f};
    // The spread is in semitones and moves the root, so all four bells shift together and the
    // major chord (0, 4, 7, 12) stays in tune with itself. Variant 1 gives 79 + 1.2 = 80.2.
    const float root = 79 + Take(variant, 2);
    AddBell(r, 0, root);
    AddBell(r, 0.09f, root + 4);
    AddBell(r, 0.18f, root + 7);
    AddBell(r, 0.27f, root + 12, 1.2f);
    r.layers.push_back({.wave = Wave::Noise, .start = 0.27f, .duration = 0.3f, .gain = 0.05f,
                        .envelope = Perc(0.4f, 0.05f), .filter = {.type = FilterType::HighPass, .cutoff = 8000}});
    return r;
}

Recipe CoinRoll(int variant) {
    Recipe r{.name = "coin_long", .seed = Seed(1040, variant), .peak = 0.7f};
    for (int i = 0; i < 22; ++i) {
        const float t = i * 0.07f;
        // Every third tick falls on the lower note and the others sit five semitones above it,
        // while the whole pattern creeps up by 0.1 a tick: 86 at i = 0, 91.1 at i = 1, 88.1 at i =
        // 21. The roll's last tick starts at 21 * 0.07 = 1.47 s.
        const float note = 86 + (i % 3 == 0 ? 0 : 5) + i * 0.1f;
        Layer tick{.wave = Wave::Square, .gain = 0.18f, .pulseWidth = 0.5f, .envelope = Perc(0.06f)};
        AddNote(r, tick, t, 0.015f, note);
        AddNote(r, kBell, t + 0.01f, 0.01f, note + 7);
        // Turns down the bell just added, from 0.5 to 0.15. This counts on AddNote putting its
        // layer at the end of the list, so nothing may be added between the two lines.
        r.layers.back().gain = 0.15f;
    }
    return r;
}

Recipe SprayPaint(int variant) {
    Recipe r{.name = "paint", .seed = Seed(1050, variant), .peak = 0.7f};
    // two rattles of the can, then the hiss
    for (int i = 0; i < 4; ++i)
        r.layers.push_back({.wave = Wave::Noise, .start = i * 0.06f, .duration = 0.01f, .gain = 0.5f,
                            .envelope = Perc(0.03f),
                            .filter = {.type = FilterType::BandPass, .cutoff = 3000, .q = 4}});
    // The last rattle starts at 0.18 s, so there is a short pause before the hiss; the slow,
    // shallow tremolo keeps the hiss from sounding perfectly even.
    r.layers.push_back({.wave = Wave::Noise, .start = 0.3f, .duration = 0.6f, .gain = 0.6f, .tremoloHz = 9,
                        .tremoloDepth = 0.15f,
                        .envelope = {.attack = 0.03f, .decay = 0.1f, .sustain = 0.8f, .release = 0.15f},
                        .filter = {.type = FilterType::BandPass, .cutoff = 5200, .q = 0.9f}});
    return r;
}

Recipe UnlockFanfare(int variant) {
    Recipe r{.name = "unlock", .seed = Seed(1060, variant), .peak = 0.85f};
    // The attack fills 0.4 of the 0.45 s while the filter opens from 400 to 6000 Hz, so the noise
    // swells into the chord, kick and hi-hat at 0.45 s. Moving the chord means changing this
    // length as well.
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.45f, .gain = 0.25f,
                        .envelope = {.attack = 0.4f, .decay = 0.05f, .sustain = 0, .release = 0.05f},
                        .filter = {.type = FilterType::BandPass, .cutoff = 400, .endCutoff = 6000, .q = 2}});
    AddChord(r, kBrass, 0.45f, 0.7f, {67, 71, 74, 79});
    // i / 3 is an integer division, 0 for the first three bells and 1 for the rest, so the notes
    // are 79, 83, 87, 91, 95 and 99.
    for (int i = 0; i < 6; ++i) AddBell(r, 0.45f + i * 0.06f, 79.0f + (i % 3) * 4 + (i / 3) * 12, 0.5f);
    AddKick(r, 0.45f, 0.7f);
    AddHiHat(r, 0.45f, 0.5f, true);
    return r;
}

Recipe UpgradeChime(int variant) {
    Recipe r{.name = "upgrade", .seed = Seed(1070, variant), .peak = 0.8f};
    // A 0 marks the end of a shorter run: even variants play two notes, odd ones three. The loop
    // tests i < 3 first, so the full row needs no end mark. The variant must not be negative, as
    // it indexes the array through the remainder.
    const float steps[2][3] = {{72, 79, 0}, {72, 76, 84}};
    const float* notes = steps[variant % 2];
    for (int i = 0; i < 3 && notes[i] > 0; ++i) {
        AddNote(r, {.wave = Wave::Triangle, .gain = 0.45f, .envelope = Perc(0.25f, 0.003f)}, i * 0.09f, 0.05f, notes[i]);
        AddBell(r, i * 0.09f, notes[i] + 12, 0.4f);
    }
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.02f, .gain = 0.3f, .envelope = Perc(0.03f),
                        .filter = {.type = FilterType::BandPass, .cutoff = 1800, .q = 3}});
    return r;
}

Recipe VehicleCrash(int variant) {
    // The debris ticks at the end are 0.05 s apart and moved by at most 0.019 s either way, so
    // they stay in order while losing their even rhythm. Adding i to the variant gives
    // neighbouring ticks different offsets.
    Recipe r{.name = "vehicle_crash", .seed = Seed(1080, variant), .peak = 0.95f};
    // The two impacts ask for different variants, and the second comes 40 ms later and quieter, so
    // they are heard as a crumpling hit rather than one doubled blow.
    Append(r, MetalImpact(variant + 3), 0, 0.8f);
    Append(r, MetalImpact(variant + 7), 0.04f, 0.5f);
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.08f, .gain = 1, .drive = 0.7f,
                        .envelope = {.attack = 0.001f, .decay = 0.25f, .sustain = 0, .release = 0.3f},
                        .filter = {.type = FilterType::LowPass, .cutoff = 4000, .endCutoff = 300, .poles = 2}});
    r.layers.push_back({.wave = Wave::Sine, .duration = 0.15f, .frequency = 110, .endFrequency = 40, .gain = 0.8f,
                        .drive = 0.4f, .envelope = Perc(0.3f)});
    // glass and bits settling
    for (int i = 0; i < 5; ++i)
        r.layers.push_back({.wave = Wave::Noise, .start = 0.12f + i * 0.05f + Take(i + variant, 0.02f),
                            .duration = 0.005f, .gain = 0.2f, .envelope = Perc(0.04f),
                            .filter = {.type = FilterType::HighPass, .cutoff = 5000, .poles = 2}});
    return r;
}

// ---- bodies and voices -------------------------------------------------------

Recipe BodyThud(int variant) {
    Recipe r{.name = "body_crash", .seed = Seed(1100, variant), .peak = 0.9f};
    // One factor scales both the tone's starting pitch and the noise cutoff, so a take sounds
    // higher or lower as a whole: variant 1 gives 1.09, hence 130.8 Hz and 981 Hz. The end pitch
    // stays at 45 Hz in every take.
    const float t = 1 + Take(variant, 0.15f);
    r.layers.push_back({.wave = Wave::Sine, .duration = 0.06f, .frequency = 120 * t, .endFrequency = 45,
                        .gain = 1, .drive = 0.3f, .envelope = Perc(0.18f)});
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.04f, .gain = 0.6f, .envelope = Perc(0.12f),
                        .filter = {.type = FilterType::LowPass, .cutoff = 900 * t, .poles = 2}});
    r.layers.push_back({.wave = Wave::Noise, .start = 0.03f, .duration = 0.05f, .gain = 0.2f, .noiseRate = 300,
                        .envelope = Perc(0.1f), .filter = {.type = FilterType::BandPass, .cutoff = 1500, .q = 1}});
    return r;
}

Recipe BodyExplosion(int variant) {
    // Starts from a finished explosion, so the name and seed have to be replaced; the other
    // settings, such as the peak, remain those of Explosion.
    Recipe r = Explosion(variant + 4);
    r.name = "explosion_body";
    r.seed = Seed(1110, variant);
    Append(r, Splat(variant), 0.02f, 0.9f);
    Append(r, Splat(variant + 5), 0.15f, 0.5f);
    return r;
}

Recipe ZombieSnarl(int variant) {
    Recipe r{.name = "zombie_attack", .seed = Seed(1120, variant), .peak = 0.85f};
    const float f = 150 * (1 + Take(variant, 0.12f));
    // The length varies with the take as well, from 0.274 s (variant 6) to 0.422 s (variant 5).
    // The throat and breath layers share it, so they end together.
    const float len = 0.35f + Take(variant, 0.08f);
    Envelope e{.attack = 0.03f, .decay = 0.1f, .sustain = 0.9f, .release = 0.15f};
    Layer throat{.wave = Wave::Saw, .duration = len, .frequency = f, .endFrequency = f * 1.3f, .sweepTime = len * 0.4f,
                 .gain = 0.9f, .vibratoHz = 11, .vibratoDepth = 0.6f, .drive = 0.7f, .envelope = e,
                 .filter = {.type = FilterType::BandPass, .cutoff = 700, .endCutoff = 1100, .q = 3}};
    // The same sawtooth goes in twice through different narrow bands, which the ear takes for the
    // resonances of a throat.
    r.layers.push_back(throat);
    throat.gain = 0.5f;
    // Assigning a whole new filter also drops the first copy's endCutoff, so this band does not
    // inherit the sweep to 1100 Hz.
    throat.filter = {.type = FilterType::BandPass, .cutoff = 1600, .q = 4};
    r.layers.push_back(throat);
    r.layers.push_back({.wave = Wave::Noise, .duration = len, .gain = 0.35f, .tremoloHz = 30, .tremoloDepth = 0.6f,
                        .envelope = e, .filter = {.type = FilterType::BandPass, .cutoff = 1200, .q = 1.5f}});
    return r;
}

Recipe ZombieYelp(int variant) {
    Recipe r{.name = "zombie_hurt", .seed = Seed(1130, variant), .peak = 0.85f};
    // The cry falls where the snarl rises: variant 0 goes from 230 * 1.2 = 276 Hz down to 161 Hz.
    // Both copies of the layer share that glide, and their filters close along with it.
    const float f = 230 * (1 + Take(variant, 0.15f));
    Envelope e{.attack = 0.01f, .decay = 0.12f, .sustain = 0.5f, .release = 0.2f};
    Layer cry{.wave = Wave::Saw, .duration = 0.22f, .frequency = f * 1.2f, .endFrequency = f * 0.7f, .gain = 0.9f,
              .vibratoHz = 8, .vibratoDepth = 0.3f, .drive = 0.4f, .envelope = e,
              .filter = {.type = FilterType::BandPass, .cutoff = 850, .endCutoff = 600, .q = 4}};
    r.layers.push_back(cry);
    cry.gain = 0.45f;
    cry.filter = {.type = FilterType::BandPass, .cutoff = 2200, .endCutoff = 1400, .q = 5};
    r.layers.push_back(cry);
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.05f, .gain = 0.4f, .envelope = Perc(0.08f),
                        .filter = {.type = FilterType::BandPass, .cutoff = 2500, .q = 2}});
    return r;
}

Recipe Retch(int variant) {
    Recipe r{.name = "zombie_vomit", .seed = Seed(1140, variant), .peak = 0.85f};
    const float f = 90 * (1 + Take(variant, 0.1f));
    // a heave, then the gush
    r.layers.push_back({.wave = Wave::Saw, .duration = 0.3f, .frequency = f, .endFrequency = f * 1.5f, .gain = 0.7f,
                        .vibratoHz = 14, .vibratoDepth = 0.8f, .drive = 0.6f,
                        .envelope = {.attack = 0.05f, .decay = 0.1f, .sustain = 0.8f, .release = 0.1f},
                        .filter = {.type = FilterType::BandPass, .cutoff = 600, .q = 3}});
    // The gush starts as the heave's 0.3 s are up, so it covers the heave's release; the splat at
    // 0.55 s falls in the middle of it. Starts after the first are absolute, so a longer heave
    // means moving both.
    r.layers.push_back({.wave = Wave::Noise, .start = 0.3f, .duration = 0.55f, .gain = 0.9f, .tremoloHz = 17,
                        .tremoloDepth = 0.5f, .noiseRate = 2500,
                        .envelope = {.attack = 0.01f, .decay = 0.2f, .sustain = 0.6f, .release = 0.3f},
                        .filter = {.type = FilterType::LowPass, .cutoff = 1800, .endCutoff = 500, .poles = 2}});
    Append(r, Splat(variant + 2), 0.55f, 0.5f);
    return r;
}

// ---- weapons and machinery ---------------------------------------------------

Recipe BulletPing(int variant) {
    // The impact's seed is kept, and the loop raises its layers to a little over twice their pitch
    // with shorter releases. Only the starting frequency is scaled; an endFrequency would stay
    // where it is.
    Recipe r = MetalImpact(variant + 11);
    r.name = "bullet_hit_metal";
    for (Layer& l : r.layers) {
        l.frequency *= 2.2f;
        l.envelope.release *= 0.6f;
    }
    // Added after the loop so that it is not scaled too. The lowest take starts at 3200 - 570 =
    // 2630 Hz, still above the end at 2600 Hz, so the ping falls in every variant; a spread much
    // over 600 would turn some of them upward.
    r.layers.push_back({.wave = Wave::Sine, .duration = 0.01f, .frequency = 3200 + Take(variant, 600),
                        .endFrequency = 2600, .gain = 0.4f,
                        .envelope = {.attack = 0.0005f, .decay = 0.02f, .sustain = 0, .release = 0.3f}});
    return r;
}

Recipe BulletThud(int variant) {
    Recipe r{.name = "bullet_hit", .seed = Seed(1160, variant), .peak = 0.8f};
    // The take moves only this cutoff, between 1740 and 3220 Hz, which makes the slap duller or
    // brighter; the low thump below is the same in each variant.
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.02f, .gain = 1, .envelope = Perc(0.08f),
                        .filter = {.type = FilterType::LowPass, .cutoff = 2500 + Take(variant, 800), .poles = 2}});
    r.layers.push_back({.wave = Wave::Sine, .duration = 0.03f, .frequency = 180, .endFrequency = 70, .gain = 0.6f,
                        .envelope = Perc(0.06f)});
    return r;
}

Recipe DryClick(int variant) {
    Recipe r{.name = "dry_click", .seed = Seed(1170, variant), .peak = 0.6f};
    // Two ticks 45 ms apart, the second lower and softer, give the two halves of a mechanism's
    // click.
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.004f, .gain = 1, .envelope = Perc(0.015f),
                        .filter = {.type = FilterType::BandPass, .cutoff = 3500, .q = 5}});
    r.layers.push_back({.wave = Wave::Noise, .start = 0.045f, .duration = 0.004f, .gain = 0.6f,
                        .envelope = Perc(0.02f), .filter = {.type = FilterType::BandPass, .cutoff = 2200, .q = 5}});
    return r;
}

Recipe HeavyGun(int variant) {
    Recipe r = Gunshot(variant + 5);
    r.name = "gun_boss";
    // Start and end frequency get the same factor, so each sweep keeps its shape about nine
    // semitones lower. Filters are left alone, so noise layers change only in their longer
    // release. The deep sine is added after the loop and keeps its 70 to 35 Hz.
    for (Layer& l : r.layers) {
        l.frequency *= 0.6f;
        l.endFrequency *= 0.6f;
        l.envelope.release *= 1.6f;
    }
    r.layers.push_back({.wave = Wave::Sine, .duration = 0.1f, .frequency = 70, .endFrequency = 35, .gain = 0.8f,
                        .drive = 0.4f, .envelope = Perc(0.2f)});
    return r;
}

Recipe CannonBoom(int variant) {
    // The explosion's own seed is kept. BodyExplosion adds 4 where this adds 9, so its variant 5
    // is built on the same explosion as variant 0 here.
    Recipe r = Explosion(variant + 9);
    r.name = "tank_fire";
    Append(r, Gunshot(variant + 9), 0, 0.8f);
    return r;
}

Recipe RocketLaunch(int variant) {
    Recipe r{.name = "rocket_launch", .seed = Seed(1200, variant), .peak = 0.9f};
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.03f, .gain = 0.8f, .envelope = Perc(0.1f),
                        .filter = {.type = FilterType::LowPass, .cutoff = 3000}});
    // The rush and the tone below both start 0.02 s in, under the ignition pop, and both climb:
    // the noise band up to 2400 Hz and the saw from 180 to 420 Hz. The take shifts only where the
    // band begins.
    r.layers.push_back({.wave = Wave::Noise, .start = 0.02f, .duration = 0.5f, .gain = 0.8f,
                        .envelope = {.attack = 0.02f, .decay = 0.3f, .sustain = 0.4f, .release = 0.3f},
                        .filter = {.type = FilterType::BandPass, .cutoff = 700 + Take(variant, 100), .endCutoff = 2400,
                                   .q = 1.5f}});
    r.layers.push_back({.wave = Wave::Saw, .start = 0.02f, .duration = 0.45f, .frequency = 180, .endFrequency = 420,
                        .gain = 0.15f, .envelope = {.attack = 0.02f, .decay = 0.3f, .sustain = 0.3f, .release = 0.2f},
                        .filter = {.type = FilterType::LowPass, .cutoff = 1500}});
    return r;
}

Recipe Whoosh(int variant) {
    Recipe r{.name = "whoosh", .seed = Seed(1210, variant), .peak = 0.8f};
    // Attack and decay add up to the 0.25 s duration, so the noise peaks at 0.15 s and is already
    // sinking when the release starts, with the band still moving upward.
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.25f, .gain = 1,
                        .envelope = {.attack = 0.15f, .decay = 0.1f, .sustain = 0.3f, .release = 0.2f},
                        .filter = {.type = FilterType::BandPass, .cutoff = 500, .endCutoff = 2500, .q = 2}});
    return r;
}

Recipe TurboSweep(int variant) {
    // Even variants are the start of the turbo and odd ones its end, so callers choose by parity.
    // The flag reverses the pitch and filter sweeps, and the slow 0.2 s attack of the rising noise
    // becomes an abrupt 0.01 s for the end.
    const bool rising = variant % 2 == 0;
    Recipe r{.name = rising ? "turbo_start" : "turbo_end", .seed = Seed(1220, variant), .peak = 0.85f};
    r.layers.push_back({.wave = Wave::Saw, .duration = 0.45f, .frequency = rising ? 90.0f : 260.0f,
                        .endFrequency = rising ? 260.0f : 80.0f, .gain = 0.6f, .drive = 0.5f,
                        .envelope = {.attack = 0.02f, .decay = 0.2f, .sustain = 0.7f, .release = 0.2f},
                        .filter = {.type = FilterType::LowPass, .cutoff = 1500, .poles = 2}});
    r.layers.push_back({.wave = Wave::Noise, .duration = 0.45f, .gain = 0.5f,
                        .envelope = {.attack = rising ? 0.2f : 0.01f, .decay = 0.2f, .sustain = 0.4f, .release = 0.2f},
                        .filter = {.type = FilterType::BandPass, .cutoff = rising ? 800.0f : 3000.0f,
                                   .endCutoff = rising ? 3500.0f : 600.0f, .q = 1.5f}});
    if (!rising)
        r.layers.push_back({.wave = Wave::Noise, .start = 0.05f, .duration = 0.02f, .gain = 0.4f,
                            .envelope = Perc(0.05f), .filter = {.type = FilterType::HighPass, .cutoff = 4000}});
    return r;
}

Recipe TurboLoop(int variant) {
    // EngineLoop takes no variant, so the takes of this loop differ only by their seed.
    Recipe r = EngineLoop();
    r.name = "turbo_loop";
    r.seed = Seed(1230, variant);
    // the same whole-cycle loop an octave and a fifth up, with a whistle on top
    for (Layer& l : r.layers) {
        // A whole-number factor keeps the loop seamless: a layer that fits 40 cycles into the loop
        // then fits 120. A factor such as 2.5 could leave half a cycle at the seam and make it
        // click.
        l.frequency *= 3;
        if (l.filter.type != FilterType::None) l.filter.cutoff *= 2.5f;
    }
    r.layers.push_back({.wave = Wave::Sine, .duration = 1, .frequency = 1320, .gain = 0.08f,
                        .envelope = {.attack = 0.05f, .decay = 0, .sustain = 1, .release = 0.05f, .exponential = false}});
    return r;
}

Recipe TurretMotor(int variant) {
    Recipe r{.name = "turret", .length = 1, .seed = Seed(1240, variant), .loop = true, .peak = 0.6f};
    // Attack and release are linear and equally long, so where a tail overlaps the start of the
    // next pass the two gains add up to 1: 0.4 and 0.6 after 0.02 s.
    Envelope xfade{.attack = 0.05f, .decay = 0, .sustain = 1, .release = 0.05f, .exponential = false};
    // The 240 Hz tone, its 20 Hz tremolo and the 960 Hz whine all complete whole cycles in the 1 s
    // loop, so their waves meet at the seam. New frequencies here should be whole numbers too.
    r.layers.push_back({.wave = Wave::Square, .duration = 1, .frequency = 240, .gain = 0.3f, .pulseWidth = 0.3f,
                        .tremoloHz = 20, .tremoloDepth = 0.3f, .envelope = xfade,
                        .filter = {.type = FilterType::LowPass, .cutoff = 1200, .poles = 2}});
    r.layers.push_back({.wave = Wave::Sine, .duration = 1, .frequency = 960, .gain = 0.12f, .envelope = xfade});
    r.layers.push_back({.wave = Wave::Noise, .duration = 1, .gain = 0.1f, .envelope = xfade,
                        .filter = {.type = FilterType::BandPass, .cutoff = 2000, .q = 2}});
    return r;
}

Recipe GateMove(int variant) {
    Recipe r{.name = "gate_move", .seed = Seed(1250, variant), .peak = 0.85f};
    // a heavy motor grinding the gate open, and the clank at its stop
    r.layers.push_back({.wave = Wave::Saw, .duration = 1.8f, .frequency = 48, .endFrequency = 55, .gain = 0.6f,
                        .tremoloHz = 12, .tremoloDepth = 0.4f, .drive = 0.4f,
                        .envelope = {.attack = 0.2f, .decay = 0.2f, .sustain = 0.8f, .release = 0.2f},
                        .filter = {.type = FilterType::LowPass, .cutoff = 500, .poles = 2}});
    r.layers.push_back({.wave = Wave::Noise, .duration = 1.8f, .gain = 0.35f, .tremoloHz = 7, .tremoloDepth = 0.5f,
                        .noiseRate = 600,
                        .envelope = {.attack = 0.2f, .decay = 0.2f, .sustain = 0.8f, .release = 0.2f},
                        .filter = {.type = FilterType::BandPass, .cutoff = 900, .q = 2}});
    // The motor is held until 1.8 s and released over 0.2 s, so the clank at 1.9 s lands while it
    // is still running down. Both parts of the clank share that start.
    Append(r, MetalImpact(variant + 20), 1.9f, 1.0f);
    Append(r, BodyThud(variant), 1.9f, 0.8f);
    return r;
}

// ---- music ---------------------------------------------------------------------

Recipe DustMusicLoop(int variant) {
    // At 112 beats a minute a beat lasts about 0.536 s, and the 16 beats of the loop about 8.57 s.
    // Everything below is placed in beats, so the tempo can be changed here, apart from the
    // envelopes and drum lengths given in seconds.
    const float beat = 60.0f / 112;
    Recipe r{.name = "music_dust", .length = 16 * beat, .channels = 2, .seed = Seed(1300, variant), .loop = true,
             .peak = 0.85f};
    Layer bass{.wave = Wave::Triangle, .gain = 0.6f, .drive = 0.2f,
               .envelope = {.attack = 0.004f, .decay = 0.3f, .sustain = 0.5f, .release = 0.1f}};
    Layer guitar{.wave = Wave::Saw, .gain = 0.14f, .drive = 0.6f,
                 .envelope = {.attack = 0.003f, .decay = 0.25f, .sustain = 0.25f, .release = 0.15f},
                 .filter = {.type = FilterType::LowPass, .cutoff = 2200, .endCutoff = 900, .poles = 2}};
    Layer lead{.wave = Wave::Square, .gain = 0.1f, .pulseWidth = 0.2f, .vibratoHz = 5.5f, .vibratoDepth = 0.15f,
               .envelope = {.attack = 0.02f, .decay = 0.2f, .sustain = 0.6f, .release = 0.2f},
               .filter = {.type = FilterType::LowPass, .cutoff = 2800}};
    // A phrygian: Am - Bb - Am - G, with a swung bass and a lead that answers every bar
    const float roots[4] = {33, 34, 33, 31};
    // One row for each bar, in step with the roots: each row opens three octaves above its bar's
    // root (69 over 33, 70 over 34, 67 over 31), so a changed root needs its row changed too.
    const float riff[4][4] = {{69, 72, 76, 74}, {70, 74, 77, 74}, {69, 72, 76, 79}, {67, 71, 74, 71}};
    for (int bar = 0; bar < 4; ++bar) {
        const float t0 = bar * 4 * beat;
        const float swing[6] = {0, 0.66f, 1.5f, 2, 2.66f, 3.5f};
        // The offsets 0.66 and 2.66 delay the off-beat and make the swing. The comparison with 2
        // is exact because that value is stored as a literal; it lifts the note on the third beat
        // by an octave.
        for (float s : swing) AddNote(r, bass, t0 + s * beat, beat * 0.4f, roots[bar] + (s == 2 ? 12 : 0));
        Layer left = guitar, right = guitar;
        left.pan = -0.6f;
        right.pan = 0.6f;
        // Only the root, two octaves up, and its fifth are played. Without a third the same shape
        // fits the minor and the major bars. The left guitar takes the first beat and the right
        // one the third.
        AddChord(r, left, t0, beat * 0.8f, {roots[bar] + 24, roots[bar] + 31});
        AddChord(r, right, t0 + 2 * beat, beat * 0.8f, {roots[bar] + 24, roots[bar] + 31});
        for (int i = 0; i < 4; ++i) {
            Layer l = lead;
            l.pan = 0.2f * (i % 2 ? 1 : -1);
            // The answer starts at beat 2.5 and its last note at 3.625, held until 3.925, so only
            // its release reaches into the next bar.
            AddNote(r, l, t0 + (2.5f + i * 0.375f) * beat, beat * 0.3f, riff[bar][i]);
        }
        // half-time drums with a tom fill at the end of the loop
        AddKick(r, t0);
        AddKick(r, t0 + 1.5f * beat, 0.6f);
        AddSnare(r, t0 + 2 * beat, 0.9f);
        for (int b = 0; b < 4; ++b) AddHiHat(r, t0 + b * beat, 0.45f, b == 3);
        // Three falling toms (140, 115 and 90 Hz) fill the last beat. The divisor 3.0f matters,
        // since an integer i / 3 would put all three at the same moment. The last one lasts 0.12 +
        // 0.05 s and fits into the remaining third of a beat, about 0.179 s, so it ends before the
        // loop restarts.
        if (bar == 3)
            for (int i = 0; i < 3; ++i)
                r.layers.push_back({.wave = Wave::Sine, .start = t0 + (3 + i / 3.0f) * beat, .duration = 0.12f,
                                    .frequency = 140.0f - i * 25, .endFrequency = 90.0f - i * 15, .gain = 0.55f,
                                    .envelope = {.attack = 0.002f, .decay = 0.2f, .sustain = 0, .release = 0.05f}});
    }
    return r;
}

} // namespace content::audio

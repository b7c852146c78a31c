#pragma once
// Ready recipes for the game's stock sounds, and the pieces they are built from
// (drum hits, notes, chords) for content to make more. A `variant` gives a slightly
// different take of the same sound (for groups of alternatives); the same variant
// always renders the same samples.

#include "engine/audio/synth/Synth.h"

#include <initializer_list>

namespace engine::synth {

// ---- building blocks --------------------------------------------------------

/// the layers of a kick drum at `start` seconds
void AddKick(Recipe& r, float start, float gain = 1);
void AddSnare(Recipe& r, float start, float gain = 1);
void AddHiHat(Recipe& r, float start, float gain = 1, bool open = false);
/// `note` (MIDI) shaped like `voice`, at `start` seconds for `duration` seconds
void AddNote(Recipe& r, const Layer& voice, float start, float duration, float note);
/// every note of `notes` together
void AddChord(Recipe& r, const Layer& voice, float start, float duration, std::initializer_list<float> notes);

// ---- effects and interface sounds -------------------------------------------

/// a short tick for buttons, 0.03 s
Recipe Click();
/// a bright two-note pick-up, 0.35 s
Recipe Coin();
/// a low, rough double buzz for a refused action, 0.4 s
Recipe ErrorBuzz();
Recipe Gunshot(int variant = 0);
Recipe Explosion(int variant = 0);
/// a looping engine idle of 1 s; raise the source's pitch with speed
Recipe EngineLoop();
/// a looping tyre and road rumble of 2 s; the vehicle sets pitch and volume from speed
Recipe RoadNoiseLoop();
/// a struck metal plate or car body
Recipe MetalImpact(int variant = 0);
/// a wet hit
Recipe Splat(int variant = 0);
/// a zombie's groan
Recipe Groan(int variant = 0);

// ---- music loops (stereo, seamless) -----------------------------------------

/// calm minor arpeggios over a pad, 90 bpm, 4 bars
Recipe MenuMusicLoop();
/// driving bass, arpeggio and drums, 128 bpm, 4 bars
Recipe DriveMusicLoop();
/// tense, low and fast, 140 bpm, 4 bars
Recipe BossMusicLoop();

} // namespace engine::synth

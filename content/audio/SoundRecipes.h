#pragma once
// The game's own sound recipes, on top of the engine's stock ones: jingles of the
// interface, voices of the zombies, machinery, and the music of the second map.
// `variant` gives another take of the same sound; the same variant always renders
// the same samples.

#include "engine/audio/synth/Recipes.h"

namespace content::audio {

namespace synth = engine::synth;

// interface
synth::Recipe WinJingle(int variant);
synth::Recipe FailJingle(int variant);
synth::Recipe PickUpBlip(int variant);
synth::Recipe BadgeChime(int variant);
/// a low-resource alarm that loops: variant 0 health, 1 fuel, 2 ammunition
synth::Recipe LowAlarm(int variant);
/// a counter running: 1.6 s of coins
synth::Recipe CoinRoll(int variant);
synth::Recipe SprayPaint(int variant);
synth::Recipe UnlockFanfare(int variant);
/// variant 0: one step up, variant 1: a bigger step
synth::Recipe UpgradeChime(int variant);
/// metal crunching into something hard
synth::Recipe VehicleCrash(int variant);

// bodies and voices
synth::Recipe BodyThud(int variant);
synth::Recipe BodyExplosion(int variant);
synth::Recipe ZombieSnarl(int variant);
synth::Recipe ZombieYelp(int variant);
synth::Recipe Retch(int variant);

// weapons and machinery
synth::Recipe BulletPing(int variant);
synth::Recipe BulletThud(int variant);
synth::Recipe DryClick(int variant);
synth::Recipe HeavyGun(int variant);
synth::Recipe CannonBoom(int variant);
synth::Recipe RocketLaunch(int variant);
synth::Recipe Whoosh(int variant);
/// variant 0 rises, variant 1 falls
synth::Recipe TurboSweep(int variant);
/// a looping high engine note for the boost
synth::Recipe TurboLoop(int variant);
/// a looping electric motor whine
synth::Recipe TurretMotor(int variant);
synth::Recipe GateMove(int variant);

// music
/// dusty, half-time minor groove, 112 bpm, 4 bars, seamless
synth::Recipe DustMusicLoop(int variant);

} // namespace content::audio

#pragma once
// The game's sound content: the synthesised clips of every locator, the pools that
// play them, the audio box that scenes put in place, and the mixer the volume
// settings drive.

#include "game/audio/AudioAsset.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/synth/Synth.h"
#include "engine/core/Engine.h"

#include <memory>
#include <string_view>
#include <vector>

namespace content::audio {

/// Registers the source templates ("Audio/Sources/UI", ".../Music", ".../Effect",
/// ".../FarEffect"), the "Audio/AudioBox" template, the "Audio/Mixer" asset and the
/// "Audio/AudioHelper" asset ("click", "error", "coin", "paint"). Only the helper's few
/// clips are rendered here; the rest waits until a box or a clip is first asked for.
void Register();

/// Builds the audio box (pools, fader) in the scene being built. The first box of the
/// process stays for good; later ones remove themselves when they wake.
engine::GameObject* CreateAudioBox();

/// The sound assets of the locator table, rendered on first use and shared by every box.
const std::vector<std::shared_ptr<game::AudioAsset>>& Assets();
/// The clips of one group ("effect", "road_noise"), for components that play on
/// their own sources without a box; empty for a pair not in the table.
std::vector<engine::AudioClipPtr> Clips(std::string_view asset, std::string_view group);

/// Every clip of the sound table, in table order (deferred: nothing is rendered by this).
std::vector<engine::AudioClipPtr> AllClips();
/// The recipe of every clip of the sound table, its variants included, in table order
/// (nothing is rendered).
std::vector<engine::synth::Recipe> Recipes();

/// Master with Music, Effects and UI under it; their volumes are exposed as
/// "MasterVolume", "MusicVolume", "EffectVolume" and "UIVolume" (dB).
const engine::AudioMixerPtr& Mixer();

} // namespace content::audio

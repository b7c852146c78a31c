/*
 * Holds group volumes in decibels and turns them into linear gains when asked. Groups are created
 * only under groups of the same mixer, Master at the root, so every parent chain ends there.
 * Exposed parameters are names for a group's own volume, so SetFloat and SetVolumeDb change the
 * same value.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioMixerGroup::SetVolumeDb(float dB) {
    // Clamping would let a NaN through, so it is ignored and the old volume stays.
    if (std::isnan(dB)) return;
    volumeDb_ = std::clamp(dB, AudioMixer::kMinDb, AudioMixer::kMaxDb);
}

float AudioMixerGroup::gain() const {
    float g = 1;
    // Group at -20 dB under Master at -20 dB: 0.1 x 0.1 = 0.01. One silent ancestor makes the
    // result 0.
    for (const AudioMixerGroup* p = this; p; p = p->parent_.get()) g *= AudioMixer::DbToGain(p->volumeDb_);
    return g;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    auto m = std::make_shared<AudioMixer>();
    m->name_ = std::move(name);
    auto master = std::make_shared<AudioMixerGroup>();
    master->name_ = "Master";
    m->groups_.push_back(std::move(master));
    return m;
}

AudioMixerGroupPtr AudioMixer::AddGroup(std::string name, AudioMixerGroupPtr parent) {
    // A parent from another mixer falls back to Master too.
    if (!parent || !Owns(parent)) parent = master();
    auto g = std::make_shared<AudioMixerGroup>();
    g->name_ = std::move(name);
    g->parent_ = std::move(parent);
    groups_.push_back(g);
    return g;
}

AudioMixerGroupPtr AudioMixer::FindGroup(std::string_view name) const {
    for (auto& g : groups_)
        if (g->name_ == name) return g;
    return nullptr;
}

bool AudioMixer::Owns(const AudioMixerGroupPtr& group) const {
    return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

bool AudioMixer::ExposeVolume(std::string parameter, const AudioMixerGroupPtr& group) {
    if (!group || !Owns(group) || FindExposed(parameter)) return false;
    // The volume at this moment becomes what ClearFloat restores.
    exposed_.push_back({std::move(parameter), group, group->volumeDb()});
    return true;
}

const AudioMixer::Exposed* AudioMixer::FindExposed(std::string_view parameter) const {
    for (auto& e : exposed_)
        if (e.name == parameter) return &e;
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float dB) {
    const Exposed* e = FindExposed(parameter);
    if (!e || std::isnan(dB)) return false;
    e->group->SetVolumeDb(dB);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& dB) const {
    const Exposed* e = FindExposed(parameter);
    if (!e) return false;
    dB = e->group->volumeDb();
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    const Exposed* e = FindExposed(parameter);
    if (!e) return false;
    e->group->SetVolumeDb(e->defaultDb);
    return true;
}

float AudioMixer::DbToGain(float dB) {
    // Written as a negation so that NaN also gives 0.
    if (!(dB > kMinDb)) return 0;
    return std::pow(10.0f, std::min(dB, kMaxDb) / 20.0f);
}

float AudioMixer::GainToDb(float gain) {
    // Keeps zero, negative and NaN gains away from log10.
    if (!(gain > 0.0001f)) return kMinDb;
    return std::min(20.0f * std::log10(gain), kMaxDb);
}

} // namespace engine

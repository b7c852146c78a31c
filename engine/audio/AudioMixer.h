#pragma once
// AudioMixer: a tree of groups (Master -> Music, Effects, UI...) whose volumes are
// set in decibels, some of them exposed under a parameter name for settings sliders.
// A source routed to a group is heard at the product of the gains up to Master.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer;

class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    /// null for the mixer's Master group
    const std::shared_ptr<AudioMixerGroup>& parent() const { return parent_; }
    /// the group's own volume in dB, -80..20; -80 is silence
    float volumeDb() const { return volumeDb_; }
    void SetVolumeDb(float dB);
    /// linear gain of this group and every group above it
    float gain() const;

private:
    friend class AudioMixer;
    std::string name_;
    std::shared_ptr<AudioMixerGroup> parent_; // children keep their parents alive, not the reverse
    float volumeDb_ = 0;
};
using AudioMixerGroupPtr = std::shared_ptr<AudioMixerGroup>;

class AudioMixer {
public:
    /// lowest and highest group volume, dB
    static constexpr float kMinDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    /// A mixer with its Master group.
    static std::shared_ptr<AudioMixer> Create(std::string name = "Mixer");

    const std::string& name() const { return name_; }
    const AudioMixerGroupPtr& master() const { return groups_.front(); }
    /// Adds a group under `parent` (Master when null).
    AudioMixerGroupPtr AddGroup(std::string name, AudioMixerGroupPtr parent = nullptr);
    /// the first group with this name, or null
    AudioMixerGroupPtr FindGroup(std::string_view name) const;
    const std::vector<AudioMixerGroupPtr>& groups() const { return groups_; }

    /// Exposes the volume of `group` (of this mixer) as parameter `parameter`. False when
    /// the name is taken or the group belongs elsewhere.
    bool ExposeVolume(std::string parameter, const AudioMixerGroupPtr& group);
    /// Sets an exposed parameter in dB (clamped to -80..20). False for an unknown name
    /// or a value that is not a number.
    bool SetFloat(std::string_view parameter, float dB);
    /// Reads an exposed parameter in dB; false (value untouched) for an unknown name.
    bool GetFloat(std::string_view parameter, float& dB) const;
    /// Puts an exposed parameter back to the value it had when it was exposed.
    bool ClearFloat(std::string_view parameter);

    /// 10^(dB/20), with -80 dB and below exactly 0
    static float DbToGain(float dB);
    /// 20 log10(gain), -80 for 0.0001 and below
    static float GainToDb(float gain);

private:
    struct Exposed {
        std::string name;
        AudioMixerGroupPtr group;
        float defaultDb;
    };
    const Exposed* FindExposed(std::string_view parameter) const;
    bool Owns(const AudioMixerGroupPtr& group) const;

    std::string name_;
    std::vector<AudioMixerGroupPtr> groups_;
    std::vector<Exposed> exposed_;
};
using AudioMixerPtr = std::shared_ptr<AudioMixer>;

} // namespace engine

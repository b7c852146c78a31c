/*
 * Turns the rows of the sound and pool tables into engine objects. RowClips makes the deferred
 * clips of a row once, Assets gathers rows into named assets, and CreateAudioBox gives each pool
 * its source template and the assets it plays. Clips, assets and mixer live in function statics,
 * so later callers share what the first one built. Register has to run before CreateAudioBox,
 * which loads the source templates by the paths registered there.
 */
#include "content/audio/AudioContent.h"

#include "content/audio/SoundTable.h"
#include "game/audio/AudioBox.h"
#include "game/audio/AudioFader.h"
#include "game/audio/AudioHelper.h"
#include "game/audio/AudioMixerSlider.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/synth/Synth.h"

#include <map>
#include <string>
#include <tuple>

namespace content::audio {

using namespace engine;

namespace {

// Register and CreateAudioBox both take the path from here, so the key a template is stored under
// and the key it is loaded by cannot drift apart.
std::string SourceTemplatePath(const PoolRow& pool) { return std::string("Audio/Sources/") + pool.name; }

GameObject* BuildSourceTemplate(const PoolRow& pool) {
    GameObject* g = GameObject::Create(std::string(pool.name) + "Source");
    auto* s = g->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->spatialBlend = pool.spatialBlend;
    s->minDistance = pool.minDistance;
    s->maxDistance = pool.maxDistance;
    s->priority = pool.priority;
    s->ignoreListenerPause = pool.ignoreListenerPause;
    s->outputAudioMixerGroup = Mixer()->FindGroup(pool.mixerGroup);
    return g;
}

// Every row's clips are made once per process, whoever asks first; their samples only
// when something plays them (a headless run renders none), or when the warmer gets there.
synth::Recipe RowRecipe(const SoundRow& row, int variant) {
    // The name set by the recipe function gives way to one unique to the row and variant, such as
    // "ui/click/0". RowClips and Recipes both come through here, so cache keys are computed from
    // the same recipes that the clips are made from.
    synth::Recipe recipe = row.recipe(variant);
    recipe.name = std::string(row.asset) + "/" + row.group + "/" + std::to_string(variant);
    return recipe;
}

const std::vector<AudioClipPtr>& RowClips(const SoundRow& row) {
    // Keyed by the row's address, so the sound table must stay in place for the whole run. Map
    // nodes do not move, which keeps a returned reference valid while other rows are added.
    static std::map<const SoundRow*, std::vector<AudioClipPtr>> rendered;
    auto [it, fresh] = rendered.try_emplace(&row);
    if (!fresh) return it->second;
    // A recipe that yields no clip is logged and skipped, so the list can be shorter than
    // row.clips. The row counts as done all the same and is not tried again.
    for (int v = 0; v < row.clips; ++v) {
        const synth::Recipe recipe = RowRecipe(row, v);
        if (AudioClipPtr clip = synth::RenderDeferred(recipe)) it->second.push_back(std::move(clip));
        else Log::Error("Audio content: the recipe of {} renders no clip", recipe.name);
    }
    return it->second;
}

std::shared_ptr<game::AudioAsset> FindAsset(std::string_view name) {
    for (const auto& a : Assets())
        if (a->name == name) return a;
    return nullptr;
}

} // namespace

const AudioMixerPtr& Mixer() {
    static const AudioMixerPtr mixer = [] {
        AudioMixerPtr m = AudioMixer::Create("GameMixer");
        m->ExposeVolume("MasterVolume", m->master());
        m->ExposeVolume("MusicVolume", m->AddGroup("Music"));
        m->ExposeVolume("EffectVolume", m->AddGroup("Effects"));
        m->ExposeVolume("UIVolume", m->AddGroup("UI"));
        // the player's volumes from the last session, before any settings panel is built
        // (a stage started from the command line skips the menu); held in 0..1 like the sliders
        for (const char* p : {"MasterVolume", "MusicVolume", "EffectVolume", "UIVolume"})
            if (PlayerPrefs::HasKey(p))
                m->SetFloat(p, game::AudioMixerSlider::Pa2Db(Mathf::Clamp01(PlayerPrefs::GetFloat(p, 1))));
        return m;
    }();
    return mixer;
}

// Rows of one asset need not stand together in the table: each row looks for its asset among those
// built so far and makes it only when it is the first, so the assets keep the order of their first
// rows.
const std::vector<std::shared_ptr<game::AudioAsset>>& Assets() {
    static const std::vector<std::shared_ptr<game::AudioAsset>> assets = [] {
        std::vector<std::shared_ptr<game::AudioAsset>> out;
        for (const SoundRow& row : SoundTable()) {
            std::shared_ptr<game::AudioAsset> asset;
            for (auto& a : out)
                if (a->name == row.asset) asset = a;
            if (!asset) asset = out.emplace_back(std::make_shared<game::AudioAsset>(game::AudioAsset{.name = row.asset}));
            asset->groupList.push_back({.name = row.group, .multiplier = row.multiplier, .clipList = RowClips(row)});
        }
        return out;
    }();
    return assets;
}

// Returns a copy of the list; the clips in it are shared pointers to the same clips the box plays.
std::vector<AudioClipPtr> Clips(std::string_view asset, std::string_view group) {
    const SoundRow* row = FindSound(asset, group);
    return row ? RowClips(*row) : std::vector<AudioClipPtr>{};
}

std::vector<AudioClipPtr> AllClips() {
    std::vector<AudioClipPtr> out;
    for (const SoundRow& row : SoundTable())
        for (const AudioClipPtr& c : RowClips(row)) out.push_back(c);
    return out;
}

std::vector<synth::Recipe> Recipes() {
    std::vector<synth::Recipe> out;
    for (const SoundRow& row : SoundTable())
        for (int v = 0; v < row.clips; ++v) out.push_back(RowRecipe(row, v));
    return out;
}

GameObject* CreateAudioBox() {
    GameObject* g = GameObject::Create("AudioBox");
    // the fader first: a box that wakes without one makes its own
    g->AddComponent<game::AudioFader>();
    auto* box = g->AddComponent<game::AudioBox>();
    for (const PoolRow& row : PoolTable()) {
        GameObject* poolObject = GameObject::Create(std::string(row.name) + "Pool", g->transform());
        auto* pool = poolObject->AddComponent<game::AudioPool>();
        pool->audioSourceTemplate = Resources::Load<AudioSource>(SourceTemplatePath(row));
        pool->maxSpawn = row.maxSpawn;
        // A name in the pool's list that matches no asset is passed over without a message.
        game::AudioBox::AssetPool entry{.audioPool = pool};
        for (const char* name : row.assets)
            if (auto asset = FindAsset(name)) entry.audioAssetList.push_back(asset);
        box->assetPoolList.push_back(std::move(entry));
    }
    return g;
}

// The lambda's captured reference is to the table row itself, not to the loop variable, so it
// holds after the loop as long as the pool table stays in place.
void Register() {
    for (const PoolRow& row : PoolTable())
        Resources::Register(SourceTemplatePath(row), [&row] { return BuildSourceTemplate(row); });
    Resources::Register("Audio/AudioBox", [] { return CreateAudioBox(); });
    // Mixer() builds the mixer here if nothing has asked for it yet, so the player's saved volumes
    // are read at this point at the latest.
    Resources::RegisterAsset<AudioMixer>("Audio/Mixer", Mixer());
    // the clips that scene buttons play by name, without an audio box
    static const auto helper = [] {
        // Each pair must name a table row with at least one clip, because front() needs a list
        // that is not empty. Being static, the helper is built once, and a repeated Register hands
        // over the same one.
        std::vector<game::AudioHelper::Item> items;
        for (auto [name, asset, group] : {std::tuple{"click", "ui", "click"}, {"error", "ui", "error"},
                                          {"coin", "ui", "iap_small"}, {"paint", "ui", "paint"}})
            items.push_back({name, Clips(asset, group).front()});
        return std::make_shared<game::AudioHelper>(std::move(items));
    }();
    Resources::RegisterAsset<game::AudioHelper>("Audio/AudioHelper", helper);
}

} // namespace content::audio

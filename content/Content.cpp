/*
 * Hands the game's sounds, templates and scenes to the engine's registries in one call and names
 * the scene to open first. It also tidies the clip cache: recipes become keys, and the keys tell
 * the cache which entries are still in use.
 */
#include "content/Content.h"
#include "content/vehicles/Vehicles.h"

#include "content/audio/AudioContent.h"
#include "content/enemies/Enemies.h"
#include "content/packs/Packs.h"
#include "content/road/Road.h"
#include "content/scenes/FrontScenes.h"
#include "content/scenes/GameScene.h"
#include "content/scenes/WorldScene.h"
#include "content/showcase/Showcase.h"
#include "engine/audio/ClipCache.h"
#include "engine/core/Engine.h"

namespace content {

using namespace engine;

namespace {
// A placeholder scene until the game's own scenes exist: one spinning object.
class Spinner : public Behaviour {
public:
    float degreesPerSecond = 90;
    // Scaling by the frame time keeps the speed independent of the frame rate: at 60 frames a
    // second one step is 90 / 60 = 1.5 degrees.
    void Update() override { transform()->Rotate({0, degreesPerSecond * Time::deltaTime, 0}); }
};

void RegisterEmpty() {
    SceneManager::Register("Empty", [] {
        GameObject* g = GameObject::Create("Spinner");
        g->AddComponent<Spinner>();
    });
}
} // namespace

void RegisterAll() {
    RegisterEmpty();
    audio::Register();
    showcase::Register();
    RegisterVehicles();
    RegisterEnemies();
    road::Register();
    packs::Register();
    scenes::RegisterGame();
    scenes::RegisterWorld();
    scenes::RegisterGarage();
    scenes::RegisterQuickStart();
    scenes::RegisterEnter();
    scenes::RegisterStories();
}

std::string DefaultScene() { return "Enter"; }

std::vector<std::string> ClipCacheKeys() {
    // audio::Recipes covers only the sound table, so the boss and vehicle recipes are added by
    // hand. A new source of recipes must join this list, or PruneClipCache counts its files as
    // unused.
    std::vector<engine::synth::Recipe> recipes = audio::Recipes();
    for (auto more : {BossSoundRecipes(), VehicleSoundRecipes()}) recipes.insert(recipes.end(), more.begin(), more.end());
    std::vector<std::string> keys;
    for (const engine::synth::Recipe& r : recipes) keys.push_back(engine::synth::CacheKey(r));
    return keys;
}

int PruneClipCache() {
    // An empty folder name means the cache is off; leaving here also spares building the recipes.
    if (ClipCache::Folder().empty()) return 0;
    const int removed = ClipCache::Prune(ClipCacheKeys());
    if (removed > 0) Log::Info("Clip cache: removed {} of its files that no sound of the game uses any more", removed);
    return removed;
}

} // namespace content

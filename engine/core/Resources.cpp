/*
 * Keeps a process-wide registry from path to either a template builder or a shared data asset, and
 * turns templates into objects. LoadObject runs a builder once per runtime and caches the result
 * there, so the registry outlives a runtime while the built templates do not. Spawn, behind the
 * Instantiate functions, runs the same builder again for each instance instead of copying the
 * template object. Both wrap the builder in a BuildScope, which decides where the new objects go
 * and whether they are awakened.
 */
#include "engine/core/Resources.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <map>

namespace engine {
namespace {

// Holds either a source (template) or an asset with its type; registering a path again replaces
// the whole entry, so one path never has both.
struct Entry {
    std::shared_ptr<TemplateSource> source;
    std::type_index assetType = typeid(void);
    std::shared_ptr<void> asset;
};

// The map sorts by path, so order separately keeps the sequence of first registration. A path
// registered again keeps its old place in it.
struct Registry {
    std::map<std::string, Entry> entries;
    std::vector<std::string> order;
};
// A function-local static is built on first use, so registering from another file's static
// initialiser works whatever the initialisation order.
Registry& Reg() {
    static Registry r;
    return r;
}

/// the template objects built in this runtime
struct TemplateCache : RuntimeSystem {
    std::map<std::string, Ref<GameObject>> built;
};

std::string LastPart(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Deactivate(GameObject* g) {
    // templates were never awakened, so no callbacks are owed
    g->SetActive(false);
}

} // namespace

void Resources::Register(const std::string& path, std::function<GameObject*()> builder) {
    auto& r = Reg();
    if (!r.entries.count(path)) r.order.push_back(path);
    Entry e;
    e.source = std::make_shared<TemplateSource>(TemplateSource{path, LastPart(path), std::move(builder)});
    r.entries[path] = std::move(e);
}

void Resources::RegisterAssetAny(const std::string& path, std::type_index type, std::shared_ptr<void> asset) {
    auto& r = Reg();
    if (!r.entries.count(path)) r.order.push_back(path);
    Entry e;
    e.assetType = type;
    e.asset = std::move(asset);
    r.entries[path] = std::move(e);
}

bool Resources::IsRegistered(const std::string& path) { return Reg().entries.count(path) > 0; }

bool Resources::IsTemplate(const std::string& path) {
    auto it = Reg().entries.find(path);
    return it != Reg().entries.end() && it->second.source;
}

std::vector<std::string> Resources::Paths() { return Reg().order; }

std::vector<std::string> Resources::PathsUnder(const std::string& folder) {
    std::string prefix = folder;
    // The slash makes the prefix end at a folder boundary: "Road" becomes "Road/", which matches
    // "Road/Start" but not "Roads/Start". An empty folder matches every path.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<std::string> out;
    for (auto& p : Reg().order)
        if (prefix.empty() || p.compare(0, prefix.size(), prefix) == 0) out.push_back(p);
    return out;
}

void* Resources::FindAsset(const std::string& path, std::type_index type) {
    auto it = Reg().entries.find(path);
    if (it == Reg().entries.end() || !it->second.asset) {
        Log::Error("Resources: no asset is registered at '{}'", path);
        return nullptr;
    }
    // The type must be exactly the one registered, since the caller casts the void pointer
    // straight back to it; a base class does not match. The mismatch is not logged, which lets
    // LoadAll use it as a filter.
    if (it->second.assetType != type) return nullptr;
    return it->second.asset.get();
}

GameObject* Resources::LoadObject(const std::string& path) {
    auto it = Reg().entries.find(path);
    if (it == Reg().entries.end() || !it->second.source) {
        Log::Error("Resources: no template is registered at '{}'", path);
        return nullptr;
    }
    Runtime& rt = Runtime::Get();
    auto& cache = rt.System<TemplateCache>().built;
    // The cached reference is tested too, so a template object that has been destroyed is built
    // again.
    if (auto c = cache.find(path); c != cache.end() && c->second) return c->second.get();
    const auto& src = it->second.source;
    GameObject* g = nullptr;
    {
        // A template is built once per runtime, whenever it is first asked for: what its
        // builder draws must not move the generators, or a run that finds it built (by the
        // menu, by the run before) would go another way than one that builds it itself.
        const Random::State gameplay = Random::GetState(), effects = Random::GetEffectsState();
        Runtime::BuildScope scope(rt, rt.templateScene(), true);
        g = src->build ? src->build() : nullptr;
        Random::SetState(gameplay);
        Random::SetEffectsState(effects);
    }
    if (!g) {
        Log::Error("Resources: the builder of '{}' made nothing", path);
        return nullptr;
    }
    g->name = src->name;
    g->SetTemplateSource(src);
    Deactivate(g);
    cache[path] = Ref<GameObject>(g);
    return g;
}

void Resources::ClearRegistry() {
    Reg().entries.clear();
    Reg().order.clear();
}

// ---- Instantiate --------------------------------------------------------------

static GameObject* Spawn(GameObject* original, const Vector3* pos, const Quaternion* rot, Transform* parent,
                         bool keepLocal) {
    if (!original) {
        Log::Error("Instantiate: the object to instantiate is null");
        return nullptr;
    }
    auto src = original->templateSource();
    // Instances carry the source as well, so an instance can be passed in here. The result is a
    // fresh build and shows none of the changes made to that instance.
    if (!src || !src->build) {
        Log::Error("Instantiate: '{}' is not a template", original->name);
        return nullptr;
    }
    Runtime& rt = Runtime::Get();
    Scene* target = parent ? parent->gameObject()->scene() : rt.activeScene();
    // The scope lasts until this function returns, so Awake runs after the name, parent and pose
    // below are set. Inside another build it waits for the outermost scope.
    Runtime::BuildScope scope(rt, target, false);
    GameObject* g = src->build();
    if (!g) {
        Log::Error("Instantiate: the builder of '{}' made nothing", src->path);
        return nullptr;
    }
    g->name = src->name + "(Clone)";
    g->SetTemplateSource(src);
    if (parent) g->transform()->SetParent(parent, !keepLocal);
    if (pos && rot) g->transform()->SetPositionAndRotation(*pos, *rot);
    return g;
}

GameObject* Instantiate(GameObject* original) { return Spawn(original, nullptr, nullptr, nullptr, true); }
GameObject* Instantiate(GameObject* original, Transform* parent) {
    return Spawn(original, nullptr, nullptr, parent, true);
}
GameObject* Instantiate(GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    return Spawn(original, &position, &rotation, parent, false);
}

Component* InstantiateComponent(Component* original, const Vector3* position, const Quaternion* rotation,
                                Transform* parent) {
    if (!original) {
        Log::Error("Instantiate: the object to instantiate is null");
        return nullptr;
    }
    // remember where the component sits under its template root
    std::vector<int> path;
    Transform* t = original->transform();
    // Sibling indices are collected from the component upwards, so they are walked in reverse
    // below. For the second child of the root's first child the path is {1, 0}, and the descent
    // takes child 0, then child 1.
    while (t->parent()) {
        path.push_back(t->GetSiblingIndex());
        t = t->parent();
    }
    GameObject* root = t->gameObject();
    const auto& comps = original->gameObject()->components();
    int compIndex = 0;
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == original) compIndex = static_cast<int>(i);
    GameObject* g = Spawn(root, position, rotation, parent, position == nullptr);
    if (!g) return nullptr;
    Transform* at = g->transform();
    // This relies on the builder making the same tree each time. When an index is out of range in
    // the new instance, the result is null although the instance itself exists.
    for (auto it = path.rbegin(); it != path.rend() && at; ++it)
        at = *it < at->childCount() ? at->GetChild(*it) : nullptr;
    if (!at || compIndex >= static_cast<int>(at->gameObject()->components().size())) return nullptr;
    return at->gameObject()->components()[static_cast<size_t>(compIndex)].get();
}

} // namespace engine

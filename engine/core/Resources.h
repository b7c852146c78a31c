#pragma once
// Templates (prefabs) and data assets by resource path ("Vehicles/Golf").
//
// A template is a named builder. Its read-only template object is built once on
// first Load, inactive, outside every scene and never awakened, so its fields read
// as the builder set them (`Resources::Load<RoadModule>("Road/Start")->length`).
// Instantiate runs the builder afresh.

#include "engine/core/GameObject.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

/// What a template object remembers of where it came from.
struct TemplateSource {
    std::string path;
    std::string name;
    std::function<GameObject*()> build;
};

class Resources {
public:
    /// The builder creates the root with GameObject::Create (and its subtree) and returns it.
    /// The object's name becomes the last part of the path.
    static void Register(const std::string& path, std::function<GameObject*()> builder);
    /// A data asset shared by everyone who loads it.
    template <class T>
    static void RegisterAsset(const std::string& path, std::shared_ptr<T> asset) {
        RegisterAssetAny(path, std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(asset)));
    }
    static bool IsRegistered(const std::string& path);
    /// true when a template (not a data asset) is registered at `path`
    static bool IsTemplate(const std::string& path);
    /// every registered path, in registration order
    static std::vector<std::string> Paths();

    /// the template object; null (one log line) when nothing is registered there
    static GameObject* LoadObject(const std::string& path);
    /// the template's component T, or the data asset T; null when absent
    template <class T>
    static T* Load(const std::string& path);
    /// everything of type T directly or deeper in `folder`, in registration order
    template <class T>
    static std::vector<T*> LoadAll(const std::string& folder);

    /// drops every registration (tests)
    static void ClearRegistry();

private:
    static void RegisterAssetAny(const std::string& path, std::type_index type, std::shared_ptr<void> asset);
    static void* FindAsset(const std::string& path, std::type_index type);
    static std::vector<std::string> PathsUnder(const std::string& folder);
};

/// Builds a fresh instance of the template behind `original` in the active scene,
/// named after the template with "(Clone)" appended. World pose when given; with a
/// parent, position and rotation are still world values. Null for an object that is
/// no template (one log line).
GameObject* Instantiate(GameObject* original);
GameObject* Instantiate(GameObject* original, Transform* parent);
GameObject* Instantiate(GameObject* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

/// The same, returning the instance's counterpart of a template component.
Component* InstantiateComponent(Component* original, const Vector3* position, const Quaternion* rotation,
                                Transform* parent);
template <class T>
T* Instantiate(T* original) {
    return static_cast<T*>(InstantiateComponent(original, nullptr, nullptr, nullptr));
}
template <class T>
T* Instantiate(T* original, Transform* parent) {
    return static_cast<T*>(InstantiateComponent(original, nullptr, nullptr, parent));
}
template <class T>
T* Instantiate(T* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr) {
    return static_cast<T*>(InstantiateComponent(original, &position, &rotation, parent));
}

template <class T>
T* Resources::Load(const std::string& path) {
    if constexpr (std::is_base_of_v<Component, T>) {
        GameObject* g = LoadObject(path);
        return g ? g->GetComponent<T>() : nullptr;
    } else if constexpr (std::is_same_v<T, GameObject>) {
        return LoadObject(path);
    } else {
        return static_cast<T*>(FindAsset(path, std::type_index(typeid(T))));
    }
}

template <class T>
std::vector<T*> Resources::LoadAll(const std::string& folder) {
    std::vector<T*> out;
    for (const auto& p : PathsUnder(folder)) {
        if constexpr (std::is_base_of_v<Component, T> || std::is_same_v<T, GameObject>) {
            if (!IsTemplate(p)) continue;
        }
        if (T* t = Load<T>(p)) out.push_back(t);
    }
    return out;
}

} // namespace engine

#pragma once
// GameObject: a named node of a scene with a Transform and its components.

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Scene;
class Runtime;

/// An object's layer number. Assignments that change it are counted, so that whoever caches
/// layers (the physics world) re-reads them only after some object's layer changed.
class LayerNumber {
public:
    explicit LayerNumber(int v = 0) : v_(v) {}
    LayerNumber(const LayerNumber&) = default;
    LayerNumber& operator=(const LayerNumber& o) { return *this = o.v_; }
    LayerNumber& operator=(int v) {
        if (v != v_) {
            v_ = v;
            ++changes_;
        }
        return *this;
    }
    operator int() const { return v_; }
    /// grows with every change of any object's layer
    static uint64_t changes() { return changes_; }

private:
    int v_;
    static inline uint64_t changes_ = 0;
};

class GameObject final : public Object {
public:
    /// Creates an object in the scene being built or the active scene; `parent` keeps
    /// the new object's local pose at the identity.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    std::string name;
    std::string tag = "Untagged";
    /// 0..31
    LayerNumber layer{0};

    const std::string& GetName() const override { return name; }
    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// OnEnable / OnDisable run on the subtree's components whose state changes
    void SetActive(bool on);
    bool CompareTag(std::string_view t) const { return tag == t; }
    /// true for the read-only objects behind Resources templates
    bool isTemplate() const { return isTemplate_; }
    /// the template this object was built from (roots of templates and instances only)
    const std::shared_ptr<const struct TemplateSource>& templateSource() const { return source_; }
    void SetTemplateSource(std::shared_ptr<const struct TemplateSource> s) { source_ = std::move(s); }

    template <class T, class... Args>
    T* AddComponent(Args&&... args);

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls `method` on every component of this object that has it (disabled ones
    /// included); nothing happens on an inactive object or without a receiver.
    void SendMessage(std::string_view method, const MessageArg& arg = {});
    /// ... on this object and then each ancestor
    void SendMessageUpwards(std::string_view method, const MessageArg& arg = {});
    /// ... on this object and every active descendant
    void BroadcastMessage(std::string_view method, const MessageArg& arg = {});

    /// first active object with this name, or with this path ("Canvas/HUD/Speed")
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static GameObject* FindGameObjectWithTag(std::string_view t) { return FindWithTag(t); }
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    ~GameObject() override;

private:
    friend class Runtime;
    friend class Transform;
    GameObject(std::string n);
    void Attach(std::unique_ptr<Component> c, uint8_t frameMethods, detail::ComponentClass* cls);
    void UpdateActiveInHierarchy(bool parentActive);

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool isTemplate_ = false;
    size_t runtimeIndex_ = 0;
    std::shared_ptr<const struct TemplateSource> source_;
};

// ---- queries over many objects ----------------------------------------------

/// every component of type T on active objects of the loaded scenes (or all objects)
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
template <class T>
T* FindObjectOfType(bool includeInactive = false);

/// Destroys at the end of this frame (or `delay` seconds of scaled time later).
void Destroy(Object* obj, float delay = 0);
template <class T>
void Destroy(const Ref<T>& ref, float delay = 0) { Destroy(static_cast<Object*>(ref.get()), delay); }
/// at once; for the engine's own use
void DestroyImmediate(Object* obj);
/// keeps the object's root alive across scene loads
void DontDestroyOnLoad(GameObject* obj);
void DontDestroyOnLoad(Component* c);

// ---- template implementations -----------------------------------------------

namespace detail {
enum FrameMethod : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
template <class T>
constexpr uint8_t FrameMethodsOf() {
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kLateUpdate;
    return m;
}
void CollectAll(std::vector<GameObject*>& out, bool includeInactive);
} // namespace detail

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), detail::FrameMethodsOf<T>(), &detail::componentClass<T>);
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->IsDestroyPending())
            if (auto t = c->template As<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->IsDestroyPending())
            if (auto t = c->template As<T>()) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto t = GetComponent<T>()) return t;
    for (int i = 0; i < transform_->childCount(); ++i)
        if (auto t = transform_->GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto t : GetComponents<T>()) out.push_back(t);
    for (int i = 0; i < transform_->childCount(); ++i)
        for (auto t : transform_->GetChild(i)->gameObject()->GetComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (Transform* t = transform_; t; t = t->parent()) {
        GameObject* g = t->gameObject();
        if (!includeInactive && !g->activeInHierarchy_) continue;
        if (auto c = g->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const {
    std::vector<T*> out;
    for (Transform* t = transform_; t; t = t->parent()) {
        GameObject* g = t->gameObject();
        if (!includeInactive && !g->activeInHierarchy_) continue;
        for (auto c : g->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<GameObject*> objs;
    detail::CollectAll(objs, includeInactive);
    std::vector<T*> out;
    for (GameObject* g : objs)
        for (auto c : g->GetComponents<T>()) {
            if constexpr (std::is_base_of_v<Behaviour, T>) {
                if (!includeInactive && !c->enabled()) continue;
            }
            out.push_back(c);
        }
    return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

} // namespace engine

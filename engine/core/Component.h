#pragma once
// Components: the behaviour attached to a GameObject.
//
// Lifecycle, called by the Runtime (see Runtime.h for the frame order):
//   Awake      once, when the object is first active (at creation, or when a
//              template instance or scene has been fully built)
//   OnEnable   each time the component becomes active and enabled
//   Start      once, before the first Update, if enabled
//   FixedUpdate / Update / LateUpdate   while active and enabled
//   OnDisable  each time it stops being active and enabled
//   OnDestroy  once, when destroyed (only if it was awakened)
// Overrides of the lifecycle and event methods must be public: the runtime only
// calls the per-frame methods of classes that override them.

#include "engine/core/Coroutine.h"
#include "engine/core/Methods.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

namespace detail {
/// What is known of one component class, kept so that looking a component up by type needs
/// no dynamic_cast after the first time: for each type asked for (by its query number),
/// whether the class is one and where that part sits in the component.
struct ComponentClass {
    static constexpr int32_t kUnknown = INT32_MIN, kNotOne = INT32_MIN + 1;
    std::vector<int32_t> casts;
};
/// the record of class T; every component of the class points at it
template <class T>
inline ComponentClass componentClass{};
} // namespace detail

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& GetName() const override;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    // lifecycle
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // physics events (sent by engine/physics)
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerStay(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnJointBreak(float breakForce) { (void)breakForce; }
    virtual void OnParticleCollision(GameObject* other) { (void)other; }

    /// the by-name methods of this class (see Methods.h)
    virtual const MethodTable& Methods() const;
    /// calls the by-name method on this component; false when it has none
    bool CallMethod(std::string_view name, const MessageArg& arg = {});

    // components of the same object and around it
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // messages: see GameObject
    void SendMessage(std::string_view method, const MessageArg& arg = {}) const;
    void SendMessageUpwards(std::string_view method, const MessageArg& arg = {}) const;
    void BroadcastMessage(std::string_view method, const MessageArg& arg = {}) const;

    // scheduled calls on this component, by method name, on scaled time
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float repeatRate);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;

    // routines owned by this component
    CoroutineHandle StartCoroutine(Coroutine routine);
    void StopCoroutine(CoroutineHandle& handle);
    void StopAllCoroutines();

    bool awakened() const { return awakened_; }

    /// this component as a T, or null; the same answer as dynamic_cast
    template <class T>
    T* As();

protected:
    friend class GameObject;
    friend class Runtime;
    template <class T>
    T* LearnCast(int query);
    GameObject* gameObject_ = nullptr;
    detail::ComponentClass* class_ = nullptr;
    bool awakened_ = false;
    bool started_ = false;
    bool enabledState_ = false; // OnEnable has been called without a matching OnDisable
    uint8_t frameMethods_ = 0;  // which of FixedUpdate / Update / LateUpdate the class overrides
    bool queuedForStart_ = false;
    bool enabled_ = true;       // only a Behaviour can switch it off
    bool IsActiveAndEnabled() const;
};

namespace detail {
int NextTypeQuery();
/// a number of its own for each type that components are looked up by
template <class T>
int TypeQuery() {
    static const int q = NextTypeQuery();
    return q;
}
} // namespace detail

template <class T>
T* Component::As() {
    if constexpr (std::is_same_v<T, Component>) {
        return this;
    } else if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
        // nothing derives from T: only a component made as a T is one
        return class_ == &detail::componentClass<T> ? static_cast<T*>(this) : nullptr;
    } else {
        const int q = detail::TypeQuery<T>();
        if (class_ && static_cast<size_t>(q) < class_->casts.size()) {
            const int32_t at = class_->casts[static_cast<size_t>(q)];
            if (at == detail::ComponentClass::kNotOne) return nullptr;
            if (at != detail::ComponentClass::kUnknown)
                return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + at);
        }
        return LearnCast<T>(q);
    }
}

template <class T>
T* Component::LearnCast(int query) {
    T* t = dynamic_cast<T*>(this);
    // the class decides the answer and the offset, whichever of its components asks
    if (class_) {
        auto& casts = class_->casts;
        if (casts.size() <= static_cast<size_t>(query)) casts.resize(static_cast<size_t>(query) + 1, detail::ComponentClass::kUnknown);
        casts[static_cast<size_t>(query)] =
            t ? static_cast<int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(this))
              : detail::ComponentClass::kNotOne;
    }
    return t;
}

/// A component that can be switched on and off.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    /// OnEnable / OnDisable follow when the object is active
    void SetEnabled(bool on);
    /// enabled, and its object active in the hierarchy
    bool isActiveAndEnabled() const { return IsActiveAndEnabled(); }
};

} // namespace engine

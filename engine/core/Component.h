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

#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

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

protected:
    friend class GameObject;
    friend class Runtime;
    GameObject* gameObject_ = nullptr;
    bool awakened_ = false;
    bool started_ = false;
    bool enabledState_ = false; // OnEnable has been called without a matching OnDisable
    uint8_t frameMethods_ = 0;  // which of FixedUpdate / Update / LateUpdate the class overrides
    bool queuedForStart_ = false;
    bool enabled_ = true;       // only a Behaviour can switch it off
    bool IsActiveAndEnabled() const;
};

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

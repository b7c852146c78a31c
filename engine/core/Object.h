#pragma once
// Base of everything that lives in a scene, and the weak handle that refers to it.
//
// Ownership: a GameObject owns its components; the Runtime owns every GameObject.
// Every reference from one object to another is a Ref<T>, which reads as null once
// its target has been destroyed (at the end of the frame that asked for it).

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

/// Shared between an object and every Ref to it; cleared when the object dies.
struct Lifeline {
    Object* target = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// unique per process, never reused
    uint64_t GetInstanceID() const { return id_; }
    virtual const std::string& GetName() const = 0;

    /// true between Destroy() and the end of the frame that carries it out
    bool IsDestroyPending() const { return destroyPending_; }

    const std::shared_ptr<Lifeline>& lifeline() const { return life_; }

protected:
    friend class Runtime;
    void Kill() { life_->target = nullptr; }
    bool destroyPending_ = false;

private:
    uint64_t id_;
    std::shared_ptr<Lifeline> life_;
};

/// Weak handle: reads as null once the target object has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) {
            life_ = static_cast<const Object*>(p)->lifeline();
            ptr_ = p;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return (life_ && life_->target) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    // a template, so that a plain T* matches exactly and wins over comparing the
    // converted pointer (clang finds the two equally good otherwise)
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, const T*>>>
    bool operator==(U* p) const { return get() == p; }

    void reset() { life_.reset(); ptr_ = nullptr; }

private:
    std::shared_ptr<Lifeline> life_;
    T* ptr_ = nullptr;
};

} // namespace engine

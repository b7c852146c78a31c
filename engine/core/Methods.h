#pragma once
// By-name calls: one table per component class maps method names to callables.
// The table serves messages (SendMessage and friends), scheduled calls (Invoke),
// animation events and the press actions that scenes bind to buttons.
//
//   class Gate : public Behaviour {
//   public:
//       void Open();
//       void ApplyDamage(float amount);
//       DEADLINE_METHODS(Gate, Behaviour, DEADLINE_METHOD(Gate, Open), DEADLINE_METHOD(Gate, ApplyDamage))
//   };
//
// A method takes no argument or one; the argument travels as std::any and is
// converted between the arithmetic types (a float message reaches an int method).

#include <any>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace engine {

class Component;
using MessageArg = std::any;

/// Reads `arg` as T; arithmetic types convert into one another. False when it cannot.
template <class T>
bool ArgAs(const MessageArg& arg, T& out) {
    if (const T* p = std::any_cast<T>(&arg)) {
        out = *p;
        return true;
    }
    if constexpr (std::is_arithmetic_v<T>) {
        if (auto p = std::any_cast<float>(&arg)) { out = static_cast<T>(*p); return true; }
        if (auto p = std::any_cast<double>(&arg)) { out = static_cast<T>(*p); return true; }
        if (auto p = std::any_cast<int>(&arg)) { out = static_cast<T>(*p); return true; }
        if (auto p = std::any_cast<long>(&arg)) { out = static_cast<T>(*p); return true; }
        if (auto p = std::any_cast<bool>(&arg)) { out = static_cast<T>(*p); return true; }
    }
    if constexpr (std::is_same_v<T, std::string>) {
        if (auto p = std::any_cast<const char*>(&arg)) { out = *p; return true; }
    }
    if constexpr (std::is_pointer_v<T>) {
        if (!arg.has_value()) { out = nullptr; return true; }
    }
    return false;
}

using MethodFn = std::function<void(Component*, const MessageArg&)>;

struct MethodEntry {
    std::string name;
    MethodFn fn;
};

void ReportBadMessageArgument(const char* method);

template <class C>
MethodFn WrapMethod(void (C::*m)(), const char* = "") {
    return [m](Component* c, const MessageArg&) { (static_cast<C*>(c)->*m)(); };
}

/// a method that returns something: called by name, its result is dropped
template <class C, class R>
MethodFn WrapMethod(R (C::*m)(), const char* = "") {
    return [m](Component* c, const MessageArg&) { (void)(static_cast<C*>(c)->*m)(); };
}

template <class C, class A>
MethodFn WrapMethod(void (C::*m)(A), const char* name = "") {
    using V = std::remove_cvref_t<A>;
    return [m, name](Component* c, const MessageArg& arg) {
        V v{};
        if (!arg.has_value() || ArgAs<V>(arg, v)) (static_cast<C*>(c)->*m)(v);
        else ReportBadMessageArgument(name);
    };
}

class MethodTable {
public:
    MethodTable() = default;
    MethodTable(const MethodTable* base, std::initializer_list<MethodEntry> entries) : base_(base) {
        for (auto& e : entries) methods_.emplace(e.name, e.fn);
    }
    /// the callable for `name`, searching base classes too; null when none
    const MethodFn* Find(std::string_view name) const {
        for (const MethodTable* t = this; t; t = t->base_) {
            auto it = t->methods_.find(name);
            if (it != t->methods_.end()) return &it->second;
        }
        return nullptr;
    }
    bool empty() const { return methods_.empty() && (!base_ || base_->empty()); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    const MethodTable* base_ = nullptr;
    std::unordered_map<std::string, MethodFn, Hash, std::equal_to<>> methods_;
};

} // namespace engine

#define DEADLINE_METHOD(Self, name) ::engine::MethodEntry{#name, ::engine::WrapMethod(&Self::name, #name)}
/// for an overloaded method: DEADLINE_METHOD_AS(Self, HighLight, void (Self::*)())
#define DEADLINE_METHOD_AS(Self, name, type) \
    ::engine::MethodEntry{#name, ::engine::WrapMethod(static_cast<type>(&Self::name), #name)}
#define DEADLINE_METHODS(Self, Base, ...)                                           \
    const ::engine::MethodTable& Methods() const override {                         \
        static const ::engine::MethodTable table(&this->Base::Methods(), {__VA_ARGS__}); \
        return table;                                                               \
    }

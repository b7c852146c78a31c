#pragma once
// Event: the listeners of a widget's notification (a button press, a value change).
// Two kinds: code callbacks (AddListener) and by-name bindings made by scene
// builders (AddBinding: a component, a method name and an optional fixed argument,
// called through Component::CallMethod). Bindings run first, then callbacks, each
// in the order added. Listeners added or removed while the event runs take effect
// at its next run.

#include "engine/core/Engine.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine::ui {

struct MethodBinding {
    Ref<Component> target;
    std::string method;
    /// when set, passed instead of the event's own value
    std::optional<MessageArg> argument;
};

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    /// returns an id for RemoveListener
    int AddListener(Fn fn) {
        int id = nextId_++;
        listeners_.push_back({id, std::make_shared<Fn>(std::move(fn))});
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
    }
    /// the code callbacks; bindings stay (they are part of the scene)
    void RemoveAllListeners() { listeners_.clear(); }
    void AddBinding(Component* target, std::string method, std::optional<MessageArg> argument = std::nullopt) {
        bindings_.push_back({Ref<Component>(target), std::move(method), std::move(argument)});
    }
    void ClearBindings() { bindings_.clear(); }
    const std::vector<MethodBinding>& bindings() const { return bindings_; }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) {
        auto bindings = bindings_;
        auto listeners = listeners_;
        for (const MethodBinding& b : bindings) {
            Component* c = b.target.get();
            if (!c) continue;
            MessageArg arg = b.argument ? *b.argument : FirstArg(args...);
            if (!c->CallMethod(b.method, arg))
                Log::Warning("UI event: {} has no method {}", c->GetName(), b.method);
        }
        for (const Listener& l : listeners) (*l.fn)(args...);
    }

private:
    struct Listener {
        int id;
        std::shared_ptr<Fn> fn;
    };
    static MessageArg FirstArg() { return {}; }
    template <class A, class... Rest>
    static MessageArg FirstArg(const A& a, const Rest&...) {
        return MessageArg(std::decay_t<A>(a));
    }

    std::vector<MethodBinding> bindings_;
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

} // namespace engine::ui

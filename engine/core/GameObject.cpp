/*
 * Implements an object's active state, its by-name messages and the searches over objects. The
 * effective state combines an object's own flag with its parent's; SetActive caches it down the
 * tree, and messages and searches rely on that cache. Messages gather their receivers as Ref
 * handles before calling any, because a receiver may change the objects being walked. Creation and
 * change notices go through the Runtime.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    // children are freed by the runtime on their own; forget the links first
    if (transform_) {
        transform_->children_.clear();
        transform_->parent_ = nullptr;
    }
    // Components are destroyed once the links are cut, while the object's other members still
    // exist.
    components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Runtime::Get().NewObject(std::move(name), parent);
}

void GameObject::Attach(std::unique_ptr<Component> c, uint8_t frameMethods, detail::ComponentClass* cls) {
    Component* raw = c.get();
    // The owner, class record and method flags must be in place before OnComponentAdded, which
    // receives the component ready for lookups. The raw pointer stays valid because only its
    // unique_ptr moves.
    raw->gameObject_ = this;
    raw->class_ = cls;
    raw->frameMethods_ = frameMethods;
    components_.push_back(std::move(c));
    Runtime::Get().OnComponentAdded(raw);
}

// The caller passes the parent's effective state. A child switched off itself stays inactive under
// an active parent, and so does everything below it.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (Transform* ch : transform_->children_) ch->gameObject()->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // Switching an object on under an inactive parent changes only its own flag, so the runtime is
    // not told. Otherwise the whole subtree is updated before the notice goes out.
    bool before = activeInHierarchy_;
    Transform* p = transform_->parent();
    UpdateActiveInHierarchy(p ? p->gameObject()->activeInHierarchy_ : true);
    if (before != activeInHierarchy_) Runtime::Get().OnActiveChanged(this);
}

void GameObject::SendMessage(std::string_view method, const MessageArg& arg) {
    if (!activeInHierarchy_ || IsDestroyPending()) return;
    // a receiver may add or remove components: walk a snapshot
    std::vector<Ref<Component>> targets;
    targets.reserve(components_.size());
    for (auto& c : components_) targets.emplace_back(c.get());
    for (auto& r : targets) {
        Component* c = r.get();
        if (!c) continue;
        if (const MethodFn* fn = c->Methods().Find(method)) (*fn)(c, arg);
    }
}

void GameObject::SendMessageUpwards(std::string_view method, const MessageArg& arg) {
    std::vector<Ref<GameObject>> chain;
    // The chain is fixed before the first call, so a receiver that reparents something does not
    // change who is asked. Inactive links are skipped by SendMessage, yet active ancestors above
    // them still receive the message.
    for (Transform* t = transform_; t; t = t->parent()) chain.emplace_back(t->gameObject());
    for (auto& g : chain)
        if (g) g->SendMessage(method, arg);
}

void GameObject::BroadcastMessage(std::string_view method, const MessageArg& arg) {
    if (!activeInHierarchy_) return;
    std::vector<Ref<GameObject>> all;
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Its children are not pushed either, so an inactive object cuts off its whole branch.
        if (!g->activeInHierarchy_) continue;
        all.emplace_back(g);
        auto& ch = g->transform_->children_;
        // Pushed in reverse so that the first child is popped first: with children A and B the
        // order is this object, A, A's descendants, then B.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    for (auto& g : all)
        if (g) g->SendMessage(method, arg);
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    std::vector<GameObject*> objs;
    detail::CollectAll(objs, false);
    auto slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (GameObject* g : objs)
            if (g->name == nameOrPath) return g;
        return nullptr;
    }
    // "Canvas/HUD/Speed" splits into "Canvas", which must name a root, and "HUD/Speed", looked up
    // below it. If that finds nothing active, the next root of the same name is tried.
    std::string_view head = nameOrPath.substr(0, slash);
    std::string_view rest = nameOrPath.substr(slash + 1);
    for (GameObject* g : objs) {
        if (g->name != head || g->transform_->parent()) continue;
        if (Transform* t = g->transform_->Find(rest))
            if (t->gameObject()->activeInHierarchy_) return t->gameObject();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
    std::vector<GameObject*> objs;
    detail::CollectAll(objs, false);
    for (GameObject* g : objs)
        if (g->tag == t) return g;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
    std::vector<GameObject*> objs, out;
    detail::CollectAll(objs, false);
    for (GameObject* g : objs)
        if (g->tag == t) out.push_back(g);
    return out;
}

// ---- Scene --------------------------------------------------------------------

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    // Inactive roots are included, but those waiting to be destroyed are not.
    for (auto& g : Runtime::Get().objects())
        if (g->scene() == this && !g->transform()->parent() && !g->IsDestroyPending()) out.push_back(g.get());
    // Sorting by instance id makes the result independent of the order in the runtime's list.
    std::sort(out.begin(), out.end(),
              [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return out;
}

} // namespace engine

/*
 * Drives the simulation: Frame advances the clocks, then runs pending Starts, fixed steps, Update,
 * scheduled calls, coroutines and LateUpdate, with hooks in between, and EndOfFrame destroys,
 * loads and frees. GameObjects are owned by objects_, while the frame lists, queues and routines
 * refer to objects by raw pointer or Ref. Destruction therefore has two stages: an object is first
 * killed and moved to a dead list, where its memory stays readable, and FreeDead releases it after
 * CompactLists has dropped it from the lists. Components made inside a BuildScope are awakened
 * when the outermost scope closes.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {
Runtime* current = nullptr;
// Can be asked of a killed object as long as FreeDead has not run, because the dead lists still
// own its memory. Loops that call user code depend on this to test their raw pointers.
bool IsDead(const Object* o) { return o->lifeline()->target == nullptr; }
} // namespace

// ---- life of the runtime ----------------------------------------------------

Runtime::Runtime() {
    assert(current == nullptr && "only one Runtime may exist at a time");
    current = this;
    Time::Reset();
    Input::Reset();
    SceneManager::Reset();
    activeOwned_ = std::make_unique<Scene>("Untitled");
    active_ = activeOwned_.get();
    dontDestroy_ = std::make_unique<Scene>("DontDestroyOnLoad");
    templates_ = std::make_unique<Scene>("Templates");
    templates_->isLoaded = false;
}

Runtime::~Runtime() {
    // objects first (their OnDestroy may still talk to the modules), then the modules
    for (int pass = 0; pass < 4 && !objects_.empty(); ++pass) {
        // Roots are gathered first because DestroyNow reorders objects_. An OnDestroy may create
        // new objects, hence the repeated passes; the limit of four stops objects that keep
        // respawning from looping forever.
        std::vector<GameObject*> roots;
        for (auto& g : objects_)
            if (!g->transform()->parent()) roots.push_back(g.get());
        for (GameObject* g : roots)
            if (!IsDead(g)) DestroyNow(g);
    }
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    CompactLists();
    FreeDead();
    SceneManager::Reset();
    // Systems go in reverse of systemOrder_, so a later one can still use an earlier one while it
    // is torn down. The current pointer is cleared last, which keeps Runtime::Get() working in
    // their destructors.
    for (auto it = systemOrder_.rbegin(); it != systemOrder_.rend(); ++it) systems_.erase(*it);
    hooks_.clear();
    current = nullptr;
}

Runtime& Runtime::Get() {
    assert(current && "no Runtime exists");
    return *current;
}

bool Runtime::Exists() { return current != nullptr; }

// ---- the frame --------------------------------------------------------------

void Runtime::Frame(float unscaledDelta) {
    // A negative delta counts as 0 and a long stall is cut to maximumDeltaTime, which also bounds
    // the number of fixed steps that follow.
    float dt = std::max(0.0f, std::min(unscaledDelta, Time::maximumDeltaTime));
    Time::frameCount++;
    Time::unscaledDeltaTime = dt;
    // Time is summed in double and then copied to float, so rounding does not build up in the
    // float value over a long run.
    Time::unscaledTimeAsDouble += dt;
    Time::unscaledTime = static_cast<float>(Time::unscaledTimeAsDouble);
    Time::deltaTime = dt * Time::timeScale;
    Time::timeAsDouble += Time::deltaTime;
    Time::time = static_cast<float>(Time::timeAsDouble);

    RunHooks(Phase::FrameStart);
    RunStarts();

    fixedAccumulator_ += Time::deltaTime;
    const double step = Time::fixedDeltaTime;
    // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 is carried over. The small
    // tolerance keeps a step from slipping to the next frame through rounding, and a step of 0 or
    // less runs none.
    while (step > 0 && fixedAccumulator_ + 1e-7 >= step) {
        fixedAccumulator_ -= step;
        Time::fixedTimeAsDouble += step;
        Time::fixedTime = static_cast<float>(Time::fixedTimeAsDouble);
        // During a fixed step, deltaTime and time show the fixed clock, so code shared by Update
        // and FixedUpdate reads the right values. The frame's own values are put back after each
        // step.
        float frameDelta = Time::deltaTime;
        float frameTime = Time::time;
        Time::inFixedTimeStep = true;
        Time::deltaTime = Time::fixedDeltaTime;
        Time::time = Time::fixedTime;
        RunFixedStep();
        Time::inFixedTimeStep = false;
        Time::deltaTime = frameDelta;
        Time::time = frameTime;
    }
    // The tolerance can overshoot: 0.01999995 accumulated against a step of 0.02 still runs and
    // leaves about -0.00000005, which is dropped here.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    // Objects made during the fixed steps get their Start here, in time for this frame's Update.
    RunStarts();
    RunHooks(Phase::PreUpdate);
    // Destroyed components stay in the list until EndOfFrame, so indices hold while Update runs
    // user code. Destruction clears enabledState_, which is what makes the loop skip them.
    for (size_t i = 0, n = updateList_.size(); i < n; ++i) {
        Component* c = updateList_[i];
        if (c->enabledState_) c->Update();
    }
    // Scheduled calls come before coroutines, so a routine resumed this frame already sees their
    // effects.
    RunInvokes();
    ResumeRoutines(false);
    RunHooks(Phase::Animation);
    for (size_t i = 0, n = lateList_.size(); i < n; ++i) {
        Component* c = lateList_[i];
        if (c->enabledState_) c->LateUpdate();
    }
    RunHooks(Phase::PostLateUpdate);
    RunHooks(Phase::Render);
    EndOfFrame();
}

void Runtime::Run(int frames, float delta) {
    for (int i = 0; i < frames; ++i) Frame(delta);
}

void Runtime::RunFixedStep() {
    for (size_t i = 0, n = fixedList_.size(); i < n; ++i) {
        Component* c = fixedList_[i];
        if (c->enabledState_) c->FixedUpdate();
    }
    // Routines waiting for a fixed step resume after FixedUpdate and its hooks but before the
    // Physics hooks, so forces or moves they make can count in the same step.
    RunHooks(Phase::FixedStep);
    ResumeRoutines(true);
    RunHooks(Phase::Physics);
}

void Runtime::RunStarts() {
    // Start may create objects, which queue themselves: keep going until none is left
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        // The element is read by index each time because Start can grow the queue and move its
        // storage.
        Component* c = startQueue_[i];
        if (IsDead(c)) continue;
        // Cleared before the enabled test, so that a component which is disabled now can be queued
        // again by RefreshEnabledState.
        c->queuedForStart_ = false;
        if (!c->enabledState_ || c->started_) continue; // queued again when enabled
        // Set before the call, so that a component which disables and re-enables itself inside
        // Start is not queued a second time.
        c->started_ = true;
        c->Start();
        if (IsDead(c) || c->IsDestroyPending()) continue;
        // A component joins the frame lists only after its Start, so none of these methods can run
        // before it. It joins once and stays while disabled; the loops check enabledState_
        // instead.
        if (c->frameMethods_ & detail::kFixedUpdate) fixedList_.push_back(c);
        if (c->frameMethods_ & detail::kUpdate) updateList_.push_back(c);
        if (c->frameMethods_ & detail::kLateUpdate) lateList_.push_back(c);
    }
    startQueue_.clear();
}

// ---- hooks ------------------------------------------------------------------

int Runtime::AddHook(Phase phase, std::function<void()> fn, int order) {
    int id = nextHookId_++;
    hooks_.push_back({id, phase, order, std::move(fn)});
    // Sorting is left to the next RunHooks. A hook added for the phase that is now running lands
    // at the end of the vector and is still reached in that pass, whatever its order.
    hooksSorted_ = false;
    return id;
}

// The function is only emptied, because erasing would shift the indices of a RunHooks loop in
// progress. The entry itself is removed at the next sort.
void Runtime::RemoveHook(int id) {
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void Runtime::RunHooks(Phase p) {
    if (!hooksSorted_) {
        hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return !h.fn; }), hooks_.end());
        // The sort is stable, so hooks with the same phase and order run in the order they were
        // added.
        std::stable_sort(hooks_.begin(), hooks_.end(), [](const Hook& a, const Hook& b) {
            if (a.phase != b.phase) return a.phase < b.phase;
            return a.order < b.order;
        });
        hooksSorted_ = true;
    }
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].phase != p || !hooks_[i].fn) continue;
        auto fn = hooks_[i].fn; // a hook may add or remove hooks
        fn();
    }
}

// ---- objects and components -------------------------------------------------

GameObject* Runtime::NewObject(std::string name, Transform* parent) {
    auto g = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = g.get();
    // The index lets DestroyNow take the object out of objects_ without a search; whoever moves an
    // element there must update it.
    raw->runtimeIndex_ = objects_.size();
    if (parent) {
        GameObject* pg = parent->gameObject();
        // A child takes scene, template flag and active state from its parent rather than from the
        // build scope, so a child added to a template later is a template too.
        raw->scene_ = pg->scene_;
        raw->isTemplate_ = pg->isTemplate_;
        raw->activeInHierarchy_ = pg->activeInHierarchy_;
    } else {
        raw->isTemplate_ = buildingTemplate_;
        raw->scene_ = buildingTemplate_ ? templates_.get() : creationTarget();
    }
    objects_.push_back(std::move(g));
    auto t = std::make_unique<Transform>();
    raw->transform_ = t.get();
    raw->Attach(std::move(t), 0, &detail::componentClass<Transform>);
    if (parent) {
        raw->transform_->parent_ = parent;
        parent->children_.push_back(raw->transform_);
        raw->transform_->MarkDirty();
    }
    return raw;
}

void Runtime::OnComponentAdded(Component* c) {
    GameObject* g = c->gameObject_;
    if (g->isTemplate_) return; // template objects are never awakened
    if (buildDepth_ > 0) {
        // Kept as a Ref, so a component destroyed before the build ends is skipped when the list
        // is awakened.
        createdDuringBuild_.emplace_back(c);
        return;
    }
    // On an inactive object Awake is put off until OnActiveChanged finds the object active.
    if (g->activeInHierarchy_) CallAwake(c);
}

void Runtime::CallAwake(Component* c) {
    if (c->awakened_ || IsDead(c)) return;
    // Set before the call so that activation changes made inside Awake cannot trigger it again.
    c->awakened_ = true;
    c->Awake();
    // Awake may destroy its own component, in which case OnEnable must not follow.
    if (!IsDead(c)) RefreshEnabledState(c);
}

void Runtime::RefreshEnabledState(Component* c) {
    // Being enabled is derived from four conditions, and the callbacks fire only when the result
    // changes. Disabling a component on an inactive object therefore calls nothing.
    bool want = c->awakened_ && c->enabled_ && c->gameObject_->activeInHierarchy_ && !IsDead(c);
    if (want == c->enabledState_) return;
    // Stored before the callback, so a change made inside OnEnable or OnDisable is compared with
    // the new state.
    c->enabledState_ = want;
    if (want) {
        c->OnEnable();
        if (!c->started_ && !c->queuedForStart_ && !IsDead(c)) {
            c->queuedForStart_ = true;
            startQueue_.push_back(c);
        }
    } else {
        c->OnDisable();
    }
}

void Runtime::OnEnabledChanged(Component* c) {
    if (c->awakened_) RefreshEnabledState(c);
}

void Runtime::CollectSubtree(GameObject* g, std::vector<GameObject*>& out) {
    out.push_back(g);
    for (Transform* ch : g->transform_->children_) CollectSubtree(ch->gameObject(), out);
}

// Expects activeInHierarchy_ to be up to date throughout the subtree. The components are listed
// before any callback runs, because callbacks may add, destroy or reparent; those that die on the
// way are skipped.
void Runtime::OnActiveChanged(GameObject* root) {
    if (root->isTemplate_) return;
    std::vector<GameObject*> objs;
    CollectSubtree(root, objs);
    std::vector<Component*> comps;
    for (GameObject* g : objs)
        for (auto& c : g->components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (IsDead(c)) continue;
        GameObject* g = c->gameObject_;
        if (g->activeInHierarchy_ && !c->awakened_) {
            if (buildDepth_ > 0) continue; // the build scope awakens it
            CallAwake(c);
        } else {
            RefreshEnabledState(c);
            // Coroutines stop when the object becomes inactive, but not when only the component is
            // disabled, since that path goes through OnEnabledChanged.
            if (!g->activeInHierarchy_) StopCoroutines(c);
        }
    }
}

void Runtime::Destroy(Object* obj, float delay) {
    if (!obj || IsDead(obj)) return;
    if (dynamic_cast<Transform*>(obj)) {
        Log::Error("Destroying a Transform is not allowed; destroy its GameObject instead ({})", obj->GetName());
        return;
    }
    if (delay > 0) {
        // The delay counts scaled game time, so it stands still while timeScale is 0. The object
        // is not marked as pending until the time is reached.
        delayedDestroys_.push_back({Ref<Object>(obj), Time::timeAsDouble + delay});
        return;
    }
    // The object lives on until EndOfFrame and still gets its callbacks; the flag hides it from
    // CollectAll in the meantime.
    obj->destroyPending_ = true;
    destroyQueue_.emplace_back(obj);
}

void Runtime::DestroyImmediate(Object* obj) {
    if (!obj || IsDead(obj)) return;
    if (auto g = dynamic_cast<GameObject*>(obj)) DestroyNow(g);
    else if (dynamic_cast<Transform*>(obj)) Log::Error("Destroying a Transform is not allowed ({})", obj->GetName());
    else if (auto c = dynamic_cast<Component*>(obj)) DestroyComponentNow(c);
}

void Runtime::DestroyNow(GameObject* root) {
    if (IsDead(root)) return;
    std::vector<GameObject*> objs;
    CollectSubtree(root, objs);
    // OnDisable, then OnDestroy, for the whole subtree before anything dies
    for (GameObject* g : objs) {
        g->destroyPending_ = true;
        // Looped by index with the size read each time, since OnDisable may add components and
        // move the vector's storage.
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->enabledState_) {
                // Cleared before the callback, so a nested destroy of the same object does not
                // call OnDisable twice.
                c->enabledState_ = false;
                c->OnDisable();
            }
        }
    }
    for (GameObject* g : objs)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            c->destroyPending_ = true;
            // A component that never had Awake gets no OnDestroy, so the two come in pairs.
            if (c->awakened_) c->OnDestroy();
        }
    // an OnDestroy may have added children or components: gather again
    objs.clear();
    CollectSubtree(root, objs);
    for (GameObject* g : objs) {
        for (auto& c : g->components_) {
            CancelInvoke(c.get(), "", true);
            StopCoroutines(c.get());
            c->enabledState_ = false;
            c->Kill();
        }
        g->Kill();
    }
    // Only the root is unlinked from its parent; links inside the subtree stay because the whole
    // subtree goes to the dead list together.
    if (Transform* p = root->transform_->parent_) {
        auto& ch = p->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), root->transform_), ch.end());
        root->transform_->parent_ = nullptr;
    }
    for (GameObject* g : objs) {
        size_t idx = g->runtimeIndex_;
        // A callback may already have destroyed this object, leaving its index stale; the pointer
        // comparison catches that.
        if (idx >= objects_.size() || objects_[idx].get() != g) continue;
        std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
        // The last element fills the gap: removing B from A, B, C, D gives A, D, C, and D's index
        // becomes 1. objects_ is therefore in no useful order, and code that needs one sorts by
        // instance ID.
        if (idx + 1 != objects_.size()) {
            objects_[idx] = std::move(objects_.back());
            objects_[idx]->runtimeIndex_ = idx;
        }
        objects_.pop_back();
        // Ownership moves to the dead list instead of ending here, because callers up the stack
        // and the frame lists may still hold the pointer.
        deadObjects_.push_back(std::move(owned));
    }
    listsDirty_ = true;
}

void Runtime::DestroyComponentNow(Component* c) {
    if (IsDead(c)) return;
    c->destroyPending_ = true;
    if (c->enabledState_) {
        c->enabledState_ = false;
        c->OnDisable();
    }
    if (c->awakened_) c->OnDestroy();
    CancelInvoke(c, "", true);
    StopCoroutines(c);
    c->enabledState_ = false;
    c->Kill();
    auto& comps = c->gameObject_->components_;
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == c) {
            // Kept alive until FreeDead, as the component may be destroying itself from one of its
            // own methods. The erase preserves the order of the remaining components.
            deadComponents_.push_back(std::move(comps[i]));
            comps.erase(comps.begin() + static_cast<long>(i));
            break;
        }
    listsDirty_ = true;
}

void Runtime::CompactLists() {
    if (!listsDirty_) return;
    auto dead = [](Component* c) { return IsDead(c); };
    // Must run before FreeDead, because the test reads each component's lifeline, and must not run
    // while one of these lists is being walked.
    for (auto* list : {&fixedList_, &updateList_, &lateList_, &startQueue_})
        list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
    createdDuringBuild_.erase(std::remove_if(createdDuringBuild_.begin(), createdDuringBuild_.end(),
                                             [](const Ref<Component>& r) { return !r; }),
                              createdDuringBuild_.end());
    listsDirty_ = false;
}

void Runtime::FreeDead() {
    // components of dead objects go with their object; detach transforms first so that
    // no destructor walks a freed parent
    deadComponents_.clear();
    deadObjects_.clear();
    retiredScenes_.clear();
}

void Runtime::MoveToScene(GameObject* root, Scene* scene) {
    std::vector<GameObject*> objs;
    CollectSubtree(root, objs);
    for (GameObject* g : objs) g->scene_ = scene;
}

void Runtime::AwakenCreated(size_t from) {
    // Awake for everything the build made, in creation order; OnEnable follows each Awake
    std::vector<Ref<Component>> created(createdDuringBuild_.begin() + static_cast<long>(from),
                                        createdDuringBuild_.end());
    // The list is copied and cut before any Awake runs, because an Awake may instantiate
    // something, which appends to this list and awakens it in a nested call.
    createdDuringBuild_.resize(from);
    for (auto& r : created) {
        Component* c = r.get();
        if (c && c->gameObject_->activeInHierarchy_) CallAwake(c);
    }
}

Runtime::BuildScope::BuildScope(Runtime& r, Scene* target, bool asTemplate)
    : r_(r), prevTarget_(r.buildTarget_), prevTemplate_(r.buildingTemplate_), mark_(r.createdDuringBuild_.size()) {
    // A null target keeps the target of the enclosing scope.
    if (target) r.buildTarget_ = target;
    r.buildingTemplate_ = asTemplate;
    r.buildDepth_++;
}

Runtime::BuildScope::~BuildScope() {
    r_.buildTarget_ = prevTarget_;
    r_.buildingTemplate_ = prevTemplate_;
    r_.buildDepth_--;
    // Only the outermost scope awakens, so objects from nested builds wait until the whole
    // structure stands. The depth is lowered first, so components added during Awake are awakened
    // directly and not queued.
    if (r_.buildDepth_ == 0 && !cancelled_) r_.AwakenCreated(0);
}

// ---- scheduled calls --------------------------------------------------------

void Runtime::Invoke(Component* c, std::string_view method, float delay, float repeat) {
    // The name is looked up when the call is scheduled, so a wrong name is reported here and not
    // when the call falls due.
    const MethodFn* fn = c->Methods().Find(method);
    if (!fn) {
        Log::Warning("Trying to Invoke method {}.{} couldn't be called.", c->GetName(), method);
        return;
    }
    if (repeat < 0) repeat = 0;
    // A negative delay means due at once, and a repeat of 0 means a single call. The sequence
    // number keeps calls with the same due time in the order they were scheduled.
    invokes_.push_back({Ref<Component>(c), c, fn, std::string(method), Time::timeAsDouble + std::max(0.0f, delay),
                        repeat, ++invokeSeq_});
}

void Runtime::CancelInvoke(const Component* c, std::string_view method, bool all) {
    auto match = [&](const InvokeEntry& e) { return e.key == c && (all || e.method == method); };
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), match), invokes_.end());
    // Entries of the batch that RunInvokes is working through can only be marked, since erasing
    // them would upset its loop.
    for (auto& e : dueInvokes_)
        if (match(e)) e.cancelled = true;
}

bool Runtime::IsInvoking(const Component* c, std::string_view method, bool all) const {
    auto match = [&](const InvokeEntry& e) { return !e.cancelled && e.key == c && (all || e.method == method); };
    return std::any_of(invokes_.begin(), invokes_.end(), match);
}

void Runtime::RunInvokes() {
    if (invokes_.empty()) return;
    const double now = Time::timeAsDouble;
    size_t dueCount = 0;
    for (const auto& e : invokes_) dueCount += e.due <= now;
    if (dueCount == 0) return;
    if (dueCount == invokes_.size()) {
        // dueInvokes_ is empty at this point, so swapping hands over the whole batch without
        // moving entries and reuses both buffers.
        std::swap(invokes_, dueInvokes_); // the common burst: everything is due
    } else {
        // Splits in one pass and keeps the order. With due times 1, 3, 2 and now at 2, the first
        // and third move to the due list and the second shifts to slot 0.
        size_t keep = 0;
        for (size_t i = 0; i < invokes_.size(); ++i) {
            if (invokes_[i].due <= now) dueInvokes_.push_back(std::move(invokes_[i]));
            else {
                if (keep != i) invokes_[keep] = std::move(invokes_[i]);
                ++keep;
            }
        }
        invokes_.resize(keep);
    }
    if (dueInvokes_.empty()) return;
    auto earlier = [](const InvokeEntry& a, const InvokeEntry& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    };
    if (!std::is_sorted(dueInvokes_.begin(), dueInvokes_.end(), earlier))
        std::stable_sort(dueInvokes_.begin(), dueInvokes_.end(), earlier);
    for (size_t i = 0; i < dueInvokes_.size(); ++i) {
        if (dueInvokes_[i].cancelled) continue;
        Component* c = dueInvokes_[i].target.get();
        if (!c) continue;
        // Whatever the method schedules goes to invokes_, so even a zero delay waits for the next
        // pass and cannot loop within this one.
        const MethodFn* fn = dueInvokes_[i].fn;
        (*fn)(c, MessageArg{});
        InvokeEntry& e = dueInvokes_[i];
        // The method may have cancelled the repetition or destroyed its component; either ends it
        // here.
        if (e.repeat > 0 && !e.cancelled && e.target) {
            // Counted from the planned time and not from now, so the rhythm does not drift. A late
            // call catches up once per pass: due at 1.0 with repeat 0.1 and run at 1.25, it is
            // next due at 1.1 and runs again in the following pass.
            e.due += e.repeat;
            e.seq = ++invokeSeq_;
            invokes_.push_back(std::move(e));
        }
    }
    dueInvokes_.clear();
}

// ---- routines ---------------------------------------------------------------

CoroutineHandle Runtime::StartCoroutine(Component* owner, Coroutine routine) {
    if (!routine.valid()) return {};
    if (!owner || IsDead(owner)) return {};
    if (!owner->gameObject_->activeInHierarchy_) {
        Log::Warning("Coroutine couldn't be started because the game object '{}' is inactive!", owner->GetName());
        return {};
    }
    Routine r;
    r.id = nextRoutineId_++;
    r.handle = routine.Release();
    r.handle.promise().owner = owner;
    r.owner = Ref<Component>(owner);
    r.ownerKey = owner;
    routines_.push_back(std::move(r));
    // The id is copied before the step, which may grow the vector. The routine runs up to its
    // first wait inside this call, so it can be finished when the handle is returned.
    uint64_t id = routines_.back().id;
    StepRoutine(routines_.size() - 1);
    return CoroutineHandle{id};
}

void Runtime::StepRoutine(size_t index) {
    Coroutine::Handle h = routines_[index].handle;
    // While this is set, the stop functions only mark the routine, because destroying a coroutine
    // frame that is executing is undefined. The marked frame is destroyed below, once it has
    // suspended.
    routines_[index].running = true;
    h.resume();
    // the vector may have grown during the step
    Routine& r = routines_[index];
    r.running = false;
    if (h.done() || r.stop) {
        // An exception ends only its own routine: it is logged here and does not reach the frame
        // loop or the other routines. Rethrowing is the way to get at its message.
        if (h.done() && h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& e) {
                Log::Error("A routine of {} failed: {}", r.owner ? r.owner->GetName() : "?", e.what());
            } catch (...) {
                Log::Error("A routine failed");
            }
        }
        h.destroy();
        r.handle = {};
        r.stop = true;
    }
}

void Runtime::StopCoroutine(uint64_t id) {
    for (auto& r : routines_)
        if (r.id == id && !r.stop) {
            r.stop = true;
            // A suspended frame can be destroyed at once. The entry stays in the vector, marked as
            // stopped, until ResumeRoutines removes it, so indices remain valid.
            if (!r.running && r.handle) {
                r.handle.destroy();
                r.handle = {};
            }
        }
}

void Runtime::StopCoroutines(const Component* owner) {
    for (auto& r : routines_)
        if (r.ownerKey == owner && !r.stop) {
            r.stop = true;
            if (!r.running && r.handle) {
                r.handle.destroy();
                r.handle = {};
            }
        }
}

bool Runtime::IsCoroutineRunning(uint64_t id) const {
    for (auto& r : routines_)
        if (r.id == id) return !r.stop;
    return false;
}

size_t Runtime::coroutineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](const Routine& r) { return !r.stop; }));
}

bool Runtime::RoutineReady(const Routine& r, bool fixedStep) const {
    const CoroutineWait& w = r.handle.promise().wait;
    using K = CoroutineWait::Kind;
    // Fixed-step waits are tested before the frame count, so such a routine can resume in each of
    // several fixed steps in one frame. Other waits are served only by the pass after Update.
    if (fixedStep) return w.kind == K::FixedUpdate;
    if (w.kind == K::FixedUpdate) return false;
    if (Time::frameCount <= w.frame) return false;
    switch (w.kind) {
    case K::None:
    case K::NextFrame: return true;
    // Seconds follows the scaled clock and stands still at timeScale 0, while Realtime goes on.
    // The tolerance absorbs rounding in the summed time.
    case K::Seconds: return Time::timeAsDouble >= w.until - 1e-9;
    case K::Realtime: return Time::unscaledTimeAsDouble >= w.until - 1e-9;
    case K::Until: return w.condition ? w.condition() : true;
    case K::Operation: return !w.operation || w.operation->isDone();
    // An id no longer in the list counts as finished, so waiting on a child that has already been
    // removed ends as well.
    case K::Child: return !IsCoroutineRunning(w.child);
    case K::FixedUpdate: return false;
    }
    return false;
}

void Runtime::ResumeRoutines(bool fixedStep) {
    size_t n = routines_.size(); // routines started during this pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        Routine& r = routines_[i];
        if (r.stop || !r.handle || r.running) continue;
        Component* owner = r.owner.get();
        // A routine whose owner is gone or inactive is stopped for good; reactivating the object
        // does not resume it.
        if (!owner || !owner->gameObject_->activeInHierarchy_) {
            StopCoroutine(r.id);
            continue;
        }
        if (!RoutineReady(r, fixedStep)) continue;
        StepRoutine(i);
    }
    // A running routine here means this pass was entered from inside a step, which still holds an
    // index into the vector, so removal is left to a later pass.
    bool anyRunning = std::any_of(routines_.begin(), routines_.end(), [](const Routine& r) { return r.running; });
    if (!anyRunning)
        routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Routine& r) { return r.stop; }),
                        routines_.end());
}

// ---- end of frame and scenes ------------------------------------------------

void Runtime::RequestSceneLoad(std::function<void()> load) { pendingLoads_.push_back(std::move(load)); }

Scene* Runtime::ReplaceActiveScene(const std::string& name) {
    Scene* old = active_;
    std::vector<GameObject*> roots;
    for (auto& g : objects_)
        if (g->scene_ == old && !g->transform_->parent_) roots.push_back(g.get());
    // Sorted by instance ID because removals shuffle objects_, and the order of the OnDestroy
    // calls should not depend on that.
    std::sort(roots.begin(), roots.end(),
              [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    // References are needed because destroying one root may destroy another through its callbacks.
    std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
    for (auto& r : refs)
        if (r) DestroyNow(r.get());
    // cancel destroys that targeted the old scene's objects; they are gone already
    old->isLoaded = false;
    // The old scene outlives the switch until FreeDead, since dead objects still point to it.
    if (activeOwned_) retiredScenes_.push_back(std::move(activeOwned_));
    activeOwned_ = std::make_unique<Scene>(name);
    active_ = activeOwned_.get();
    return active_;
}

void Runtime::EndOfFrame() {
    RunHooks(Phase::EndOfFrame);
    if (!delayedDestroys_.empty()) {
        const double now = Time::timeAsDouble;
        size_t keep = 0;
        for (size_t i = 0; i < delayedDestroys_.size(); ++i) {
            auto& d = delayedDestroys_[i];
            // A target that died before its time is simply dropped from the list.
            if (!d.target) continue;
            if (d.due <= now + 1e-9) {
                d.target->destroyPending_ = true;
                destroyQueue_.push_back(d.target);
            } else {
                delayedDestroys_[keep++] = std::move(d);
            }
        }
        delayedDestroys_.resize(keep);
    }
    // Callbacks may queue more destroys, which are handled in the same frame for up to 16 rounds;
    // what is left waits for the next frame.
    for (int guard = 0; guard < 16 && !destroyQueue_.empty(); ++guard) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : queue) {
            Object* o = r.get();
            // The reference is null when the object was queued twice or has already gone with its
            // parent.
            if (!o) continue;
            if (auto g = dynamic_cast<GameObject*>(o)) DestroyNow(g);
            else if (auto c = dynamic_cast<Component*>(o)) DestroyComponentNow(c);
        }
    }
    SceneManager::Tick();
    if (!pendingLoads_.empty()) {
        // several requests in one frame: the last one wins
        auto load = std::move(pendingLoads_.back());
        // Cleared before the load runs, so a request made by the load itself is kept for the next
        // frame.
        pendingLoads_.clear();
        load();
    }
    CompactLists();
    FreeDead();
}

// ---- free functions ---------------------------------------------------------

void Destroy(Object* obj, float delay) {
    if (obj) Runtime::Get().Destroy(obj, delay);
}
void DestroyImmediate(Object* obj) {
    if (obj) Runtime::Get().DestroyImmediate(obj);
}
void DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    GameObject* root = obj->transform()->root()->gameObject();
    // Templates stay in their own scene and are not moved.
    if (root->isTemplate()) return;
    Runtime::Get().MoveToScene(root, Runtime::Get().dontDestroyScene());
}
void DontDestroyOnLoad(Component* c) {
    if (c) DontDestroyOnLoad(c->gameObject());
}

namespace detail {
void CollectAll(std::vector<GameObject*>& out, bool includeInactive) {
    Runtime& rt = Runtime::Get();
    for (auto& g : rt.objects()) {
        if (g->isTemplate() || g->IsDestroyPending()) continue;
        if (!includeInactive && !g->activeInHierarchy()) continue;
        out.push_back(g.get());
    }
    // Gives callers an order that does not depend on earlier removals from objects_.
    std::sort(out.begin(), out.end(),
              [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}
} // namespace detail

} // namespace engine

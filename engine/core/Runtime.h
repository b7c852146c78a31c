#pragma once
// The runtime: owns every object and runs the frame.
//
// One frame, in this order (Frame()):
//   1. hooks FrameStart (input is read here)
//   2. Start of every component that has not started yet
//   3. 0..n physics steps of Time::fixedDeltaTime, as scaled time allows; each:
//        FixedUpdate of every component -> hooks FixedStep (fixed-step tweens)
//        -> routines waiting for WaitForFixedUpdate -> hooks Physics (the step,
//        then trigger and collision callbacks)
//   4. Start of components created during the physics steps
//   5. hooks PreUpdate (UI pointer events) -> Update
//   6. scheduled calls (Invoke) that fell due -> routines (scaled and real time)
//   7. hooks Animation (tweens, animators) -> LateUpdate -> hooks PostLateUpdate
//   8. hooks Render
//   9. end of frame: delayed destroys that fell due, the destroy queue, a pending
//      scene load; hooks EndOfFrame
// Objects created during a phase are awakened at once but join the per-frame
// lists only at the next Start point (2 or 4), so their Start precedes their first
// Update. Destroyed objects leave the lists at the end of the frame.

#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Scene;

enum class Phase { FrameStart, FixedStep, Physics, PreUpdate, Animation, PostLateUpdate, Render, EndOfFrame };

/// Per-runtime state of an engine module (the physics world, the tween manager...).
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// the live runtime; there is exactly one at a time
    static Runtime& Get();
    static bool Exists();

    /// Runs one frame of `unscaledDelta` seconds (capped at Time::maximumDeltaTime).
    void Frame(float unscaledDelta);
    /// headless convenience: n frames of `delta` each
    void Run(int frames, float delta = 1.0f / 60.0f);

    /// Registers a hook in a phase; lower `order` runs first. Returns an id for RemoveHook.
    int AddHook(Phase phase, std::function<void()> fn, int order = 0);
    void RemoveHook(int id);

    /// game time gathered toward the next physics step; a replay restores it with the clock
    double fixedAccumulator() const { return fixedAccumulator_; }
    void SetFixedAccumulator(double seconds) { fixedAccumulator_ = seconds; }

    /// The module state of type T, created on first use and destroyed with the runtime
    /// (after every object).
    template <class T>
    T& System() {
        auto it = systems_.find(typeid(T));
        if (it == systems_.end()) {
            auto sys = std::make_unique<T>();
            T* raw = sys.get();
            systemOrder_.push_back(typeid(T));
            systems_.emplace(typeid(T), std::move(sys));
            return *raw;
        }
        return static_cast<T&>(*it->second);
    }
    template <class T>
    T* FindSystem() {
        auto it = systems_.find(typeid(T));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // scenes (see SceneManager)
    Scene* activeScene() const { return active_; }
    Scene* dontDestroyScene() const { return dontDestroy_.get(); }
    /// every live object, templates included
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    /// number of live routines, scheduled calls and per-frame behaviours (for tests)
    size_t coroutineCount() const;
    size_t invokeCount() const { return invokes_.size(); }

    /// true once something asked the application to quit
    bool quitRequested = false;

    // ---- used by the core's own classes ----
    GameObject* NewObject(std::string name, Transform* parent);
    void OnComponentAdded(Component* c);
    void OnActiveChanged(GameObject* root);
    void OnEnabledChanged(Component* c);
    void Destroy(Object* obj, float delay);
    void DestroyImmediate(Object* obj);
    void MoveToScene(GameObject* root, Scene* scene);

    void Invoke(Component* c, std::string_view method, float delay, float repeat);
    void CancelInvoke(const Component* c, std::string_view method, bool all);
    bool IsInvoking(const Component* c, std::string_view method, bool all) const;

    CoroutineHandle StartCoroutine(Component* owner, Coroutine routine);
    void StopCoroutine(uint64_t id);
    void StopCoroutines(const Component* owner);
    bool IsCoroutineRunning(uint64_t id) const;

    /// Builders create objects without awakening them; the outermost BuildScope
    /// awakens everything it created, in creation order, when it closes.
    struct BuildScope {
        explicit BuildScope(Runtime& r, Scene* target = nullptr, bool asTemplate = false);
        ~BuildScope();
        void Cancel() { cancelled_ = true; }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Runtime& r_;
        Scene* prevTarget_;
        bool prevTemplate_;
        size_t mark_;
        bool cancelled_ = false;
    };
    /// scene that new objects go to
    Scene* creationTarget() const { return buildTarget_ ? buildTarget_ : active_; }
    bool buildingTemplate() const { return buildingTemplate_; }
    Scene* templateScene() const { return templates_.get(); }

    /// Asks for a scene change at the end of this frame (SceneManager does the rest).
    void RequestSceneLoad(std::function<void()> load);
    /// Replaces the active scene now: destroys its objects (not those kept across loads).
    Scene* ReplaceActiveScene(const std::string& name);

private:
    friend class GameObject;
    struct Hook {
        int id;
        Phase phase;
        int order;
        std::function<void()> fn;
    };
    struct InvokeEntry {
        Ref<Component> target;
        const Component* key;
        const MethodFn* fn;
        std::string method;
        double due;
        float repeat;
        uint64_t seq;
        bool cancelled = false;
    };
    struct Routine {
        uint64_t id;
        Coroutine::Handle handle;
        Ref<Component> owner;
        const Component* ownerKey;
        bool stop = false;
        bool running = false;
    };
    struct DelayedDestroy {
        Ref<Object> target;
        double due;
    };

    void RunHooks(Phase p);
    void RunStarts();
    void RunFixedStep();
    void RunInvokes();
    void ResumeRoutines(bool fixedStep);
    bool RoutineReady(const Routine& r, bool fixedStep) const;
    void StepRoutine(size_t index);
    void EndOfFrame();
    void CallAwake(Component* c);
    void RefreshEnabledState(Component* c);
    void DestroyNow(GameObject* g);
    void DestroyComponentNow(Component* c);
    void CompactLists();
    void FreeDead();
    void AwakenCreated(size_t from);
    void CollectSubtree(GameObject* g, std::vector<GameObject*>& out);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> deadObjects_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::vector<Component*> fixedList_, updateList_, lateList_, startQueue_;
    bool listsDirty_ = false;

    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    bool hooksSorted_ = true;

    std::vector<InvokeEntry> invokes_;
    std::vector<InvokeEntry> dueInvokes_;
    uint64_t invokeSeq_ = 0;

    std::vector<Routine> routines_;
    uint64_t nextRoutineId_ = 1;

    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Ref<Object>> destroyQueue_;

    std::unique_ptr<Scene> activeOwned_;
    Scene* active_ = nullptr;
    std::unique_ptr<Scene> dontDestroy_;
    std::unique_ptr<Scene> templates_;
    std::vector<std::unique_ptr<Scene>> retiredScenes_;

    Scene* buildTarget_ = nullptr;
    bool buildingTemplate_ = false;
    int buildDepth_ = 0;
    std::vector<Ref<Component>> createdDuringBuild_;

    std::vector<std::function<void()>> pendingLoads_;

    double fixedAccumulator_ = 0;

    std::map<std::type_index, std::unique_ptr<RuntimeSystem>> systems_;
    std::vector<std::type_index> systemOrder_;
};

} // namespace engine

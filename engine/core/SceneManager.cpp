/*
 * Keeps scene builders by name and turns a load request into a swap of the active scene.
 * Immediate, end-of-frame and background loads all end in Build and differ only in when it runs.
 * Background operations wait in a shared list; Tick raises their progress, hands the finished ones
 * to the runtime, and drops them once built. Names are checked when a load is asked for, so Build
 * looks them up without checking again.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {

struct Registry {
    std::map<std::string, SceneManager::Builder> builders;
    // Registration order; the map alone would give the names sorted.
    std::vector<std::string> order;
};
Registry& Reg() {
    static Registry r;
    return r;
}
std::vector<std::shared_ptr<SceneLoadOperation>>& Ops() {
    static std::vector<std::shared_ptr<SceneLoadOperation>> ops;
    return ops;
}

void Build(const std::string& name) {
    Runtime& rt = Runtime::Get();
    auto it = Reg().builders.find(name);
    Scene* s = rt.ReplaceActiveScene(name);
    // Opened after the swap because it needs the new scene as its target. Its destructor awakens
    // the objects, so that happens after the builder returns.
    Runtime::BuildScope scope(rt, s, false);
    it->second();
}

bool Known(const std::string& name) {
    if (Reg().builders.count(name)) return true;
    Log::Error("Scene '{}' couldn't be loaded because it has not been registered", name);
    return false;
}

} // namespace

void SceneManager::Register(const std::string& name, Builder builder) {
    auto& r = Reg();
    // Registering a name again replaces its builder but keeps its place in the order.
    if (!r.builders.count(name)) r.order.push_back(name);
    r.builders[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) { return Reg().builders.count(name) > 0; }
std::vector<std::string> SceneManager::RegisteredNames() { return Reg().order; }

void SceneManager::LoadScene(const std::string& name) {
    if (!Known(name)) return;
    Runtime::Get().RequestSceneLoad([name] { Build(name); });
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    if (!Known(name)) return false;
    Build(name);
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (!Known(name)) return nullptr;
    auto op = std::make_shared<SceneLoadOperation>();
    op->scene_ = name;
    Ops().push_back(op);
    return op;
}

Scene* SceneManager::GetActiveScene() { return Runtime::Get().activeScene(); }

void SceneManager::Tick() {
    auto& ops = Ops();
    for (size_t i = 0; i < ops.size(); ++i) {
        auto op = ops[i];
        // An activating operation has already queued its load for the end of the frame; passing it
        // again would build the scene twice.
        if (op->done_ || op->activating_) continue;
        // loading is quick here; spread it over a few frames so that progress bars move
        op->progress_ = std::min(0.9f, op->progress_ + 0.3f);
        // Progress goes 0.3, 0.6, 0.9, so activation comes in the third Tick at the earliest.
        if (op->progress_ >= 0.9f && op->allowSceneActivation) {
            op->activating_ = true;
            // The capture shares ownership, so the operation outlives a caller that dropped its
            // pointer.
            Runtime::Get().RequestSceneLoad([op] {
                Build(op->scene_);
                op->progress_ = 1.0f;
                op->done_ = true;
                if (op->completed) op->completed();
            });
        }
    }
    ops.erase(std::remove_if(ops.begin(), ops.end(), [](auto& o) { return o->done_; }), ops.end());
}

void SceneManager::Reset() { Ops().clear(); }

} // namespace engine

#pragma once
// Scenes: registered builders by name, loaded at once or in the background.

#include "engine/core/Coroutine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string n) : name(std::move(n)) {}
    std::string name;
    bool isLoaded = true;
    /// root objects of this scene, in creation order
    std::vector<GameObject*> GetRootGameObjects() const;
};

/// A background scene load. progress climbs to 0.9 and holds there while
/// allowSceneActivation is false; the scene replaces the active one at the end
/// of the frame in which activation is allowed, then isDone is true.
class SceneLoadOperation : public AsyncOperation {
public:
    bool isDone() const override { return done_; }
    float progress() const override { return progress_; }
    bool allowSceneActivation = true;
    std::function<void()> completed;

private:
    friend class SceneManager;
    std::string scene_;
    float progress_ = 0;
    bool done_ = false;
    bool activating_ = false;
};

class SceneManager {
public:
    using Builder = std::function<void()>;
    /// A builder creates the scene's objects (GameObject::Create and friends); they are
    /// awakened together when it returns.
    static void Register(const std::string& name, Builder builder);
    static bool IsRegistered(const std::string& name);
    static std::vector<std::string> RegisteredNames();

    /// Replaces the active scene at the end of this frame. An unknown name logs one
    /// line and changes nothing.
    static void LoadScene(const std::string& name);
    /// Builds the scene at once, now; for start-up and tests.
    static bool LoadSceneNow(const std::string& name);
    /// null for an unknown name (one log line)
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    static Scene* GetActiveScene();

    /// advances background loads; called by the runtime each frame
    static void Tick();
    /// forgets operations (runtime shutdown)
    static void Reset();
};

} // namespace engine

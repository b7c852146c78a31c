#include "game/front/SceneLoader.h"

#include "engine/anim/Tween.h"

#include <algorithm>

namespace game {

using namespace engine;

void SceneLoader::ResetStatics() {
    flag.clear();
    newFlag.clear();
    currentScene.clear();
    previousScene.clear();
    enterTimeLeft = 0;
    isReadyToEnter = false;
    progress_ = 0;
    isExiting_ = false;
}

void SceneLoader::Awake() {
    if (Scene* s = SceneManager::GetActiveScene()) currentScene = s->name;
    // idle until a switch starts
    SetEnabled(false);
}

void SceneLoader::SetFlag(const std::string& value) {
    // a second button pressed during a switch must not change what the entered scene is told
    if (isExiting_) return;
    newFlag = value;
}

void SceneLoader::LoadAsync(const std::string& sceneName) {
    if (isExiting_) return;
    ExitStep();
    StartCoroutine(AsyncSwitch(sceneName));
}

void SceneLoader::Load(const std::string& sceneName) {
    if (isExiting_) return;
    if (exitLifetime == 0) {
        SceneManager::LoadScene(sceneName);
        return;
    }
    ExitStep();
    StartCoroutine(SyncSwitch(sceneName));
}

void SceneLoader::ReadyToEnter() { isReadyToEnter = true; }

void SceneLoader::ExitStep() {
    SetEnabled(true);
    switching_ = true;
    isExiting_ = true;
    isEnterInited = false;
    isReadyToEnter = exitLifetime == 0;
    progress_ = 0;
    enterTimeLeft = exitLifetime;
    if (exitTemplate) exitObject_ = Instantiate(exitTemplate.get());
}

void SceneLoader::Update() {
    // unscaled: a paused game still leaves on time
    if (isExiting_ && enterTimeLeft > 0) {
        enterTimeLeft = std::max(0.0f, enterTimeLeft - Time::unscaledDeltaTime);
        if (enterTimeLeft == 0) isReadyToEnter = true;
    }
}

void SceneLoader::OnDestroy() {
    // Something else changed the scene in the middle of our switch. The statics outlive
    // us: left as they are, every later loader would ignore its buttons for good.
    if (switching_) {
        isExiting_ = false;
        progress_ = 0;
        enterTimeLeft = 0;
    }
}

void SceneLoader::EnterStep() {
    if (isEnterInited) return;
    if (enterTemplate) {
        if (GameObject* enter = Instantiate(enterTemplate.get())) {
            Destroy(enter, enterLifetime);
            DontDestroyOnLoad(enter);
        }
    }
    isExiting_ = false;
    isEnterInited = true;
    switching_ = false;
    flag = newFlag;
    previousScene = currentScene;
    newFlag.clear();
    if (killAllTweens) killAllTweens();
    else engine::Tween::KillAll();
}

void SceneLoader::Abandon() {
    // the scene could not be loaded (the engine said why): stay here and take requests again
    isExiting_ = false;
    switching_ = false;
    progress_ = 0;
    enterTimeLeft = 0;
    if (exitObject_) Destroy(exitObject_.get());
    SetEnabled(false);
}

Coroutine SceneLoader::AsyncSwitch(std::string sceneName) {
    co_await NextFrame{};
    auto op = SceneManager::LoadSceneAsync(sceneName);
    if (!op) {
        Abandon();
        co_return;
    }
    op->allowSceneActivation = false;
    for (;;) {
        if (op->isDone()) co_return;
        progress_ = Mathf::Clamp(op->progress() + 0.1f, 0.0f, 1.0f);
        // a held-back load stops at 0.9: that is when it is complete
        if (op->progress() >= 0.9f && isReadyToEnter) {
            EnterStep();
            op->allowSceneActivation = true;
        }
        co_await NextFrame{};
    }
}

Coroutine SceneLoader::SyncSwitch(std::string sceneName) {
    co_await NextFrame{};
    for (;;) {
        if (isReadyToEnter) {
            EnterStep();
            SceneManager::LoadScene(sceneName);
            co_return;
        }
        progress_ = Mathf::Clamp(1.0f - enterTimeLeft / exitLifetime, 0.0f, 1.0f);
        co_await NextFrame{};
    }
}

} // namespace game

/*
 * Start either asks for a name or goes straight on, and a valid Submit joins the same path. Enter
 * swaps the pages, picks the scene and starts the coroutine that loads it. The scene name in
 * loading_ doubles as the guard: once it is set, further calls to Submit and Enter do nothing.
 */
#include "game/front/EnterController.h"

#include "game/audio/AudioBox.h"
#include "game/data/PlayerData.h"

#include "engine/anim/Tween.h"

#include <filesystem>

namespace game {

using namespace engine;

bool EnterController::NameIsSet() {
    if (!Data::Player().name.empty()) return true;
    std::error_code ec;
    // The error_code overload does not throw; a failed check counts as no file.
    return std::filesystem::exists(SaveLoad::GetFilePath(std::string(PlayerData::typeName)), ec);
}

std::string EnterController::NextScene() {
    const PlayerData& p = Data::Player();
    // The ending is tested first, so it wins even if the opening story is not marked as seen.
    if (p.gameEnd && !p.storyEndDone) return "StoryEnd";
    return p.storyStartDone ? "World" : "StoryStart";
}

void EnterController::Start() {
    if (!NameIsSet()) Ask();
    else Enter();
}

void EnterController::Ask() {
    if (inputPage) inputPage->SetActive(true);
    if (loadingPage) loadingPage->SetActive(false);
    // ready to type at once
    if (ui::InputField* f = inputName.get()) f->ActivateInputField();
}

void EnterController::Submit() {
    // the page has gone: a second Return in the same frame changes nothing
    if (!loading_.empty()) return;
    ui::InputField* f = inputName.get();
    const std::string text = f ? f->text() : std::string();
    if (!text.empty()) {
        Data::Player().name = text;
        Data::Player().Save();
        Enter();
        return;
    }
    AudioBox::Play("ui/error");
    if (f) {
        Tween::Kill(f->transform());
        // An empty name makes the field jump to 1.2 times its size and shrink back.
        Tween::Scale(f->transform(), 1.0f, 0.3f)->From(Vector3::one() * 1.2f);
        refocus_ = true;
    }
}

void EnterController::Update() {
    if (!refocus_) return;
    // Cleared before the test, so one rejected name asks for the focus just once.
    refocus_ = false;
    if (ui::InputField* f = inputName.get(); f && loading_.empty()) f->ActivateInputField();
}

void EnterController::Enter() {
    if (!loading_.empty()) return;
    if (inputPage) inputPage->SetActive(false);
    if (loadingPage) loadingPage->SetActive(true);
    loading_ = NextScene();
    StartCoroutine(LoadSceneAsync(loading_));
}

Coroutine EnterController::LoadSceneAsync(std::string sceneName) {
    // One frame passes first, giving the loading page a chance to appear before the load begins.
    co_await NextFrame{};
    auto op = SceneManager::LoadSceneAsync(sceneName);
    if (!op) co_return;
    op->allowSceneActivation = false;
    while (!op->isDone()) {
        if (ui::Image* bar = loadingBar.get()) bar->SetFillAmount(op->progress());
        // Activation is held back until progress reaches 0.9; the loop then keeps the bar moving
        // until the load is done.
        if (op->progress() >= 0.9f) op->allowSceneActivation = true;
        co_await NextFrame{};
    }
}

} // namespace game

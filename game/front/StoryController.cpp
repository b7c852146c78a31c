/*
 * Runs a story scene as a pause-and-resume machine driven by its animation. Stop switches the
 * animator off and starts the marker's pulse, and Update then waits for a key or button press and
 * calls Continue, which undoes both. Done records the story as told, saves and loads the entry
 * scene.
 */
#include "game/front/StoryController.h"

#include "game/audio/AudioBox.h"
#include "game/data/PlayerData.h"

#include "engine/anim/Tween.h"

namespace game {

using namespace engine;

void StoryController::Start() {
    if (AudioBox::Instance()) AudioBox::StopPool("music");
    if (nameToken) nameToken->SetValue(Data::Player().name);
    if (nextHighLight) nextHighLight->gameObject()->SetActive(false);
    animator = GetComponent<Animator>();
    audioSource = GetComponent<AudioSource>();
}

void StoryController::Stop() {
    waiting_ = true;
    stoppedFrame_ = Time::frameCount;
    if (Animator* a = animator.get()) a->SetEnabled(false);
    ui::Image* marker = nextHighLight.get();
    if (!marker) return;
    marker->gameObject()->SetActive(true);
    // The scale tween belongs to the transform and the alpha tween to the image, so it takes two
    // kills. They keep a second Stop without a Continue from stacking tweens on the marker.
    Tween::Kill(marker->transform());
    Tween::Kill(marker);
    // Within one second the marker grows to four times its size while its alpha falls from 1 to 0;
    // the loop count of -1 repeats this until Continue kills both tweens.
    Tween::Scale(marker->transform(), 4.0f, 1)->From(Vector3::one())->SetEase(Ease::OutCubic)->SetLoops(-1);
    Tween::ToAlpha(marker, [marker] { return marker->color; }, [marker](Color c) { marker->color = c; }, 0.0f, 1)
        ->From(1.0f)
        ->SetEase(Ease::OutCubic)
        ->SetLoops(-1);
}

void StoryController::Continue() {
    if (!waiting_) return;
    waiting_ = false;
    if (ui::Image* marker = nextHighLight.get()) {
        Tween::Kill(marker->transform());
        Tween::Kill(marker);
        marker->gameObject()->SetActive(false);
    }
    if (Animator* a = animator.get()) a->SetEnabled(true);
}

void StoryController::Skip() { Done(); }

void StoryController::Done() {
    // the skip button and the story's own end may meet in one frame
    if (done_) return;
    done_ = true;
    // The marker's alpha tween holds a raw pointer to the image, so tweens end before the scene
    // that owns it is replaced.
    Tween::KillAll();
    PlayerData& p = Data::Player();
    if (isEnd) p.storyEndDone = true;
    else p.storyStartDone = true;
    p.Save();
    SceneManager::LoadScene("Enter");
}

void StoryController::PlayAudio(AudioClipPtr clip) {
    if (AudioSource* s = audioSource.get(); s && clip) s->PlayOneShot(clip);
}

void StoryController::LoopAudio(AudioClipPtr clip) {
    AudioSource* s = audioSource.get();
    if (!s) return;
    s->clip = std::move(clip);
    s->Play();
}

void StoryController::StopAudio() {
    if (AudioSource* s = audioSource.get()) s->Stop();
}

void StoryController::Update() {
    // A Stop in frame 100 can be answered from frame 101 on.
    if (!waiting_ || Time::frameCount == stoppedFrame_) return;
    // any key goes on (Escape belongs to the skip button)
    for (const InputEvent& e : Input::events())
        if ((e.type == InputEventType::KeyDown && e.key != Key::Escape) || e.type == InputEventType::ButtonDown) {
            Continue();
            return;
        }
}

} // namespace game

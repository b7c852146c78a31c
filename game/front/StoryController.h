#pragma once
// A story scene, played by the animation of its object: the animation shows the panels,
// moves the camera and calls Stop at its pauses, PlayAudio, LoopAudio and StopAudio at
// its sound cues and Done at its end. A paused story waits for a click, a tap or a key
// (Continue); the skip button ends it at once. Either way the record remembers that the
// story was told, and the entry scene comes next.

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedText.h"

namespace game {

class StoryController : public engine::Behaviour {
public:
    // ---- scene data ----
    /// invites a tap while the story waits
    engine::Ref<engine::ui::Image> nextHighLight;
    /// the closing story ("StoryEnd") rather than the opening one
    bool isEnd = false;
    /// shows the player's name in the story texts (a global token)
    engine::Ref<engine::ui::LocalizationToken> nameToken;

    /// the animator and audio source of this object, taken at first run
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::AudioSource> audioSource;

    void Stop();
    void Continue();
    void Skip();
    void Done();
    void PlayAudio(engine::AudioClipPtr clip);
    void LoopAudio(engine::AudioClipPtr clip);
    void StopAudio();
    /// paused at a pause of the story
    bool isWaiting() const { return waiting_; }

    void Start() override;
    void Update() override;

    DEADLINE_METHODS(StoryController, engine::Behaviour, DEADLINE_METHOD(StoryController, Stop),
                     DEADLINE_METHOD(StoryController, Continue), DEADLINE_METHOD(StoryController, Skip),
                     DEADLINE_METHOD(StoryController, Done), DEADLINE_METHOD(StoryController, PlayAudio),
                     DEADLINE_METHOD(StoryController, LoopAudio), DEADLINE_METHOD(StoryController, StopAudio))

private:
    bool waiting_ = false;
    bool done_ = false;
    /// the frame of the last Stop: the key that was held when the pause came does not end it
    int64_t stoppedFrame_ = -1;
};

} // namespace game

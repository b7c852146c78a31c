#pragma once
// Switches scenes with an exit and an enter transition, and carries one flag
// string from the scene that leaves to the scene that enters.
//
// Each scene that leaves through it holds one SceneLoader; its SetFlag, Load and
// LoadAsync are the press actions of the scene's buttons. The flag tells the
// entered scene why it was entered:
//   "newChallenge", "challenge"  before "Game": play a challenge lap
//   "Campaign", "Vehicles"       before "World": open that menu mode
//   unset or anything else       the scene's default
//
// A switch: idle -> exiting (exit transition shown, its timer running on unscaled
// time, the scene loading in the background) -> ready to enter (timer out or
// ReadyToEnter(); for LoadAsync also the load held at 0.9) -> entered (the enter
// step moved the flag, the enter transition survives the change, the new scene's
// loader starts idle). The statics outlive every scene.

#include "engine/core/Engine.h"

#include <functional>
#include <string>

namespace game {

class SceneLoader : public engine::Behaviour {
public:
    // ---- scene data ----
    /// template shown while the old scene is left; lives until that scene is unloaded. Optional.
    engine::Ref<engine::GameObject> exitTemplate;
    /// seconds of unscaled time from the start of a switch to the change at the earliest
    float exitLifetime = 0;
    /// template created at the change, kept across it and destroyed enterLifetime seconds later. Optional.
    engine::Ref<engine::GameObject> enterTemplate;
    /// seconds
    float enterLifetime = 0;

    // ---- shared by every scene ----
    /// the flag of the current scene: what was set before the switch that entered it; empty when unset
    static inline std::string flag;
    /// the flag for the next switch; moved to `flag` at the enter step
    static inline std::string newFlag;
    /// the active scene's name, set when its loader is created
    static inline std::string currentScene;
    /// the scene that was current at the last enter step
    static inline std::string previousScene;
    /// seconds left of the exit transition
    static inline float enterTimeLeft = 0;
    /// the exit transition is over (or was declared over)
    static inline bool isReadyToEnter = false;
    /// progress 0..1 of the running switch, for a loading display
    static float progress() { return progress_; }
    /// a switch is running; further requests are ignored
    static bool isExiting() { return isExiting_; }

    /// Stops every running tween without completing it; called at the enter step.
    /// Unset, the tween library's KillAll does it; tests may watch the call here.
    static inline std::function<void()> killAllTweens;

    /// the flag for the next switch; ignored while a switch is running
    void SetFlag(const std::string& value);
    /// switch in the background, with transitions; ignored while a switch is running
    void LoadAsync(const std::string& sceneName);
    /// Switch without a background load; ignored while a switch is running. With an
    /// exitLifetime of 0 the scene is loaded at once and nothing else happens: no
    /// transitions, and flag, newFlag and previousScene keep their values.
    void Load(const std::string& sceneName);
    /// declares the exit transition over, for transitions that end early
    static void ReadyToEnter();

    /// back to the state of a fresh process (tests)
    static void ResetStatics();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    DEADLINE_METHODS(SceneLoader, engine::Behaviour, DEADLINE_METHOD(SceneLoader, SetFlag),
                     DEADLINE_METHOD(SceneLoader, LoadAsync), DEADLINE_METHOD(SceneLoader, Load))

private:
    void ExitStep();
    void EnterStep();
    void Abandon();
    engine::Coroutine AsyncSwitch(std::string sceneName);
    engine::Coroutine SyncSwitch(std::string sceneName);

    /// the enter step of the running switch has been done
    bool isEnterInited = false;
    /// this loader started the running switch
    bool switching_ = false;
    engine::Ref<engine::GameObject> exitObject_;

    static inline float progress_ = 0;
    static inline bool isExiting_ = false;
};

} // namespace game

/*
 * Runs scene switches through SceneLoader and checks when the scene changes, what the flag and
 * scene names hold afterwards, and what happens to transitions. A switch starts with LoadAsync or
 * Load, waits for the exit time and the background load, changes the scene and then performs an
 * enter step that passes the flag on. The state of a switch lives in statics because it has to
 * outlast the loader, which goes with its scene; the fixture therefore resets it around the tests.
 * Scenes are built by registered functions that read a shared setup, so that setup must be filled
 * in before a load.
 */
#include "game/front/SceneLoader.h"
#include "tests/support/World.h"

using namespace engine;
using game::SceneLoader;

namespace {

// how the loader of each test scene is set up
struct LoaderSetup {
    // Seconds the old scene stays for its exit transition; with 0 the switch waits only for
    // loading.
    float exitLifetime = 0;
    // Seconds the enter transition lives on after the scene has changed.
    float enterLifetime = 0;
    bool transitions = false;
};
// Read when a scene is built, not when it is registered. A change takes effect with the next
// scene, and the target of a switch gets the same values unless they are changed in between.
LoaderSetup setup;

// Puts a loader of its own into the scene, so a switch always arrives at a fresh one.
void BuildScene(const char* marker) {
    GameObject::Create(marker);
    SceneLoader* l = GameObject::Create("SceneLoader")->AddComponent<SceneLoader>();
    l->exitLifetime = setup.exitLifetime;
    l->enterLifetime = setup.enterLifetime;
    if (setup.transitions) {
        l->exitTemplate = Resources::LoadObject("Transitions/FadeOut");
        l->enterTemplate = Resources::LoadObject("Transitions/FadeIn");
    }
}

class SceneSwitch : public testing_support::World {
protected:
    int tweenKills = 0;

    void SetUp() override {
        setup = {};
        SceneLoader::ResetStatics();
        // Stands in for the tween library and counts instead. The enter step calls it, so the
        // count tells how many switches got that far.
        SceneLoader::killAllTweens = [this] { ++tweenKills; };
        Resources::Register("Transitions/FadeOut", [] { return GameObject::Create("FadeOut"); });
        Resources::Register("Transitions/FadeIn", [] { return GameObject::Create("FadeIn"); });
        SceneManager::Register("World", [] { BuildScene("world-marker"); });
        SceneManager::Register("Game", [] { BuildScene("game-marker"); });
        SceneManager::Register("Enter", [] { BuildScene("enter-marker"); });
    }
    void TearDown() override {
        // The callback captures this fixture and must not outlive it.
        SceneLoader::killAllTweens = nullptr;
        SceneLoader::ResetStatics();
        // A test that stops early while paused would otherwise leave the clock standing for the
        // next one.
        Time::timeScale = 1;
    }

    void Start(const char* scene, LoaderSetup s) {
        // Has to come before the load, which builds the scene at once; the Tick after it gives the
        // new loader its first frame.
        setup = s;
        ASSERT_TRUE(SceneManager::LoadSceneNow(scene));
        Tick();
    }
    // Looked up anew after a switch, since a pointer to the previous loader ends with its scene.
    SceneLoader* Loader() { return FindObjectOfType<SceneLoader>(true); }
    std::string Active() { return SceneManager::GetActiveScene()->name; }
    bool In(const char* scene) { return Active() == scene; }
};

} // namespace

TEST_F(SceneSwitch, ACreatedLoaderNamesItsSceneAndIdles) {
    Start("World", {});
    EXPECT_EQ(SceneLoader::currentScene, "World");
    EXPECT_FALSE(Loader()->enabled()) << "no per-frame work until a switch starts";
    EXPECT_FALSE(SceneLoader::isExiting());
    EXPECT_EQ(SceneLoader::flag, "");
}

TEST_F(SceneSwitch, TheFlagTravelsWithTheNextSwitchOnly) {
    Start("World", {});
    SceneLoader* l = Loader();
    // the press actions of buttons go by name
    l->CallMethod("SetFlag", std::string("challenge"));
    l->CallMethod("LoadAsync", "Game");
    ASSERT_TRUE(TickUntil([&] { return In("Game"); }, 20));
    // The enter step moves newFlag into flag and empties newFlag, which is why the return trip
    // below arrives without one.
    EXPECT_EQ(SceneLoader::flag, "challenge");
    EXPECT_EQ(SceneLoader::newFlag, "");
    EXPECT_EQ(SceneLoader::previousScene, "World");
    EXPECT_EQ(SceneLoader::currentScene, "Game");
    EXPECT_EQ(tweenKills, 1);
    EXPECT_FALSE(Loader()->enabled()) << "the new scene's loader starts idle";

    Loader()->LoadAsync("World");
    ASSERT_TRUE(TickUntil([&] { return In("World"); }, 20));
    EXPECT_EQ(SceneLoader::flag, "") << "a switch without SetFlag enters with the flag unset";
    EXPECT_EQ(SceneLoader::previousScene, "Game");
}

TEST_F(SceneSwitch, WithoutAnExitTimeLoadAsyncSwitchesOnceLoadedAndLoadAtOnce) {
    Start("World", {.exitLifetime = 0, .transitions = true});
    Loader()->SetFlag("Campaign");
    Loader()->LoadAsync("Game");
    EXPECT_TRUE(SceneLoader::isExiting());
    // With no exit time there is nothing to wait for on that side, so only the loading holds the
    // switch back.
    EXPECT_TRUE(SceneLoader::isReadyToEnter);
    int frames = 0;
    while (!In("Game") && frames < 20) {
        Tick();
        ++frames;
    }
    // one frame of waiting, then three of background loading to 0.9, then the change
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(SceneLoader::flag, "Campaign");

    SceneLoader::ResetStatics();
    setup = {};
    ASSERT_TRUE(SceneManager::LoadSceneNow("World"));
    // Recognisable values are planted here: Load without an exit time goes straight to the scene,
    // so flag and previousScene must come out unchanged and newFlag must still be waiting.
    SceneLoader::flag = "Campaign";
    SceneLoader::previousScene = "Enter";
    Loader()->SetFlag("Vehicles");
    Loader()->Load("Game");
    EXPECT_FALSE(SceneLoader::isExiting()) << "no switch state at all";
    Tick();
    EXPECT_TRUE(In("Game")) << "loaded at the end of the same frame";
    EXPECT_EQ(SceneLoader::flag, "Campaign") << "no enter step";
    EXPECT_EQ(SceneLoader::newFlag, "Vehicles");
    EXPECT_EQ(SceneLoader::previousScene, "Enter");
    EXPECT_EQ(tweenKills, 1) << "only the first switch had an enter step";
    EXPECT_EQ(GameObject::Find("FadeOut(Clone)"), nullptr);
}

TEST_F(SceneSwitch, TheExitTransitionRunsOnUnscaledTime) {
    for (bool async : {true, false}) {
        SceneLoader::ResetStatics();
        Start("World", {.exitLifetime = 0.5f});
        // The scaled clock stands still from here, so an exit timer running on it would never end
        // and the wait of 120 frames would run out.
        Time::timeScale = 0; // paused
        async ? Loader()->LoadAsync("Game") : Loader()->Load("Game");
        const float started = Time::unscaledTime;
        ASSERT_TRUE(TickUntil([&] { return In("Game"); }, 120)) << (async ? "async" : "sync");
        const float took = Time::unscaledTime - started;
        EXPECT_GE(took, 0.5f - 1e-4f) << (async ? "async" : "sync");
        // The upper bound allows three frames of 1/60 s on top of the half second, for starting
        // and finishing the switch.
        EXPECT_LT(took, 0.5f + 3.0f / 60.0f) << (async ? "async" : "sync");
        Time::timeScale = 1;
    }
}

TEST_F(SceneSwitch, ASecondRequestDuringASwitchChangesNothing) {
    Start("World", {.exitLifetime = 0.25f});
    SceneLoader* l = Loader();
    l->SetFlag("newChallenge");
    l->LoadAsync("Game");
    Tick(3);
    // The switch is already under way, so this flag must not replace the one it started with, and
    // the two requests after it are dropped.
    l->SetFlag("Vehicles");
    l->LoadAsync("Enter");
    l->Load("Enter");
    // Waits for leaving World rather than for reaching Game, so that arriving in Enter would show
    // up in the next check.
    ASSERT_TRUE(TickUntil([&] { return !In("World"); }, 60));
    EXPECT_TRUE(In("Game"));
    // A few more frames would bring out a second request that had been queued instead of dropped.
    Tick(5);
    EXPECT_TRUE(In("Game"));
    EXPECT_EQ(SceneLoader::flag, "newChallenge");
    EXPECT_EQ(tweenKills, 1);
}

TEST_F(SceneSwitch, ProgressOfABackgroundSwitchHoldsAtOneUntilTheExitEnds) {
    Start("World", {.exitLifetime = 0.5f});
    Loader()->LoadAsync("Game");
    EXPECT_FLOAT_EQ(SceneLoader::progress(), 0);
    std::vector<float> seen;
    // The frame cap keeps a switch that never finishes from hanging the test.
    while (!In("Game") && seen.size() < 60) {
        Tick();
        seen.push_back(SceneLoader::progress());
    }
    ASSERT_TRUE(In("Game"));
    // load progress 0 -> 0.3 -> 0.6 -> 0.9, shown 0.1 ahead
    ASSERT_GE(seen.size(), 5u);
    EXPECT_NEAR(seen[0], 0.1f, 1e-5f);
    EXPECT_NEAR(seen[1], 0.4f, 1e-5f);
    EXPECT_NEAR(seen[2], 0.7f, 1e-5f);
    // Loading stops at 0.9, shown as 1, long before the half second is over, so the display stays
    // there for the remaining frames.
    for (size_t i = 3; i < seen.size(); ++i) EXPECT_FLOAT_EQ(seen[i], 1) << "frame " << i;
    EXPECT_GE(seen.size(), 30u) << "the switch waited for the 0.5 s transition";
}

TEST_F(SceneSwitch, ProgressOfASynchronousSwitchFollowsTheExitTimer) {
    frameTime = 0.125f; // exact in binary, so the timer lands on 0
    Start("World", {.exitLifetime = 0.5f});
    Loader()->Load("Game");
    Tick(); // the routine's first frame of waiting; the timer already ran once
    // Progress is 1 minus the remaining time over 0.5. The timer loses 0.125 per frame, so the
    // remaining 0.25 and 0.125 are shown as 0.5 and 0.75, and at 0 the scene changes.
    std::vector<float> seen;
    while (!In("Game") && seen.size() < 20) {
        Tick();
        // Once the scene has changed the switch is over, so its progress is no longer recorded.
        if (!In("Game")) seen.push_back(SceneLoader::progress());
    }
    ASSERT_TRUE(In("Game"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0], 0.5f, 1e-4f);
    EXPECT_NEAR(seen[1], 0.75f, 1e-4f);
}

TEST_F(SceneSwitch, TransitionsComeAndGo) {
    // Ten seconds are far more than the test runs, so the change can only come from ending the
    // transition early.
    Start("World", {.exitLifetime = 10, .enterLifetime = 0.5f, .transitions = true});
    SceneLoader* l = Loader();
    l->LoadAsync("Game");
    GameObject* fadeOut = GameObject::Find("FadeOut(Clone)");
    ASSERT_NE(fadeOut, nullptr) << "the exit transition is shown at once";
    Ref<GameObject> fadeOutRef(fadeOut);
    Tick(10);
    EXPECT_TRUE(In("World")) << "ten seconds of exit transition";
    EXPECT_EQ(GameObject::Find("FadeIn(Clone)"), nullptr);

    SceneLoader::ReadyToEnter(); // the transition ended early
    // The ten frames before were enough for loading, so only the change itself is left and five
    // frames suffice.
    ASSERT_TRUE(TickUntil([&] { return In("Game"); }, 5));
    EXPECT_FALSE(fadeOutRef) << "gone with the old scene";
    GameObject* fadeIn = GameObject::Find("FadeIn(Clone)");
    ASSERT_NE(fadeIn, nullptr) << "the enter transition survives the change";
    Ref<GameObject> fadeInRef(fadeIn);
    // At 60 frames a second 25 frames are about 0.42 s, still within the half second; ten more
    // make 0.58 s and pass it.
    Tick(25);
    EXPECT_TRUE(fadeInRef);
    Tick(10);
    EXPECT_FALSE(fadeInRef) << "destroyed half a second after the change";
}

TEST_F(SceneSwitch, AnUnknownSceneDoesNotLockTheLoader) {
    Start("World", {.exitLifetime = 0.1f, .transitions = true});
    Log::Capture log;
    Loader()->SetFlag("Campaign");
    Loader()->LoadAsync("Nowhere");
    Tick(2);
    EXPECT_TRUE(log.Contains("Nowhere")) << "the engine reports the name";
    // The state is static, so a failed load has to clear it; otherwise later requests would be
    // refused as coming during a switch.
    EXPECT_FALSE(SceneLoader::isExiting());
    EXPECT_TRUE(In("World"));
    Tick();
    EXPECT_EQ(GameObject::Find("FadeOut(Clone)"), nullptr) << "the abandoned exit transition is taken down";
    // Only the enter step uses up the flag, and this switch never reached it.
    EXPECT_EQ(SceneLoader::newFlag, "Campaign") << "the flag waits for the next switch";

    Loader()->LoadAsync("Game");
    ASSERT_TRUE(TickUntil([&] { return In("Game"); }, 30)) << "the next request is served";
    EXPECT_EQ(SceneLoader::flag, "Campaign");
}

TEST_F(SceneSwitch, ASceneChangedUnderARunningSwitchLeavesTheNextLoaderFree) {
    // Five seconds of exit time make sure the switch is still running when the scene is changed
    // from outside.
    Start("World", {.exitLifetime = 5});
    Loader()->SetFlag("Campaign");
    Loader()->LoadAsync("Game");
    Tick(3);
    // Emptied before Enter is built, so its loader has no exit time and the switch to World
    // finishes within the frames allowed.
    setup = {};
    SceneManager::LoadScene("Enter"); // the entry scene switches by itself
    Tick();
    ASSERT_TRUE(In("Enter"));
    // The abandoned switch belonged to a loader that is gone, so nobody else could finish it; its
    // state has to be released with the old scene.
    EXPECT_FALSE(SceneLoader::isExiting());
    Loader()->LoadAsync("World");
    ASSERT_TRUE(TickUntil([&] { return In("World"); }, 30));
    EXPECT_EQ(SceneLoader::flag, "Campaign") << "the flag set for the abandoned switch goes with this one";
}

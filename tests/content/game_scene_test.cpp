// The "Game" scene as the game starts it: the HUD follows the run, the camera the vehicle,
// and the end panels read well.

#include "content/Content.h"
#include "content/audio/AudioContent.h"
#include "content/scenes/GameScene.h"

#include "tests/content/TextFit.h"
#include "tests/game/data/TempDataDir.h"

#include "game/data/Data.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/run/RunRewards.h"
#include "game/enemies/BossHelicopter.h"
#include "game/enemies/Character.h"
#include "game/vehicle/Bar.h"
#include "game/vehicle/HitReceiver.h"
#include "game/vehicle/ShootingControl.h"
#include "game/vehicle/Vehicle.h"

#include "engine/audio/synth/Synth.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace engine;
using namespace engine::ui;
using text_fit::InkOf;
using game::GameController;
using game::RunRewards;

// Tolerance shared by both layout checks, and each uses it in the forgiving direction: Overlap
// needs more than one shared unit, and Inside lets an edge stick out by one. Two parts that merely
// touch therefore pass both.
constexpr float kSlack = 1; // canvas units of rounding

// Used only in failure messages, so a failed layout check shows the position and size it measured.
std::string Describe(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

// The common area must exceed the slack in both directions. A part spanning x 0 to 100 and a
// neighbour starting at x 99.5 share 0.5 units, so they count as apart however tall the shared
// strip is.
bool Overlap(const Rect& a, const Rect& b) {
    const Rect i = Rect::Intersect(a, b);
    return i.width > kSlack && i.height > kSlack;
}

// Each of the four edges is tested on its own with the slack. Against an outer rectangle starting
// at x 0, an inner one starting at -0.8 passes and one starting at -1.2 fails.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.xMax() <= outer.xMax() + kSlack &&
           inner.yMax() <= outer.yMax() + kSlack;
}

/// `path` below the canvas; hidden objects (the buttons of other endings) are found too
GameObject* UnderCanvas(const std::string& path) {
    // A missing canvas and a missing child both end as a null transform, which records a failure
    // naming the path. The check is non-fatal, so the test goes on and callers have to cope with
    // the null that is returned.
    GameObject* canvas = GameObject::Find("Canvas");
    Transform* t = canvas ? canvas->transform()->Find(path) : nullptr;
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : nullptr;
}

// A path that is not found gives a default rectangle instead of a crash. UnderCanvas has already
// recorded the failure by then, so whatever the later layout checks make of that rectangle, the
// test is red.
Rect RectOf(const std::string& path) {
    GameObject* g = UnderCanvas(path);
    return g ? g->GetComponent<RectTransform>()->canvasRect() : Rect{};
}

/// every text under `path` that shows something fits its rectangle
void ExpectTextsFit(const std::string& path, const std::string& language) {
    // A fatal assertion returns from this helper only. The calling test runs on with its next
    // panel or language.
    GameObject* root = UnderCanvas(path);
    ASSERT_NE(root, nullptr) << path;
    for (Text* t : root->GetComponentsInChildren<Text>(true)) {
        // An empty text draws no glyphs, so there is nothing to fit.
        if (t->plainText().empty()) continue;
        const Rect r = t->GetComponent<RectTransform>()->canvasRect();
        // The ink is measured from the text rectangle's own corner, not from the canvas, which is
        // why it is compared with a rectangle starting at 0, 0.
        const Rect ink = InkOf(*t, r);
        EXPECT_TRUE(Inside(ink, {0, 0, r.width, r.height}))
            << language << ": \"" << t->plainText() << "\" on " << t->gameObject()->name << " needs "
            << Describe(ink) << " in " << r.width << " x " << r.height;
    }
}

// Fixture that gives each test a temporary data directory, a headless runtime and freshly reset
// game statics. The members are initialised in the order they are declared, so that order matters:
// the directory comes before the player data is read, and headless mode is set before the runtime
// is built. They are destroyed in reverse, after the destructor body has run.
class GameSceneTest : public ::testing::Test {
protected:
    testing_support::TempDataDir dir;
    // A copy by value, taken before a test can change the player. Tests overwrite fields such as
    // the vehicle or the upgrade count in place, and the destructor puts this copy back.
    game::PlayerData saved = game::Data::Player();
    // The comma expression exists for its side effect: it turns headless mode on during member
    // initialisation, ahead of `rt`. Moved into the constructor body, the call would come after
    // the runtime had been built.
    const bool headless = (Application::SetHeadless(true), true);
    Runtime rt;
    // Clears what an earlier test in the same process left in the static state, then registers the
    // content. Both happen before a test body can load a scene.
    GameSceneTest() {
        GameController::ResetStatics();
        game::SceneLoader::ResetStatics();
        content::RegisterAll();
    }
    // Runs while the runtime and the temporary directory still exist, because members are
    // destroyed after this body.
    ~GameSceneTest() override {
        game::Data::Player() = saved;
        GameController::ResetStatics();
    }
    // Frames have a fixed length of a sixtieth of a second, so counts translate directly into game
    // time: Tick(90) is 1.5 seconds and Tick(300) is 5 seconds.
    void Tick(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(1.0f / 60);
    }
    template <class F>
    bool TickUntil(F done, int maxFrames) {
        // The condition is asked before each frame, so one that already holds costs no frames. The
        // final call after the loop catches a condition that became true on the very last frame.
        // `done` is therefore called again after it has succeeded and must give the same answer
        // twice.
        for (int i = 0; i < maxFrames && !done(); ++i) Tick(1);
        return done();
    }
};

TEST_F(GameSceneTest, EscapePAndTheStartButtonPauseAndResumeAndThePanelTakesTheArrows) {
    // The profile is set after the fixture has reset the statics and before the scene is loaded,
    // so it is in place when the run starts. The other tests keep the same order.
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(2);
    GameController* gc = GameController::Instance;
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(gc->pause);
    // A whole tap in one frame: press and release both fall between BeginFrame and the tick, so
    // nothing stays held into the next tap. Without that, the second Escape could not count as a
    // new press.
    auto tap = [&](auto press) {
        Input::BeginFrame();
        press(true);
        press(false);
        Tick(1);
    };
    // The returned function captures the key by value because it outlives this call: it is stored
    // in the case table and run later. A reference to the parameter would dangle. `pad` does the
    // same for buttons.
    auto key = [&](Key k) { return [k](bool down) { Input::SetKey(k, down); }; };
    auto pad = [&](GamepadButton b) { return [b](bool down) { Input::SetGamepadButton(b, down); }; };
    struct Case {
        const char* what;
        std::function<void(bool)> pauseWith, resumeWith;
    };
    // The first three rows use one input for both directions. The last mixes devices, pausing from
    // the keyboard and going back with the gamepad's east button.
    const Case cases[] = {
        {"Escape", key(Key::Escape), key(Key::Escape)},
        {"P", key(Key::P), key(Key::P)},
        {"start button", pad(GamepadButton::Start), pad(GamepadButton::Start)},
        {"Escape, then the east button goes back", key(Key::Escape), pad(GamepadButton::East)},
    };
    // Each case ends with the panel hidden and the time scale back at 1, which is the state the
    // next case starts from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tap(c.pauseWith);
        EXPECT_TRUE(gc->pause->gameObject()->activeSelf());
        EXPECT_EQ(Time::timeScale, 0);
        tap(c.resumeWith);
        EXPECT_FALSE(gc->pause->gameObject()->activeSelf());
        EXPECT_EQ(Time::timeScale, 1);
    }

    // while driving the arrows steer and focus nothing; on the pause panel they move between its buttons
    tap(key(Key::Down));
    // Checked before the pause, so that the focus seen further down can only have come from the
    // arrow pressed on the panel.
    EXPECT_EQ(EventSystem::Get().focused(), nullptr);
    tap(key(Key::Escape));
    tap(key(Key::Down));
    // Fatal, because the next line dereferences the focused element.
    ASSERT_NE(EventSystem::Get().focused(), nullptr);
    EXPECT_EQ(EventSystem::Get().focused()->gameObject()->name, "ResumeButton");
    tap(key(Key::Down));
    EXPECT_EQ(EventSystem::Get().focused()->gameObject()->name, "RestartButton");
    // Moves the focus back from RestartButton to ResumeButton, so that Return resumes this run.
    // Left on RestartButton, Return would act on the restart instead.
    tap(key(Key::Up));
    tap(key(Key::Return));
    EXPECT_FALSE(gc->pause->gameObject()->activeSelf()) << "Return pressed RESUME";
    EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(GameSceneTest, AHeadlessRunRendersNoSound) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Input::SetGamepadConnected(true);
    Input::SetGamepadAxis(GamepadAxis::LeftY, 1);
    // Five seconds at full throttle, so the run has had reason to play sounds before the clips are
    // inspected.
    Tick(300);
    Input::SetGamepadConnected(false);
    const auto clips = content::audio::AllClips();
    // An empty list would let the loop below pass without checking a single clip.
    ASSERT_FALSE(clips.empty());
    for (const auto& clip : clips) EXPECT_FALSE(clip->ready()) << clip->name();
}

TEST_F(GameSceneTest, EveryClipTheContentMakesIsNamedByTheKeysTheClipCacheIsPrunedBy) {
    // every template built and every scene entered, the boss stage's included: each clip
    // made on the way, at once or for first use, must be named, or the cache would drop
    // and render it again at every start
    for (const std::string& path : Resources::Paths())
        if (Resources::IsTemplate(path)) Resources::LoadObject(path);
    // The profile the boss test runs as well. It is chosen before the scenes are entered, so that
    // the clips belonging to that stage are among those made here.
    GameController::gameProfile = game::GameProfiles::Find("1.4");
    for (const std::string& scene : SceneManager::RegisteredNames()) {
        // Two frames in each scene let its objects start, so clips made at start-up are counted
        // along with those made by loading.
        SceneManager::LoadSceneNow(scene);
        Tick(2);
    }
    // Called for its effect: the returned list is dropped, but the clips of the sound table now
    // exist. It has to come before the deferred keys are read, or they could be absent from the
    // comparison.
    content::audio::AllClips();
    const std::vector<std::string> made = engine::synth::DeferredKeys();
    // Guards the loop below, which would pass trivially if few or no keys had been recorded.
    ASSERT_GT(made.size(), 60) << "the sound table's clips at least";
    const std::vector<std::string> keys = content::ClipCacheKeys();
    const std::set<std::string> named(keys.begin(), keys.end());
    // The check runs one way. Each key that was made must be named, while a name with no clip made
    // here is not an error. The key is cut to 160 characters to keep the failure message readable.
    for (const std::string& k : made) EXPECT_TRUE(named.count(k)) << "not named: " << k.substr(0, 160);
}

TEST_F(GameSceneTest, TheHudAndCameraFollowTheDrivenVehicle) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(2);
    GameController* gc = GameController::Instance;
    ASSERT_NE(gc, nullptr);
    // Checked first, with the error text in the message, so a run that failed to start is reported
    // as that rather than as a string of HUD failures.
    ASSERT_TRUE(gc->startError().empty()) << gc->startError();
    ASSERT_TRUE(GameController::playerVehicle);
    EXPECT_FALSE(gc->_ui.message->gameObject()->activeSelf());
    // drive up the road with the stick held forward
    Input::SetGamepadConnected(true);
    Input::SetGamepadAxis(GamepadAxis::LeftY, 1);
    // Four seconds of full throttle, enough for distance, speed, fuel use and newly laid road to
    // show clear changes.
    Tick(240);
    // The stick is centred and the pad disconnected before the checks, because the fixture's own
    // code does not reset the input.
    Input::SetGamepadAxis(GamepadAxis::LeftY, 0);
    Input::SetGamepadConnected(false);
    Rigidbody* body = game::Vehicle::controller->rigidbody();
    EXPECT_GT(body->position().z, 15);
    // The label has to begin with a number, since std::stoi throws on anything else.
    EXPECT_GT(std::stoi(gc->_ui.speed->text), 10) << "km/h shown";
    EXPECT_LT(gc->_ui.fuelBar->value, 1) << "fuel burnt";
    EXPECT_FLOAT_EQ(gc->_ui.healthBar->value, 1);
    // The progress bar shows distance by moving its right anchor, so progress is read from the
    // anchor's x rather than from a value field.
    EXPECT_GT(gc->progressBar->GetComponent<ui::RectTransform>()->anchorMax().x, 0.03f);
    EXPECT_GT(gc->piecesLaid(), 3);
    Transform* cam = Camera::main()->transform();
    EXPECT_LT(cam->position().z, body->position().z) << "behind";
    EXPECT_GT(cam->position().y, body->position().y + 2) << "above";
    // Both vectors have length one, so the dot product is the cosine of the angle between them.
    // Above 0.8 means the camera looks within about 37 degrees of straight down the road.
    EXPECT_GT(Vector3::Dot(cam->forward(), Vector3::forward()), 0.8f) << "looking down the road";
    EXPECT_FLOAT_EQ(Camera::main()->farClipPlane, GameController::visibility);

    // the buttons' press actions reach the controller by name
    auto press = [](const char* path) {
        GameObject* g = GameObject::Find(path);
        ASSERT_NE(g, nullptr) << path;
        ASSERT_TRUE(g->GetComponent<ui::Button>()->Press()) << path;
    };
    press("Canvas/Controls/PauseButton");
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_TRUE(gc->pause->gameObject()->activeSelf());
    // The driving controls are switched off with the pause and must come back on resuming, which
    // is checked again after the second press.
    EXPECT_FALSE(gc->contoller->activeSelf());
    press("Canvas/PausePanel/Card/ResumeButton");
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(gc->contoller->activeSelf());
}

TEST_F(GameSceneTest, ALowFuelBarSoundsItsAlarmUntilAFuelPackOnTheRoadFillsItAgain) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(2);
    GameController* gc = GameController::Instance;
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(gc->startError().empty()) << gc->startError();
    game::Bar* bar = gc->_ui.fuelBar.get();
    ASSERT_TRUE(bar->alert);
    EXPECT_TRUE(bar->alert->loop);
    // The health and ammo bars need an alert threshold above zero as well as a looping clip of
    // their own. Comparing their clips with the fuel bar's keeps the player able to tell the
    // alarms apart.
    for (game::Bar* b : {gc->_ui.healthBar.get(), gc->_ui.ammoBar.get()}) {
        EXPECT_GT(b->alertValue, 0);
        EXPECT_TRUE(b->alert && b->alert->clip && b->alert->loop);
        EXPECT_NE(b->alert->clip, bar->alert->clip) << "each bar has its own alarm";
    }

    // A tenth of the full tank, low enough to set off the alarm. Three frames give the bar time to
    // notice.
    game::Vehicle::fuel = 0.1f * game::Vehicle::baseFuel;
    Tick(3);
    EXPECT_TRUE(bar->isAlerting);
    EXPECT_TRUE(bar->alert->isPlaying());

    // a fuel pack laid in the vehicle's way is pulled in and fills a fifth
    const Vector3 at = GameController::playerVehicle->transform()->position();
    Instantiate(Resources::LoadObject("Packs/Fuel"), at + Vector3{0, 0, 2}, Quaternion::identity());
    Tick(60);
    // The tank was at 0.1 of its base and the pack adds 0.2, giving 0.3. The tolerance of 0.02
    // leaves room for fuel burnt during the second that passes.
    EXPECT_NEAR(game::Vehicle::fuel, 0.3f * game::Vehicle::baseFuel, 0.02f * game::Vehicle::baseFuel);
    // Index 1 is the slot in which fuel packs are counted.
    EXPECT_EQ(gc->packsCollected[1], 1);
    // At about 30 percent the bar is above its alert threshold again, so both the flag and the
    // looping sound must have stopped. A loop does not end by itself.
    EXPECT_FALSE(bar->isAlerting);
    EXPECT_FALSE(bar->alert->isPlaying());
}

/// answers "ApplyDamage" and keeps the total
class DamageTotal : public Behaviour {
public:
    // Sum over all hits, compared later with the gun's own hit count times its damage.
    float total = 0;
    void ApplyDamage(float d) { total += d; }
    // Makes ApplyDamage reachable by its name. The component answers a named message, so a plain
    // C++ method without this entry would not be found.
    DEADLINE_METHODS(DamageTotal, Behaviour, DEADLINE_METHOD(DamageTotal, ApplyDamage))
};

TEST_F(GameSceneTest, HoldingTheMouseButtonOnATargetFiresTheGolfsGunAtIt) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    // Unlike Tick, this opens a new input frame before each tick, because the test holds a mouse
    // button across many frames.
    auto frame = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Input::BeginFrame();
            rt.Frame(1.0f / 60);
        }
    };
    // 40 frames are about 0.67 seconds, a small margin over that half second.
    frame(40); // the aiming finds the gun after half a second
    game::ShootingControl* aim = game::ShootingControl::Instance;
    ASSERT_NE(aim, nullptr);
    ASSERT_TRUE(aim->gun);
    EXPECT_EQ(aim->gun->gameObject()->transform()->parent()->gameObject()->name, "0") << "the level-0 module";

    // a shootable dummy on the road ahead, at the height of a chest
    const Vector3 car = GameController::playerVehicle->transform()->position();
    // The name matters: the blood effect expected below depends on the object being named like a
    // body.
    GameObject* dummy = GameObject::Create("Zombie Dummy");
    // The part layer, the collider and the receiver together make the dummy a valid target. The
    // DamageTotal beside them records what the receiver passes on.
    dummy->layer = game::Character::kPartLayer;
    dummy->transform()->SetPosition(car + Vector3(0, 1.2f, 18));
    dummy->AddComponent<BoxCollider>(Vector3(0.8f, 1.6f, 0.5f));
    dummy->AddComponent<game::HitReceiver>();
    auto* damage = dummy->AddComponent<DamageTotal>();
    frame(1);

    // Projected after the dummy has had its frame and while the vehicle stands still, so the
    // screen point still fits when the pointer is moved there.
    const Vector3 onScreen = Camera::main()->WorldToScreenPoint(dummy->transform()->position());
    Input::SetMousePosition({onScreen.x, onScreen.y});
    frame(1);
    EXPECT_NEAR(aim->SignPosition().x, onScreen.x, 1) << "the sign follows the pointer";
    // Read before the trigger is pulled, as the starting point for the ammo sum below.
    const float ammo = game::Vehicle::ammo;
    Input::SetMouseButton(0, true);
    frame(60);
    Input::SetMouseButton(0, false);
    frame(1);
    EXPECT_TRUE(aim->isDrag == false);
    EXPECT_GE(aim->gun->shotsFired, 5);
    // Each shot costs exactly one unit: after 6 shots the ammo must be 6 lower.
    EXPECT_EQ(game::Vehicle::ammo, ammo - aim->gun->shotsFired);
    // Fewer hits than shots are accepted, so some bullets may miss. The damage check that follows
    // uses the hits actually counted.
    EXPECT_GE(aim->gun->hits, 3);
    // Ties the gun's count to what reached the target: each hit must deliver the gun's damage
    // once, with none lost and none doubled.
    EXPECT_FLOAT_EQ(damage->total, aim->gun->hits * aim->gun->damage);
    EXPECT_TRUE(GameObject::Find("Blood(Clone)")) << "a body's name bleeds";
    const int shots = aim->gun->shotsFired;
    // Half a second with the button up, long enough for a gun that kept firing to raise its count.
    frame(30);
    EXPECT_EQ(aim->gun->shotsFired, shots) << "the button is up";

    // the aiming area lies under the other controls: a press on them never reaches it
    // (the Golf's skill is passive: its button is hidden)
    for (const char* path : {"Canvas/Controls/MoveJoystick", "Canvas/Controls/PauseButton"}) {
        GameObject* control = GameObject::Find(path);
        ASSERT_NE(control, nullptr) << path;
        const Rect r = control->GetComponent<RectTransform>()->screenRect();
        // The ray goes through the centre of the control. The first result is the topmost one, and
        // that is the element that would receive the press.
        auto under = EventSystem::Get().RaycastAll({r.x + r.width / 2, r.y + r.height / 2});
        ASSERT_FALSE(under.empty()) << path;
        EXPECT_NE(under.front().gameObject, aim->gameObject()) << path;
    }
}

TEST_F(GameSceneTest, AZombieAheadIsShotDeadThroughItsBonesAndLiesOnTheDeadBodyLayer) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    auto frame = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Input::BeginFrame();
            rt.Frame(1.0f / 60);
        }
    };
    frame(40);
    game::ShootingControl* aim = game::ShootingControl::Instance;
    ASSERT_TRUE(aim && aim->gun);
    const Vector3 car = GameController::playerVehicle->transform()->position();
    // Placed 25 units down the road and turned 180 degrees about the vertical axis, so it faces
    // the vehicle.
    GameObject* zombie = Instantiate(Resources::LoadObject("Enemies/Zombie"), car + Vector3(0, -0.4f, 25),
                                     Quaternion::Euler({0, 180, 0}));
    ASSERT_NE(zombie, nullptr);
    auto* body = zombie->GetComponent<game::Character>();
    ASSERT_NE(body, nullptr);
    frame(2);
    // Taken before the first shot, so that the check below measures this one kill and not the
    // total.
    const int kills = GameController::killCount;
    Input::SetMouseButton(0, true);
    bool dead = false;
    // At most five seconds of fire. The loop ends on the frame the zombie dies, so the pointer is
    // not aimed at a body that is already down.
    for (int i = 0; i < 300 && !dead; ++i) {
        // the sign kept on the zombie's lock-on point, as a player's pointer would follow it
        Transform* point = zombie->transform()->Find("Hips/Chest/LockOn");
        ASSERT_NE(point, nullptr);
        // Projected anew on every pass, because both the zombie and the camera may have moved
        // since the last frame.
        const Vector3 s = Camera::main()->WorldToScreenPoint(point->position());
        Input::SetMousePosition({s.x, s.y});
        frame(1);
        dead = body->isDead;
    }
    Input::SetMouseButton(0, false);
    frame(1);
    // The counts in the message tell a gun that did not fire from one that fired and missed.
    ASSERT_TRUE(dead) << "shots fired " << aim->gun->shotsFired << ", hits " << aim->gun->hits;
    EXPECT_GT(aim->gun->hits, 0);
    EXPECT_EQ(GameController::killCount, kills + 1);
    // Each listed part is checked, because the colliders sit on the bones: one left on the living
    // layer could still be taken for a target.
    for (const auto& part : body->bodyPartList) EXPECT_EQ(part->gameObject()->layer, game::Character::kDeadLayer);
    EXPECT_TRUE(GameObject::Find("Blood(Clone)")) << "its bones bleed";
    frame(5);
    EXPECT_EQ(aim->lockedReceiver.get(), nullptr) << "the dead body lets go of the lock";
}

TEST_F(GameSceneTest, TheAimingSettingsStartFromTheirStoredValuesOrTheDefaults) {
    struct Case {
        bool stored;
        float sensitivity, accuracy;
        bool lockon;
    };
    // The first row holds the defaults expected with nothing stored. In the second row all three
    // values differ from those defaults, so a setting that ignored its stored value would be
    // caught.
    for (const Case c : {Case{false, 1, 0.5f, true}, Case{true, 2.5f, 0.8f, false}}) {
        SCOPED_TRACE(c.stored);
        // Starts each case without stored keys, so the defaults row really tests missing keys.
        PlayerPrefs::DeleteAll();
        if (c.stored) {
            PlayerPrefs::SetFloat(game::ShootingControl::kSensitivityKey, c.sensitivity);
            PlayerPrefs::SetFloat(game::ShootingControl::kAccuracyKey, c.accuracy);
            // The lock-on switch is stored as a float, and 0 means off.
            PlayerPrefs::SetFloat(game::ShootingControl::kAutoLockonKey, 0);
        }
        GameController::gameProfile = game::GameProfiles::Find("1.1");
        // Loaded after the preferences are written, because the aiming takes its starting values
        // from them.
        SceneManager::LoadSceneNow("Game");
        Tick(2);
        game::ShootingControl* aim = game::ShootingControl::Instance;
        ASSERT_NE(aim, nullptr);
        EXPECT_FLOAT_EQ(aim->Sensitivity(), c.sensitivity);
        EXPECT_FLOAT_EQ(aim->Accuracy(), c.accuracy);
        EXPECT_EQ(aim->AutoLockonOn(), c.lockon);
        auto* group = aim->aimingAccuracy->GetComponentInParent<CanvasGroup>();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->alpha(), 0) << "unseen until a settings panel shows them";
        EXPECT_FALSE(group->blocksRaycasts);
    }
    // Removes what the second case stored, so it does not reach later tests.
    PlayerPrefs::DeleteAll();
}

TEST_F(GameSceneTest, ARunThatCannotStartSaysSoOnScreen) {
    // The vehicle name is turned into a resource path, which the message must quote as
    // "Vehicles/Bicycle". It is changed before the load, and the fixture restores the player
    // afterwards.
    game::Data::Player().vehicle = "Bicycle";
    SceneManager::LoadSceneNow("Game");
    Tick(2);
    GameController* gc = GameController::Instance;
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(gc->_ui.message);
    EXPECT_TRUE(gc->_ui.message->gameObject()->activeSelf());
    EXPECT_NE(gc->_ui.message->text.find("Vehicles/Bicycle"), std::string::npos) << gc->_ui.message->text;
    EXPECT_FALSE(GameController::playerVehicle);

    // nothing else that shows covers the message
    Tick(1);
    const Rect box = gc->_ui.message->GetComponent<RectTransform>()->canvasRect();
    const Rect ink = InkOf(*gc->_ui.message, box);
    // Shifts the ink from the message's own corner to canvas coordinates, the space the other
    // rectangles use. With the box at x 100 and the ink at x 20, the visible text begins at x 120.
    // Using the ink instead of the whole box allows neighbours over its empty margin.
    const Rect shown{box.x + ink.x, box.y + ink.y, ink.width, ink.height};
    for (Graphic* g : GameObject::Find("Canvas")->GetComponentsInChildren<Graphic>()) {
        if (g->gameObject() == gc->_ui.message->gameObject() || !g->gameObject()->activeInHierarchy()) continue;
        // What the player sees is the graphic's own alpha multiplied by that of each canvas group
        // above it. A white image under a group with alpha 0 ends at 0 and is skipped, although
        // its object is active.
        float alpha = g->color.a;
        for (Transform* t = g->transform(); t; t = t->parent())
            if (auto* group = t->GetComponent<CanvasGroup>()) alpha *= group->alpha();
        if (alpha <= 0.01f) continue;
        // An empty text has a rectangle but shows nothing, so it cannot cover the message.
        if (auto* t = dynamic_cast<Text*>(g); t && t->plainText().empty()) continue;
        const Rect r = g->GetComponent<RectTransform>()->canvasRect();
        EXPECT_FALSE(Overlap(r, shown)) << g->gameObject()->name << " " << Describe(r) << " covers the message "
                                        << Describe(shown);
    }
}

// The end panels as a player reads them on a 1280 x 720 canvas: the finish card's parts and
// badge cards apart, inside the card and clear of the HUD, every text fitting, in both languages.
TEST_F(GameSceneTest, TheEndPanelsPartsStayApartAndTheirTextsFitInEnglishAndGerman) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(2);
    GameController* gc = GameController::Instance;
    ASSERT_NE(gc, nullptr);
    // the texts as wide as a late stage makes them
    for (Text* t : {gc->_ui.rewardKillBonus.get(), gc->_ui.rewardLootBonus.get(), gc->_ui.rewardTimeBonus.get()})
        t->text = RunRewards::BonusLine(0.2f, 9999);
    gc->_ui.rewardVipBonus->text = RunRewards::VipLine(9999);
    gc->_ui.rewardTotal->text = RunRewards::TotalLine(9999, 99999);
    gc->_ui.gameOverRewardTotal->text = RunRewards::GameOverLine(99999);
    for (GameObject* badge : {gc->_ui.rewardBadgeKill.get(), gc->_ui.rewardBadgeLoot.get(), gc->_ui.rewardBadgeTime.get()})
        badge->transform()->Find("Requirement/Percent")->GetComponent<LocalizationToken>()->SetValue(
            RunRewards::Requirement(0.65f));
    // Both panels are switched on directly, without ending the run, and get one frame before their
    // rectangles are read.
    gc->finish->gameObject()->SetActive(true);
    gc->gameOver->gameObject()->SetActive(true);
    Tick(1);

    const std::string card = "FinishPanel/Card/";
    // Drops the trailing slash, turning the prefix "FinishPanel/Card/" into the path of the card
    // itself.
    const Rect cardRect = RectOf(card.substr(0, card.size() - 1));
    EXPECT_TRUE(Inside(cardRect, {0, 0, 1280, 720})) << Describe(cardRect);
    for (const char* bar : {"Hud/HealthBar", "Hud/FuelBar", "Hud/AmmoBar", "Hud/Speed"})
        EXPECT_FALSE(Overlap(cardRect, RectOf(bar))) << bar;

    // the rows: title, total, the badge cards, the buttons of each ending
    std::vector<std::string> row = {"Title", "RewardTotal", "BadgeKill", "BadgeLoot", "BadgeTime", "BadgeVip"};
    // Each ending shows its own buttons, so a button is compared only with those of its own set.
    // Buttons of different endings may share a place on the card.
    const std::vector<std::vector<std::string>> buttonSets = {
        {"ExitButton", "ReplayButton", "NextButton"}, {"StoryEndButton"}, {"ExitButton", "ChallengeNextButton"}};
    for (const auto& buttons : buttonSets) {
        std::vector<std::string> parts = row;
        parts.insert(parts.end(), buttons.begin(), buttons.end());
        for (size_t i = 0; i < parts.size(); ++i) {
            const Rect a = RectOf(card + parts[i]);
            EXPECT_TRUE(Inside(a, cardRect)) << parts[i] << " " << Describe(a);
            // Starting at i + 1 compares each pair once and no part with itself. The first set has
            // 6 + 3 = 9 parts, which makes 36 pairs.
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(Overlap(a, RectOf(card + parts[j]))) << parts[i] << " and " << parts[j];
        }
    }
    // each badge card: its name, its bonus line and its sentence, apart, on the frame that stays
    const std::vector<std::pair<std::string, std::string>> badges = {
        {"BadgeKill", "KillBonus"}, {"BadgeLoot", "LootBonus"}, {"BadgeTime", "TimeBonus"}, {"BadgeVip", "VipBonus"}};
    for (const auto& [badge, bonus] : badges) {
        const Rect b = RectOf(card + badge);
        // The frame is a separate object beside the badge card, so it stays put when the badge
        // changes. The two must coincide exactly, with no slack.
        EXPECT_EQ(b, RectOf(card + badge + "Frame")) << badge;
        std::vector<std::string> parts = {"Badge", bonus};
        // The VIP card is checked without a requirement sentence.
        if (badge != "BadgeVip") parts.push_back("Requirement");
        for (size_t i = 0; i < parts.size(); ++i) {
            const Rect a = RectOf(card + badge + "/" + parts[i]);
            EXPECT_TRUE(Inside(a, b)) << badge << "/" << parts[i] << " " << Describe(a);
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(Overlap(a, RectOf(card + badge + "/" + parts[j]))) << badge << ": " << parts[i] << " and "
                                                                               << parts[j];
        }
    }

    // the game-over card: title, the reason, the reward and its buttons, apart
    const std::vector<std::string> over = {"Title", "Reason", "Reward", "ReplayButton", "ExitButton", "WatchButton"};
    const Rect overCard = RectOf("GameOverPanel/Card");
    for (size_t i = 0; i < over.size(); ++i) {
        const Rect a = RectOf("GameOverPanel/Card/" + over[i]);
        EXPECT_TRUE(Inside(a, overCard)) << over[i] << " " << Describe(a);
        for (size_t j = i + 1; j < over.size(); ++j)
            EXPECT_FALSE(Overlap(a, RectOf("GameOverPanel/Card/" + over[j]))) << over[i] << " and " << over[j];
    }
    // Set before the language loop, so the text is measured with its longest reason in both
    // languages.
    gc->_ui.gameOverReason->GetComponent<LocalizedText>()->SetKey("GameOver/Reason/DeadLine"); // the longest

    for (const char* language : {"en", "de"}) {
        ASSERT_TRUE(Localization::Get().SetLanguage(language));
        // One frame for the texts to take on the new language before they are measured.
        Tick(1);
        ExpectTextsFit("FinishPanel", language);
        ExpectTextsFit("GameOverPanel", language);
    }
}

} // namespace

namespace {

// A reloaded scene starts late on the game clock; the vehicle's first touch-down must not
// count as a crash there either.
TEST_F(GameSceneTest, EveryRunStartsAtFullHealthWhateverTheClockSays) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    // waits for the run that follows `before`, then for the vehicle to settle on the road
    auto settled = [&](const char* when, GameController* before) {
        // The old controller can still be the instance for some frames after a restart is
        // requested, so waiting for any non-null instance would return too early. Comparing with
        // `before` waits for the replacement. A null `before` accepts the first run.
        ASSERT_TRUE(TickUntil([&] { return GameController::Instance && GameController::Instance != before; }, 300))
            << when;
        // 1.5 seconds for the vehicle to drop and settle, the stretch in which a false crash would
        // cost health.
        Tick(90);
        // Needed beside the next check: if both values were 0, the equality would hold for a
        // vehicle with no health at all.
        EXPECT_GT(game::Vehicle::baseHealth, 0) << when;
        EXPECT_EQ(game::Vehicle::health, game::Vehicle::baseHealth) << when << ": no damage from being placed";
    };
    settled("a fresh start", nullptr);
    auto press = [](const char* path) {
        GameObject* g = GameObject::Find(path);
        ASSERT_NE(g, nullptr) << path;
        ASSERT_TRUE(g->GetComponent<ui::Button>()->Press()) << path;
    };
    // Lets the clock run on for two more seconds, so the restarted run begins clearly later than
    // the first one did.
    Tick(120);
    press("Canvas/Controls/PauseButton");
    // Remembered before the restart button is pressed, because `settled` needs the outgoing
    // controller to recognise its successor. The retry further down does the same.
    GameController* first = GameController::Instance;
    press("Canvas/PausePanel/Card/RestartButton");
    settled("a restart from the pause panel", first);

    game::Vehicle::health = 20; // the health bar alerts...
    Tick(30);
    game::Bar* health = GameController::Instance->_ui.healthBar.get();
    ASSERT_TRUE(health && health->isAlerting);
    // Below zero on purpose: the bar must stop at an empty fill and not show the negative
    // remainder.
    game::Vehicle::health = -3; // ...until the wreck ends the run
    Tick(60);
    ASSERT_TRUE(GameController::isGameover);
    EXPECT_FLOAT_EQ(health->fillImage->fillAmount(), 0) << "an empty bar, no red sliver";
    EXPECT_FALSE(health->isAlerting);
    // The alert pulses the bar's scale. The alert has to be ended with the scale set back to 1,
    // not just interrupted in mid-pulse.
    EXPECT_FLOAT_EQ(health->transform()->localScale().y, 1) << "not frozen enlarged over the fuel bar";
    GameController* second = GameController::Instance;
    press("Canvas/GameOverPanel/Card/ReplayButton");
    settled("a retry after a game over", second);
}

} // namespace

namespace {

TEST_F(GameSceneTest, TheChaseCameraPassesUnderTheStartGatesBanner) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(2);
    std::vector<Transform*> banners;
    for (Transform* t : FindObjectsOfType<Transform>())
        if (t->gameObject()->name == "Banner") banners.push_back(t);
    // Without a banner the camera check would have nothing to compare and would pass.
    ASSERT_FALSE(banners.empty());
    Input::SetGamepadConnected(true);
    Input::SetGamepadAxis(GamepadAxis::LeftY, 1);
    const float nearMargin = 0.5f; // the near plane and a little more
    for (int frame = 0; frame < 300; ++frame) {
        Tick(1);
        const Vector3 cam = Camera::main()->transform()->position();
        for (Transform* b : banners) {
            // Treats the banner as an unrotated box whose size is its world scale, grown by the
            // margin on every side. A banner 1 unit high has a half height of 0.5 + 0.5 = 1, so
            // the camera must be at least 1 unit above or below its centre while the other two
            // axes overlap.
            const Vector3 c = b->position(), half = b->lossyScale() * 0.5f + Vector3::one() * nearMargin;
            const bool inside = std::abs(cam.x - c.x) < half.x && std::abs(cam.y - c.y) < half.y &&
                                std::abs(cam.z - c.z) < half.z;
            ASSERT_FALSE(inside) << "frame " << frame << ": the camera at y " << cam.y << " is in the banner at y "
                                 << c.y;
        }
    }
    Input::SetGamepadAxis(GamepadAxis::LeftY, 0);
    Input::SetGamepadConnected(false);
    // Shows that the gate was really passed. A vehicle that stayed at the start would keep the
    // camera out of the banner as well.
    EXPECT_GT(Camera::main()->transform()->position().z, 10) << "the camera went past the gate";
}

} // namespace

namespace {

TEST_F(GameSceneTest, AVehicleAtRestReadsZeroKilometresPerHour) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(180); // dropped onto the road and settled, nobody driving
    EXPECT_EQ(GameController::Instance->_ui.speed->text, "0");
    struct Case {
        float kmh;
        const char* shown;
    };
    // The read-out rounds to the nearest whole number and stops at zero: 0.49 gives 0, 0.5 already
    // gives 1, 12.4 gives 12, and rolling backwards at -3 gives 0.
    for (Case c : {Case{0.49f, "0"}, {0.5f, "1"}, {0.7f, "1"}, {12.4f, "12"}, {-3.0f, "0"}})
        EXPECT_EQ(GameController::SpeedText(c.kmh), c.shown) << c.kmh;
}

} // namespace

namespace {

TEST_F(GameSceneTest, TheSpeedReadOutFollowsTheVehicleAfterTheEndAndAWreckReadsZero) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(90);
    GameController* gc = GameController::Instance;
    ASSERT_TRUE(gc && gc->_ui.speed);
    // With the vehicle at rest, an empty tank is enough to end the run within the half second that
    // follows.
    game::Vehicle::fuel = 0; // standing, out of fuel: the run ends
    Tick(30);
    ASSERT_TRUE(GameController::isGameover);
    Rigidbody* body = game::Vehicle::controller->rigidbody();
    // 10 units per second are 36 km/h. The check asks for more than 20, which leaves room for the
    // car to slow down in the three frames.
    body->SetVelocity({0, 0, 10});
    Tick(3); // one physics step at least
    EXPECT_GT(std::stoi(gc->_ui.speed->text), 20) << "the car still rolls and the read-out says so";
    game::Vehicle::health = 0;
    // The speed is given again so that the car is certainly moving. The zero must then come from
    // the lost health and not from a car that has rolled to a stop.
    body->SetVelocity({0, 0, 10});
    Tick(3);
    EXPECT_EQ(gc->_ui.speed->text, "0") << "a wreck";
}

TEST_F(GameSceneTest, AnyDrivingInputRemovesTheFirstPlayArrow) {
    struct Case {
        const char* what;
        std::function<void(bool)> drive;
    };
    const Case cases[] = {
        {"W", [](bool on) { Input::SetKey(Key::W, on); }},
        {"the up arrow", [](bool on) { Input::SetKey(Key::Up, on); }},
        {"the left stick", [](bool on) {
             // Connecting and tilting go together, and switching off centres the axis as well, so
             // no tilt is carried past this case.
             Input::SetGamepadConnected(on);
             Input::SetGamepadAxis(GamepadAxis::LeftY, on ? 1.0f : 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case and before the load, so the arrow's state does not depend on
        // the case before.
        PlayerPrefs::SetInt("FirstPlayArrow", 0); // a first run
        GameController::gameProfile = game::GameProfiles::Find("1.1");
        SceneManager::LoadSceneNow("Game");
        Tick(30);
        GameController* gc = GameController::Instance;
        ASSERT_TRUE(gc && gc->_ui.firstPlayArrow);
        ASSERT_TRUE(gc->_ui.firstPlayArrow->gameObject()->activeSelf()) << "shown until the player drives";
        c.drive(true);
        Tick(3);
        // Released before the check, so the arrow has to stay hidden without input and the next
        // case starts with nothing held.
        c.drive(false);
        EXPECT_FALSE(gc->_ui.firstPlayArrow->gameObject()->activeSelf());
    }
}

} // namespace

namespace {

TEST_F(GameSceneTest, TheGameOverPanelSaysWhyTheRunEnded) {
    struct Case {
        const char* end;
        bool deadLine;
        const char* key;
    };
    // The dead-line flag matters for "health", where it turns the wrecked reason into the
    // dead-line one. Falling and leaving the band share a single off-road text.
    for (Case c : {Case{"fuel", false, "GameOver/Reason/Fuel"}, {"health", false, "GameOver/Reason/Wrecked"},
                   {"health", true, "GameOver/Reason/DeadLine"}, {"fell", false, "GameOver/Reason/OffRoad"},
                   {"band", false, "GameOver/Reason/OffRoad"}})
        EXPECT_EQ(GameController::GameOverReasonKey(c.end, c.deadLine), c.key) << c.end;

    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(90);
    GameController* gc = GameController::Instance;
    ASSERT_TRUE(gc && gc->_ui.gameOverReason);
    game::Vehicle::fuel = 0; // standing, out of fuel
    Tick(30);
    ASSERT_TRUE(GameController::isGameover);
    EXPECT_EQ(gc->gameOverReason(), "fuel");
    for (auto [language, text] : {std::pair{"en", "Out of fuel"}, {"de", "Kein Sprit mehr"}}) {
        // No frame passes between the switch and the check, so the label has to change its text at
        // once when the language does.
        ASSERT_TRUE(Localization::Get().SetLanguage(language));
        EXPECT_EQ(gc->_ui.gameOverReason->text, text) << language;
    }
}

} // namespace

namespace {

TEST_F(GameSceneTest, TheEngineSoundFollowsThrottleAndSpeedAndCostsNothingHeadless) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(60);
    ASSERT_TRUE(GameController::playerVehicle);
    game::Vehicle& car = *GameController::playerVehicle;
    AudioSource* engineSound = car.audioEngine.get();
    ASSERT_NE(engineSound, nullptr);
    ASSERT_TRUE(engineSound->clip);
    EXPECT_TRUE(engineSound->isPlaying()) << "the engine runs from the start";
    // Measured after a second at rest. These idle values are the baseline for the comparisons
    // below.
    const float idlePitch = engineSound->pitch, idleVolume = engineSound->volume;
    EXPECT_NEAR(idlePitch, car.engineIdlePitch, 0.05f);

    Input::SetGamepadConnected(true);
    Input::SetGamepadAxis(GamepadAxis::LeftY, 1);
    // After half a second the throttle already shows in the volume. The pitch is kept here so that
    // the next 2.5 seconds show the rise that comes from speed.
    Tick(30);
    const float pulling = engineSound->pitch;
    EXPECT_GT(engineSound->volume, idleVolume + 0.3f) << "full throttle is louder";
    Tick(150);
    EXPECT_GT(engineSound->pitch, pulling + 0.2f) << "and rises with the speed";
    Input::SetGamepadAxis(GamepadAxis::LeftY, 0);
    Input::SetGamepadConnected(false);
    Tick(5);
    EXPECT_NEAR(engineSound->volume, idleVolume, 0.01f) << "off the throttle";

    // The source counts as playing and its pitch and volume follow the car, yet the clip's samples
    // were not rendered.
    EXPECT_FALSE(engineSound->clip->ready()) << "a headless run makes none of its samples";

    struct Case {
        float throttle, share, pitch, volume;
    };
    // The rows agree with pitch = 0.6 + share + 0.3 x |throttle| and volume = 0.25 + 0.45 x
    // |throttle|. Reversing at -1 is as loud as full throttle. In the last row a share of 3 counts
    // as 1.2: 0.6 + 1.2 + 0.15 = 1.95.
    for (Case c : {Case{0, 0, 0.6f, 0.25f}, {1, 1, 1.9f, 0.7f}, {-1, 0.2f, 1.1f, 0.7f}, {0.5f, 3, 1.95f, 0.475f}}) {
        const auto sound = car.EngineSoundFor(c.throttle, c.share);
        EXPECT_NEAR(sound.pitch, c.pitch, 1e-4f) << c.throttle << " " << c.share;
        EXPECT_NEAR(sound.volume, c.volume, 1e-4f) << c.throttle << " " << c.share;
    }
}

} // namespace


namespace {

/// the screen box the boss's parts cover, as the main camera sees them (empty behind it)
Rect OnScreen(const game::BossHelicopter* boss) {
    const Camera* cam = Camera::main();
    // Starts inverted, so the first visible corner sets both ends. If no corner lies in front of
    // the camera, the low end stays above the high end, which is how the last line recognises the
    // empty case.
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (Renderer* r : boss->gameObject()->GetComponentsInChildren<Renderer>()) {
        // All eight corners of the part's bounding box are projected, because which of them ends
        // up outermost on the screen depends on the view.
        const MeshBounds b = r->bounds();
        for (float x : {b.min.x, b.max.x})
            for (float y : {b.min.y, b.max.y})
                for (float z : {b.min.z, b.max.z}) {
                    const Vector3 s = cam->WorldToScreenPoint({x, y, z});
                    // A point behind the camera has no meaningful place on the screen, and its
                    // projection would stretch the box.
                    if (s.z <= 0) continue;
                    lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
                    hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
                }
    }
    return lo.x > hi.x ? Rect{} : Rect::MinMax(lo, hi);
}

TEST_F(GameSceneTest, TheBossHoversClearOfTheHudBarsThroughItsGunPass) {
    struct Size {
        const char* what;
        float w, h;
    };
    const Size screens[] = {{"16:9", 1280, 720}, {"16:10", 1280, 800}, {"4:3", 1024, 768}};
    // the screen and the stick as the other tests expect them, however this one ends
    struct Restore {
        // A fatal assertion returns from the test at once. The destructor still runs then, so the
        // screen size and the stick are restored on every way out.
        ~Restore() {
            Input::SetScreenSize({1280, 720});
            Input::SetGamepadAxis(GamepadAxis::LeftY, 0);
            Input::SetGamepadConnected(false);
        }
    } restore;
    for (const Size& screen : screens) {
        // from either side, at the ends of the side distance and height a pass may take
        for (Vector3 offset : {Vector3{-20, 1, 0}, Vector3{-15, 1, 0}, Vector3{-15, 0, 0}, Vector3{20, 1, 0}}) {
            SCOPED_TRACE(std::string(screen.what) + " from x " + std::to_string(offset.x) + " y " + std::to_string(offset.y));
            Input::SetScreenSize({screen.w, screen.h});
            // The fixture resets the statics once per test, but this loop starts twelve runs,
            // three screens by four offsets, and each needs a fresh state.
            GameController::ResetStatics();
            GameController::gameProfile = game::GameProfiles::Find("1.4");
            SceneManager::LoadSceneNow("Game");
            Tick(2);
            GameController* gc = GameController::Instance;
            ASSERT_NE(gc, nullptr);
            ASSERT_TRUE(gc->startError().empty()) << gc->startError();
            // driving, as the boss meets the vehicle
            Input::SetGamepadConnected(true);
            Input::SetGamepadAxis(GamepadAxis::LeftY, 1);
            Tick(120);
            GameObject* templ = Resources::LoadObject("Enemies/Boss");
            ASSERT_NE(templ, nullptr);
            Ref<game::BossHelicopter> boss =
                Instantiate(templ->GetComponent<game::BossHelicopter>(), Vector3{0, 100, 0}, Quaternion::identity());
            // The boss chooses its first pass during this frame. The offset can be replaced only
            // afterwards, or the choice would overwrite it.
            Tick(1);
            // the first pass is a gun pass: in from behind, then hovering beside the road
            ASSERT_GT(std::abs(boss->offset.x), 10) << "a gun pass";
            boss->offset = offset;
            ASSERT_TRUE(TickUntil([&] { return boss->animator->GetCurrentAnimatorStateInfo(0).IsName("BossHelicopterGunRun"); }, 300));
            // it hovers on instead of leaving: a whole round of its hovering
            boss->CancelInvoke();
            std::vector<Rect> bars;
            for (game::Bar* b : {gc->_ui.healthBar.get(), gc->_ui.fuelBar.get(), gc->_ui.ammoBar.get()})
                bars.push_back(b->GetComponent<RectTransform>()->screenRect());
            // Four seconds, checked frame by frame, because the boss sways while it hovers.
            // Staying clear of the bars would be easy for a boss off to the side, so its centre
            // must also lie on the screen.
            for (int frame = 0; frame < 240; ++frame) {
                Tick(1);
                const Rect r = OnScreen(boss.get());
                for (const Rect& bar : bars)
                    ASSERT_FALSE(Overlap(r, bar)) << "frame " << frame << ": the boss at " << Describe(r)
                                                  << " covers the bar at " << Describe(bar);
                // and the player sees it, to shoot back
                ASSERT_TRUE(Rect(0, 0, screen.w, screen.h).Contains(r.center())) << "frame " << frame << ": " << Describe(r);
            }
        }
    }
}

} // namespace

namespace {

// A finish with one badge earned, as the player sees the card: the earned badge pops to full
// opacity, the missed ones stay readable but dimmed, with their requirement and a "not
// earned" mark for the amount; and the exit hint of a player who never upgraded runs under
// the badges' and the other buttons' texts.
TEST_F(GameSceneTest, TheFinishCardDimsTheBadgesMissedAndItsExitHintPassesUnderTheTexts) {
    // Set before the load: a player with no upgrades is the one who gets the exit hint examined at
    // the end.
    game::Data::Player().upgradeCount = 0;
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(2);
    GameController* gc = GameController::Instance;
    ASSERT_NE(gc, nullptr);
    // All ten zombies killed earns the kill badge, and none of three loot items misses the loot
    // badge. The nearly full dead-line bar below makes the time badge fail. Finish decides from
    // these values, so they must be set first.
    GameController::killCount = 10;
    GameController::zombieTotal = 10;
    GameController::lootCount = 0;
    GameController::lootTotal = 3;
    gc->_ui.deadBar->SetFillAmount(0.95f);
    gc->Finish();
    // Confirms the setup, exactly one badge earned, before the look of the card is judged by it.
    ASSERT_EQ(gc->badgesEarned, std::vector<std::string>{"kill"});
    // Three seconds for the badges' animation to finish, so the alphas read below are final ones.
    Tick(60 * 3);

    const std::string card = "FinishPanel/Card/";
    auto alpha = [&](const std::string& badge) { return UnderCanvas(card + badge)->GetComponent<CanvasGroup>()->alpha(); };
    auto shown = [&](const std::string& path) { return UnderCanvas(card + path)->activeInHierarchy(); };
    EXPECT_EQ(alpha("BadgeKill"), 1);
    EXPECT_TRUE(shown("BadgeKill/KillBonus"));
    EXPECT_FALSE(shown("BadgeKill/NotEarned"));
    // The VIP card stays at full opacity although it is not in the list of earned badges.
    EXPECT_EQ(alpha("BadgeVip"), 1);
    const std::string requirement = RunRewards::Requirement(GameController::gameProfile->bonusRequirement);
    for (const char* badge : {"BadgeLoot", "BadgeTime"}) {
        SCOPED_TRACE(badge);
        EXPECT_GT(alpha(badge), 0.2f) << "readable";
        EXPECT_LT(alpha(badge), 0.6f) << "not to be taken for earned";
        EXPECT_TRUE(shown(std::string(badge) + "/NotEarned"));
        // `badge` is a C string, so one side is wrapped in std::string to compare the characters
        // and not the pointers.
        EXPECT_FALSE(shown(std::string(badge) + (badge == std::string("BadgeLoot") ? "/LootBonus" : "/TimeBonus")));
        const std::string sentence = UnderCanvas(card + badge + "/Requirement")->GetComponent<Text>()->plainText();
        EXPECT_NE(sentence.find(requirement), std::string::npos) << sentence;
    }
    for (const auto& [language, words] : {std::pair{"en", "NOT EARNED"}, std::pair{"de", "NICHT ERREICHT"}}) {
        ASSERT_TRUE(Localization::Get().SetLanguage(language));
        Tick(1);
        EXPECT_EQ(UnderCanvas(card + "BadgeLoot/NotEarned")->GetComponent<Text>()->plainText(), words);
        ExpectTextsFit("FinishPanel", language);
    }
    // Back to English after the German pass, because the language belongs to a shared object and
    // not to this scene.
    ASSERT_TRUE(Localization::Get().SetLanguage("en"));

    // the hint is on, grown past its button; everything drawn after it keeps its text on top
    Image* hint = gc->_ui.exitHighLight.get();
    ASSERT_TRUE(hint->gameObject()->activeInHierarchy());
    // The hint has grown beyond its button, so it can reach the neighbouring texts. That makes the
    // drawing order below matter.
    EXPECT_GT(hint->transform()->localScale().x, 1);
    std::vector<UIDrawItem> items;
    // The list is in drawing order: an item further back is painted later and lies on top.
    Canvas::CollectAllDrawLists(items);
    const auto at = std::find_if(items.begin(), items.end(), [&](const UIDrawItem& i) { return i.source == hint; });
    ASSERT_NE(at, items.end()) << "the hint is drawn";
    for (const char* over : {"BadgeKill", "BadgeLoot", "BadgeTime", "BadgeVip", "ReplayButton", "NextButton"})
        for (Text* t : UnderCanvas(card + over)->GetComponentsInChildren<Text>()) {
            const auto text = std::find_if(items.begin(), items.end(), [&](const UIDrawItem& i) { return i.source == t; });
            // A text that draws nothing has no entry in the list, and there is nothing for the
            // hint to hide.
            if (text != items.end()) {
                // The difference of the two positions is positive when the text is drawn after the
                // hint. At 12 and 30, for example, it is 18.
                EXPECT_GT(text - at, 0) << over << "/" << t->gameObject()->name;
            }
        }
}

} // namespace

namespace {

// The wreck may still be hit once the run is over; no damage number floats over the panel.
TEST_F(GameSceneTest, AWreckHitAfterTheGameOverPutsNoDamageNumbersOverThePanel) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(2);
    GameController* gc = GameController::Instance;
    ASSERT_NE(gc, nullptr);
    auto numbers = [] {
        GameObject* layer = GameObject::Find("FloatingNumbers");
        // The layer may not exist before the first number is shown, which counts as zero.
        return layer ? layer->GetComponentsInChildren<FloatingNumber>().size() : size_t{0};
    };
    // One small and one big hit, so both kinds of number are covered, during the run and again
    // after it.
    game::Vehicle::ApplyDamage(5.0f);
    game::Vehicle::ApplyDamage(40.0f);
    const size_t during = numbers();
    EXPECT_EQ(during, 2u) << "hits in the run show their numbers, small and big";
    gc->GameOver();
    game::Vehicle::ApplyDamage(5.0f);
    game::Vehicle::ApplyDamage(40.0f);
    // No frame passes between the hits and the counts, so no number can have expired in the
    // meantime. An equal count therefore means that the two late hits added none.
    EXPECT_EQ(numbers(), during);
}

} // namespace

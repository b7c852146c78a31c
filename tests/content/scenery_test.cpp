// The scenery of the road and the HUD as a player meets them: a seed dresses the road
// the same way every time, a house between the camera and the car turns see-through,
// and the controls stay where the player put them, across a restart.

#include "content/Content.h"

#include "tests/game/data/TempDataDir.h"

#include "game/front/FadeObject.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

using namespace engine;
using game::GameController;

/// every shown part of `piece` with its place, turn and size, rounded to centimetres
std::string Look(GameObject* piece) {
    std::ostringstream out;
    // Lengths become whole hundredths, so 1.234 is written as 123 and float noise well under a
    // centimetre seldom changes the text. The turn goes through the same rounding, in hundredths
    // of a degree.
    auto r = [](float v) { return std::lround(v * 100); };
    // The parts are written in the order the search returns them, so two looks are equal when the
    // same parts come in the same order.
    for (Transform* t : piece->GetComponentsInChildren<Transform>()) {
        const Vector3 p = t->position(), e = t->eulerAngles(), s = t->localScale();
        out << t->gameObject()->name << ' ' << r(p.x) << ',' << r(p.y) << ',' << r(p.z) << ' ' << r(e.y) << ' '
            << r(s.x) << ',' << r(s.y) << ',' << r(s.z);
        // The material's name is part of the look, so a piece that differs in nothing but colour
        // still counts as dressed differently. A part without a renderer simply has no name here.
        if (auto* m = t->gameObject()->GetComponent<MeshRenderer>()) out << ' ' << m->sharedMaterial()->name;
        out << '\n';
    }
    return out.str();
}

// Builds one road piece in a runtime of its own and describes it. The seed has to be set before
// Instantiate, because random draws made while the piece is created or in its first frame must
// come from it. The result is plain text, so it can be compared after the runtime and the piece
// are gone.
std::string Dressed(const char* path, uint64_t seed) {
    Runtime rt;
    content::RegisterAll();
    Random::InitState(seed);
    GameObject* piece = Instantiate(Resources::LoadObject(path), Vector3{0, 0, 0}, Quaternion::identity());
    rt.Frame(1.0f / 60);
    return Look(piece);
}

TEST(Scenery, ASeedDressesTheRoadSidesTheSameWayAndOtherSeedsOtherwise) {
    for (const char* path : {"Road/Houses", "Road/Forest", "Road/Straight"}) {
        SCOPED_TRACE(path);
        const std::string a = Dressed(path, 11);
        // The second build starts from a new runtime, so equality shows that the dressing depends
        // on the seed and not on what an earlier build left behind.
        EXPECT_EQ(Dressed(path, 11), a);
        int differ = 0;
        // Each comparison adds 1 when the look differs from seed 11's, so the total of 3 below
        // means that none of the three seeds repeats it.
        for (uint64_t seed : {12, 13, 14}) differ += Dressed(path, seed) != a;
        EXPECT_EQ(differ, 3);
    }
    // which house and which tree changes from seed to seed
    std::set<std::string> houses;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        Runtime rt;
        content::RegisterAll();
        Random::InitState(seed);
        GameObject* piece = Instantiate(Resources::LoadObject("Road/Houses"), Vector3{0, 0, 0}, Quaternion::identity());
        rt.Frame(1.0f / 60);
        std::string kinds;
        for (Transform* t : piece->GetComponentsInChildren<Transform>())
            if (t->gameObject()->name == "House") {
                // The children of a House are the alternatives to choose from. They are walked by
                // index so that the hidden ones are visited too, and exactly one may be active:
                // none would leave a gap, two would stand inside each other.
                int shown = 0;
                for (int i = 0; i < t->childCount(); ++i)
                    if (t->GetChild(i)->gameObject()->activeSelf()) {
                        ++shown;
                        kinds += t->GetChild(i)->gameObject()->name + " ";
                    }
                EXPECT_EQ(shown, 1);
            }
        houses.insert(kinds);
    }
    // A few seeds may share a combination, so twelve seeds are asked for at least four different
    // ones, not twelve.
    EXPECT_GT(houses.size(), 3u);
}

// Runs the real game scene without a window and drives it through the pointer and keys. Game state
// lives in statics that outlast a test, so the fixture resets them on the way in, and puts the
// player record back on the way out.
class SceneryGameTest : public ::testing::Test {
protected:
    testing_support::TempDataDir dir;
    game::PlayerData saved = game::Data::Player();
    // Members are initialised in the order they are declared. The comma expression switches
    // headless mode on here so that it is already set when the Runtime below is constructed.
    const bool headless = (Application::SetHeadless(true), true);
    std::unique_ptr<Runtime> rt = std::make_unique<Runtime>();

    SceneryGameTest() {
        GameController::ResetStatics();
        game::SceneLoader::ResetStatics();
        content::RegisterAll();
    }
    // The runtime is dropped explicitly first. Left to the member destructors it would go after
    // this body, when the record has already been restored and the statics reset under objects
    // that still exist.
    ~SceneryGameTest() override {
        rt.reset();
        game::Data::Player() = saved;
        GameController::ResetStatics();
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) rt->Frame(1.0f / 60);
    }
    // The profile has to be chosen before the scene is loaded, since the stage is built from it.
    // Three frames let the player's vehicle appear.
    void StartStage() {
        GameController::gameProfile = game::GameProfiles::Find("1.1");
        SceneManager::LoadSceneNow("Game");
        Tick(3);
        ASSERT_TRUE(GameController::playerVehicle);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing
    // object marks the test failed and gives the zero point, so the caller carries on without a
    // crash.
    static Vector2 CentreOf(const std::string& path) {
        GameObject* g = GameObject::Find(path);
        EXPECT_NE(g, nullptr) << path;
        return g ? g->GetComponent<ui::RectTransform>()->screenRect().center() : Vector2{};
    }
    // BeginFrame comes before the new pointer state, so that the press or release counts as a
    // change in the very frame that Tick then runs.
    void Mouse(Vector2 p, bool down) {
        Input::BeginFrame();
        Input::SetMousePosition(p);
        Input::SetMouseButton(0, down);
        Tick();
    }
    void Click(const std::string& path) {
        // The centre is taken once, before the press, so the release lands on the same point even
        // if the press moves or hides the control.
        const Vector2 p = CentreOf(path);
        Mouse(p, true);
        Mouse(p, false);
    }
    void Drag(Vector2 from, Vector2 to) {
        Mouse(from, true);
        // Moves in six held steps, as a hand would; step 3 is at 3/6, halfway. Step 6 already
        // reaches the target, so the release adds no movement.
        for (int i = 1; i <= 6; ++i) Mouse(from + (to - from) * (i / 6.0f), true);
        Mouse(to, false);
    }
};

TEST_F(SceneryGameTest, AHouseBetweenTheCameraAndTheCarTurnsSeeThroughAndBackOnceItIsNot) {
    StartStage();
    // Seeded before the piece is created, so the same houses stand there in every run.
    Random::InitState(3);
    GameObject* piece = Instantiate(Resources::LoadObject("Road/Houses"), Vector3{0, 0, 120}, Quaternion::identity());
    Tick();
    game::FadeObject* house = nullptr;
    for (game::FadeObject* f : piece->GetComponentsInChildren<game::FadeObject>())
        if (f->transform()->parent()->gameObject()->name == "House") house = f;
    ASSERT_NE(house, nullptr);
    // the car waits just past the house, on its side of the road, with the camera behind
    Rigidbody* body = game::Vehicle::controller->rigidbody();
    // Kinematic, so gravity and collisions do not push the car off the spot the test holds it on.
    body->SetIsKinematic(true);
    const Vector3 h = house->transform()->position();
    auto park = [&](Vector3 at) {
        // 150 frames are two and a half seconds, time for the camera to follow and the fade to
        // finish. Body and transform are both set in each frame so that they agree on the place.
        for (int i = 0; i < 150; ++i) {
            body->MovePosition(at);
            GameController::playerVehicle->transform()->SetPosition(at);
            Tick();
        }
    };
    park({h.x, 0.8f, h.z + 7});
    EXPECT_TRUE(house->faded) << "the camera looks through the house at the car";
    for (auto& [renderer, materials] : house->meshMaterial)
        for (auto& m : renderer->sharedMaterials()) EXPECT_TRUE(m->transparent);

    // Same distance along the road, but at x = 0: the sideways move alone must take the house out
    // of the view line.
    park({0, 0.8f, h.z + 7});
    EXPECT_FALSE(house->faded) << "in the middle of the road nothing stands in the way";
    // The stored list must be back on the renderer, not merely materials that look opaque.
    for (auto& [renderer, materials] : house->meshMaterial) EXPECT_EQ(renderer->sharedMaterials(), materials);
}

/// `path` below the HUD's canvas, shown or hidden (the controls hide while paused)
GameObject* UnderCanvas(const std::string& path) {
    GameObject* canvas = GameObject::Find("Canvas");
    // Searching down from the canvas's transform reaches controls that are hidden, which the tests
    // need while the game is paused.
    Transform* t = canvas ? canvas->transform()->Find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
}

// where the arrangeable controls are
struct Places {
    Vector3 joystick, skill, pause;
};
Places HudPlaces() {
    return {UnderCanvas("Controls/MoveJoystick")->transform()->position(),
            UnderCanvas("Controls/Skill")->transform()->position(),
            UnderCanvas("Controls/PauseButton")->transform()->position()};
}

TEST_F(SceneryGameTest, TheHudIsArrangedByDraggingInTheEditModeMirroredAndReset) {
    StartStage();
    const Places laidOut = HudPlaces();
    Click("Canvas/Controls/PauseButton");
    Click("Canvas/PausePanel/Card/ArrangeButton");
    EXPECT_FALSE(UnderCanvas("PausePanel")->activeSelf());

    // The handles in the layout screen are dragged, but the results are read from the real
    // controls. Starting at a handle's centre makes the drop point the control's new position.
    Drag(CentreOf("Canvas/HudLayout/HudJoystick"), {420, 300});
    Drag(CentreOf("Canvas/HudLayout/HudPause"), {640, 660});
    Click("Canvas/HudLayout/DoneButton");
    Places now = HudPlaces();
    EXPECT_EQ(now.joystick, (Vector3{420, 300, 0}));
    EXPECT_EQ(now.pause, (Vector3{640, 660, 0}));
    EXPECT_EQ(now.skill, laidOut.skill);
    EXPECT_TRUE(UnderCanvas("PausePanel")->activeSelf()) << "back on the pause panel";

    Click("Canvas/PausePanel/Card/ArrangeButton");
    Click("Canvas/HudLayout/LeftHandedButton");
    now = HudPlaces();
    // Mirroring maps x to 1280 - x and keeps y: the joystick goes from 420 to 860, while the pause
    // button at 640 maps to itself.
    EXPECT_EQ(now.joystick, (Vector3{1280 - 420, 300, 0}));
    EXPECT_EQ(now.skill.x, 1280 - laidOut.skill.x);
    EXPECT_EQ(now.skill.y, laidOut.skill.y);
    EXPECT_EQ(now.pause, (Vector3{640, 660, 0})) << "a control in the middle stays there";

    Click("Canvas/HudLayout/ResetButton");
    Click("Canvas/HudLayout/DoneButton");
    now = HudPlaces();
    EXPECT_EQ(now.joystick, laidOut.joystick);
    EXPECT_EQ(now.skill, laidOut.skill);
    EXPECT_EQ(now.pause, laidOut.pause);
    // Reset also removes the stored place, so a later start has nothing to bring back.
    EXPECT_FALSE(PlayerPrefs::HasKey("HudJoystick"));
}

TEST_F(SceneryGameTest, F3ShowsTheRenderScaleAndFrameTimingsAndHidesThemAgain) {
    StartStage();
    // Down and up take a frame each. Without the release the second press would not be a new key
    // press.
    auto press = [&] {
        Input::BeginFrame();
        Input::SetKey(Key::F3, true);
        Tick();
        Input::BeginFrame();
        Input::SetKey(Key::F3, false);
        Tick();
    };
    EXPECT_EQ(GameObject::Find("Diagnostics/Panel"), nullptr) << "hidden at first";
    press();
    GameObject* panel = GameObject::Find("Diagnostics/Panel");
    ASSERT_NE(panel, nullptr);
    const std::string shown = panel->transform()->Find("Text")->GetComponent<ui::Text>()->text;
    // rfind with position 0 tests for a prefix. The GPU text after it depends on the machine and
    // is not compared.
    EXPECT_EQ(shown.rfind("Scale: 1.000x1.000\nResolution: 1280x720\nScaleFactor: 1.000x1.000\nGPU: ", 0), 0u) << shown;
    press();
    EXPECT_EQ(GameObject::Find("Diagnostics/Panel"), nullptr);
}

// One session arranges the HUD with the pointer and ends as the game ends; a new process
// starts the stage and finds everything where it was left.
TEST_F(SceneryGameTest, WhatTheSettingsChangedIsThereInTheNextProcess) {
    rt.reset(); // the sessions have runtimes of their own
    const pid_t pid = fork();
    if (pid == 0) {
        int failed = 0;
        {
            Runtime session;
            rt.reset();
            // The fixture's Tick and Mouse drive rt, which is empty here, so this process needs
            // helpers that drive its own session.
            auto tick = [&](int n) {
                for (int i = 0; i < n; ++i) session.Frame(1.0f / 60);
            };
            auto mouse = [&](Vector2 p, bool down) {
                Input::BeginFrame();
                Input::SetMousePosition(p);
                Input::SetMouseButton(0, down);
                tick(1);
            };
            auto click = [&](const char* path) {
                GameObject* g = GameObject::Find(path);
                if (!g) {
                    ++failed;
                    return;
                }
                const Vector2 p = g->GetComponent<ui::RectTransform>()->screenRect().center();
                mouse(p, true);
                mouse(p, false);
            };
            content::RegisterAll();
            GameController::gameProfile = game::GameProfiles::Find("1.1");
            SceneManager::LoadSceneNow("Game");
            tick(3);
            click("Canvas/Controls/PauseButton");
            click("Canvas/PausePanel/Card/ArrangeButton");
            const Vector2 from = CentreOf("Canvas/HudLayout/HudSkill");
            mouse(from, true);
            for (int i = 1; i <= 6; ++i) mouse(from + (Vector2{300, 500} - from) * (i / 6.0f), true);
            mouse({300, 500}, false);
            click("Canvas/HudLayout/DoneButton");
            if (HudPlaces().skill != Vector3{300, 500, 0}) ++failed;
            PlayerPrefs::Save(); // as the game loop does when it ends
        }
        // The block above has closed, so the session is already torn down. _exit then leaves
        // without running the test framework's and the fixture's clean-up a second time in the
        // copied process.
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the first session could not arrange the HUD";

    // The child changed its own copy of the preferences. Dropping the ones held here makes this
    // process read what was saved to disk.
    PlayerPrefs::Unload();
    rt = std::make_unique<Runtime>();
    content::RegisterAll();
    StartStage();
    EXPECT_EQ(HudPlaces().skill, (Vector3{300, 500, 0}));
}

} // namespace

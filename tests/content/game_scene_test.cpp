// The "Game" scene as the game starts it: the HUD follows the run, the camera the vehicle.

#include "content/Content.h"
#include "content/scenes/GameScene.h"

#include "tests/game/data/TempDataDir.h"

#include "game/data/Data.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"
#include "engine/render/Camera.h"
#include "engine/ui/Selectable.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using game::GameController;

class GameSceneTest : public ::testing::Test {
protected:
    testing_support::TempDataDir dir;
    game::PlayerData saved = game::Data::Player();
    const bool headless = (Application::SetHeadless(true), true);
    Runtime rt;
    GameSceneTest() {
        GameController::ResetStatics();
        game::SceneLoader::ResetStatics();
        content::RegisterAll();
    }
    ~GameSceneTest() override {
        game::Data::Player() = saved;
        GameController::ResetStatics();
    }
    void Tick(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(1.0f / 60);
    }
};

TEST_F(GameSceneTest, TheHudAndCameraFollowTheDrivenVehicle) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(2);
    GameController* gc = GameController::Instance;
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(gc->startError().empty()) << gc->startError();
    ASSERT_TRUE(GameController::playerVehicle);
    EXPECT_FALSE(gc->_ui.message->gameObject()->activeSelf());
    // drive up the road with the stick held forward
    Input::SetGamepadConnected(true);
    Input::SetGamepadAxis(GamepadAxis::LeftY, 1);
    Tick(240);
    Input::SetGamepadAxis(GamepadAxis::LeftY, 0);
    Input::SetGamepadConnected(false);
    Rigidbody* body = game::Vehicle::controller->rigidbody();
    EXPECT_GT(body->position().z, 15);
    EXPECT_GT(std::stoi(gc->_ui.speed->text), 10) << "km/h shown";
    EXPECT_LT(gc->_ui.fuelBar->value, 1) << "fuel burnt";
    EXPECT_FLOAT_EQ(gc->_ui.healthBar->value, 1);
    EXPECT_GT(gc->progressBar->GetComponent<ui::RectTransform>()->anchorMax().x, 0.03f);
    EXPECT_GT(gc->piecesLaid(), 3);
    Transform* cam = Camera::main()->transform();
    EXPECT_LT(cam->position().z, body->position().z) << "behind";
    EXPECT_GT(cam->position().y, body->position().y + 2) << "above";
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
    EXPECT_FALSE(gc->contoller->activeSelf());
    press("Canvas/PausePanel/Card/ResumeButton");
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(gc->contoller->activeSelf());
}

TEST_F(GameSceneTest, ARunThatCannotStartSaysSoOnScreen) {
    game::Data::Player().vehicle = "Bicycle";
    SceneManager::LoadSceneNow("Game");
    Tick(2);
    GameController* gc = GameController::Instance;
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(gc->_ui.message);
    EXPECT_TRUE(gc->_ui.message->gameObject()->activeSelf());
    EXPECT_NE(gc->_ui.message->text.find("Vehicles/Bicycle"), std::string::npos) << gc->_ui.message->text;
    EXPECT_FALSE(GameController::playerVehicle);
}

} // namespace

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
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleController.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace engine;
using namespace engine::ui;
using text_fit::InkOf;
using game::GameController;
using game::RunRewards;

constexpr float kSlack = 1; // canvas units of rounding

std::string Describe(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

bool Overlap(const Rect& a, const Rect& b) {
    const Rect i = Rect::Intersect(a, b);
    return i.width > kSlack && i.height > kSlack;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.xMax() <= outer.xMax() + kSlack &&
           inner.yMax() <= outer.yMax() + kSlack;
}

/// `path` below the canvas; hidden objects (the buttons of other endings) are found too
GameObject* UnderCanvas(const std::string& path) {
    GameObject* canvas = GameObject::Find("Canvas");
    Transform* t = canvas ? canvas->transform()->Find(path) : nullptr;
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : nullptr;
}

Rect RectOf(const std::string& path) {
    GameObject* g = UnderCanvas(path);
    return g ? g->GetComponent<RectTransform>()->canvasRect() : Rect{};
}

/// every text under `path` that shows something fits its rectangle
void ExpectTextsFit(const std::string& path, const std::string& language) {
    GameObject* root = UnderCanvas(path);
    ASSERT_NE(root, nullptr) << path;
    for (Text* t : root->GetComponentsInChildren<Text>(true)) {
        if (t->plainText().empty()) continue;
        const Rect r = t->GetComponent<RectTransform>()->canvasRect();
        const Rect ink = InkOf(*t, r);
        EXPECT_TRUE(Inside(ink, {0, 0, r.width, r.height}))
            << language << ": \"" << t->plainText() << "\" on " << t->gameObject()->name << " needs "
            << Describe(ink) << " in " << r.width << " x " << r.height;
    }
}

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

TEST_F(GameSceneTest, EscapePAndTheStartButtonPauseAndResumeAndThePanelTakesTheArrows) {
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    Tick(2);
    GameController* gc = GameController::Instance;
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(gc->pause);
    auto tap = [&](auto press) {
        Input::BeginFrame();
        press(true);
        press(false);
        Tick(1);
    };
    auto key = [&](Key k) { return [k](bool down) { Input::SetKey(k, down); }; };
    auto pad = [&](GamepadButton b) { return [b](bool down) { Input::SetGamepadButton(b, down); }; };
    struct Case {
        const char* what;
        std::function<void(bool)> pauseWith, resumeWith;
    };
    const Case cases[] = {
        {"Escape", key(Key::Escape), key(Key::Escape)},
        {"P", key(Key::P), key(Key::P)},
        {"start button", pad(GamepadButton::Start), pad(GamepadButton::Start)},
        {"Escape, then the east button goes back", key(Key::Escape), pad(GamepadButton::East)},
    };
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
    EXPECT_EQ(EventSystem::Get().focused(), nullptr);
    tap(key(Key::Escape));
    tap(key(Key::Down));
    ASSERT_NE(EventSystem::Get().focused(), nullptr);
    EXPECT_EQ(EventSystem::Get().focused()->gameObject()->name, "ResumeButton");
    tap(key(Key::Down));
    EXPECT_EQ(EventSystem::Get().focused()->gameObject()->name, "RestartButton");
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
    Tick(300);
    Input::SetGamepadConnected(false);
    const auto clips = content::audio::AllClips();
    ASSERT_FALSE(clips.empty());
    for (const auto& clip : clips) EXPECT_FALSE(clip->ready()) << clip->name();
}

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
    for (game::Bar* b : {gc->_ui.healthBar.get(), gc->_ui.ammoBar.get()}) {
        EXPECT_GT(b->alertValue, 0);
        EXPECT_TRUE(b->alert && b->alert->clip && b->alert->loop);
        EXPECT_NE(b->alert->clip, bar->alert->clip) << "each bar has its own alarm";
    }

    game::Vehicle::fuel = 0.1f * game::Vehicle::baseFuel;
    Tick(3);
    EXPECT_TRUE(bar->isAlerting);
    EXPECT_TRUE(bar->alert->isPlaying());

    // a fuel pack laid in the vehicle's way is pulled in and fills a fifth
    const Vector3 at = GameController::playerVehicle->transform()->position();
    Instantiate(Resources::LoadObject("Packs/Fuel"), at + Vector3{0, 0, 2}, Quaternion::identity());
    Tick(60);
    EXPECT_NEAR(game::Vehicle::fuel, 0.3f * game::Vehicle::baseFuel, 0.02f * game::Vehicle::baseFuel);
    EXPECT_EQ(gc->packsCollected[1], 1);
    EXPECT_FALSE(bar->isAlerting);
    EXPECT_FALSE(bar->alert->isPlaying());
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
    gc->finish->gameObject()->SetActive(true);
    gc->gameOver->gameObject()->SetActive(true);
    Tick(1);

    const std::string card = "FinishPanel/Card/";
    const Rect cardRect = RectOf(card.substr(0, card.size() - 1));
    EXPECT_TRUE(Inside(cardRect, {0, 0, 1280, 720})) << Describe(cardRect);
    for (const char* bar : {"Hud/HealthBar", "Hud/FuelBar", "Hud/AmmoBar", "Hud/Speed"})
        EXPECT_FALSE(Overlap(cardRect, RectOf(bar))) << bar;

    // the rows: title, total, the badge cards, the buttons of each ending
    std::vector<std::string> row = {"Title", "RewardTotal", "BadgeKill", "BadgeLoot", "BadgeTime", "BadgeVip"};
    const std::vector<std::vector<std::string>> buttonSets = {
        {"ExitButton", "ReplayButton", "NextButton"}, {"StoryEndButton"}, {"ExitButton", "ChallengeNextButton"}};
    for (const auto& buttons : buttonSets) {
        std::vector<std::string> parts = row;
        parts.insert(parts.end(), buttons.begin(), buttons.end());
        for (size_t i = 0; i < parts.size(); ++i) {
            const Rect a = RectOf(card + parts[i]);
            EXPECT_TRUE(Inside(a, cardRect)) << parts[i] << " " << Describe(a);
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(Overlap(a, RectOf(card + parts[j]))) << parts[i] << " and " << parts[j];
        }
    }
    // each badge card: its name, its bonus line and its sentence, apart, on the frame that stays
    const std::vector<std::pair<std::string, std::string>> badges = {
        {"BadgeKill", "KillBonus"}, {"BadgeLoot", "LootBonus"}, {"BadgeTime", "TimeBonus"}, {"BadgeVip", "VipBonus"}};
    for (const auto& [badge, bonus] : badges) {
        const Rect b = RectOf(card + badge);
        EXPECT_EQ(b, RectOf(card + badge + "Frame")) << badge;
        std::vector<std::string> parts = {"Badge", bonus};
        if (badge != "BadgeVip") parts.push_back("Requirement");
        for (size_t i = 0; i < parts.size(); ++i) {
            const Rect a = RectOf(card + badge + "/" + parts[i]);
            EXPECT_TRUE(Inside(a, b)) << badge << "/" << parts[i] << " " << Describe(a);
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(Overlap(a, RectOf(card + badge + "/" + parts[j]))) << badge << ": " << parts[i] << " and "
                                                                               << parts[j];
        }
    }

    for (const char* language : {"en", "de"}) {
        ASSERT_TRUE(Localization::Get().SetLanguage(language));
        Tick(1);
        ExpectTextsFit("FinishPanel", language);
        ExpectTextsFit("GameOverPanel", language);
    }
}

} // namespace

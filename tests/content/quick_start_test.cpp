// The quick start of the Campaign panel as a player meets it: the owned vehicles on the
// turntable, stepped through with the arrows, the keys and the wheel, each step choosing
// the vehicle for the next run, and the drive button that starts the furthest open stage.

#include "tests/content/Framing.h"
#include "tests/content/MenuDriver.h"

#include "game/world/CampaignController.h"
#include "game/world/WorldController.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace engine;
using game::PlayerData;
using menu_test::MenuDriver;

PlayerData::VehicleData Owned(const std::string& name) {
    return {.name = name, .attributeList = {}, .paint = 0, .nowChallenge = {}, .bestChallenge = {}};
}

game::CampaignController* Chooser() {
    GameObject* g = GameObject::Find("CampaignController");
    return g ? g->GetComponent<game::CampaignController>() : nullptr;
}

/// the names of the chooser's vehicles that are shown
std::vector<std::string> Shown() {
    std::vector<std::string> out;
    if (game::CampaignController* c = Chooser())
        for (const auto& v : c->vehicles)
            if (v && v->gameObject()->activeSelf()) out.push_back(v->gameObject()->name);
    return out;
}

std::string NameShown() {
    GameObject* g = GameObject::Find("Canvas/NamePlate/Name");
    auto* t = g ? g->GetComponent<ui::Text>() : nullptr;
    return t ? t->text : "<no name plate>";
}

std::string TextOf(const std::string& path) {
    GameObject* g = GameObject::Find(path);
    auto* t = g ? g->GetComponent<ui::Text>() : nullptr;
    return t ? t->text : "<none at " + path + ">";
}

void Pad(MenuDriver& d, GamepadButton b) {
    for (bool down : {true, false}) {
        Input::BeginFrame();
        Input::SetGamepadButton(b, down);
        d.runtime->Frame(1.0f / 60.0f);
    }
}

/// the mouse over the middle of the screen, where the vehicle turns
void OverTurntable(MenuDriver& d) { d.Mouse({640, 360}, false); }

/// a finger's tap on the middle of the object at `path`
void Tap(MenuDriver& d, const std::string& path) {
    GameObject* g = GameObject::Find(path);
    auto* rt = g ? g->GetComponent<ui::RectTransform>() : nullptr;
    ASSERT_TRUE(rt) << "nothing shown at " << path;
    const Vector2 at = rt->screenRect().center();
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
        Input::BeginFrame();
        Input::SetTouches({{.fingerId = 0, .position = at, .deltaPosition = {}, .phase = phase}});
        d.runtime->Frame(1.0f / 60.0f);
    }
    Input::BeginFrame();
    Input::SetTouches({});
    d.runtime->Frame(1.0f / 60.0f);
}

/// from the world menu's Campaign panel, as a player gets there
void OpenQuickStart(MenuDriver& d) {
    game::SceneLoader::flag = "";
    d.Open("World");
    d.Seconds(0.6f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Campaign"));
    d.Seconds(0.6f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Campaign/QuickStartButton"));
    ASSERT_TRUE(d.TickUntil([&] { return d.Scene() == "QuickStart"; }, 300));
    d.Seconds(0.3f);
    ASSERT_TRUE(Chooser());
}

TEST(QuickStart, ArrowsKeysAndWheelChooseTheNextRunsVehicleAndDriveStartsTheFurthestStage) {
    MenuDriver d;
    PlayerData& p = game::Data::Player();
    p.vehicleList = {Owned("Golf"), Owned("Pickup"), Owned("Bulldog")};
    p.mapList = {{.name = "1.1"}, {.name = "1.2"}};
    p.Save();
    OpenQuickStart(d);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Golf"});
    EXPECT_EQ(NameShown(), "Golf");
    EXPECT_EQ(TextOf("Canvas/StartButton/Stage"), "Stage 1.2");

    // each step is the player's choice at once, on disk too; both ends wrap
    const struct {
        const char* how;
        std::function<void()> step;
        const char* shown;
    } steps[] = {
        {"click >", [&] { d.Click("Canvas/NextVehicle"); }, "Pickup"},
        {"right key", [&] { d.Key(Key::Right); }, "Bulldog"},
        {"right key past the last", [&] { d.Key(Key::Right); }, "Golf"},
        {"click < on the first", [&] { d.Click("Canvas/PrevVehicle"); }, "Bulldog"},
        {"wheel toward the player", [&] { OverTurntable(d), d.Wheel(-1); }, "Golf"},
        {"wheel away", [&] { OverTurntable(d), d.Wheel(1); }, "Bulldog"},
        {"finger on >", [&] { Tap(d, "Canvas/NextVehicle"); }, "Golf"},
        {"shoulder button", [&] { Pad(d, GamepadButton::LeftShoulder); }, "Bulldog"},
    };
    for (const auto& s : steps) {
        s.step();
        EXPECT_EQ(Shown(), std::vector<std::string>{s.shown}) << s.how;
        EXPECT_EQ(game::Data::Load<PlayerData>().vehicle, s.shown) << s.how;
    }
    EXPECT_EQ(NameShown(), "Bulldog");
    // the vehicle in view turns on the turntable and stays on it
    Transform* shown = GameObject::Find("Bulldog")->transform();
    const float heading = shown->eulerAngles().y;
    d.Seconds(1);
    EXPECT_NEAR(shown->position().y, 0, 0.05f);
    EXPECT_GT(std::abs(Mathf::DeltaAngle(heading, shown->eulerAngles().y)), 10);

    ASSERT_TRUE(d.Click("Canvas/StartButton"));
    ASSERT_TRUE(d.TickUntil([&] { return d.Scene() == "Game"; }, 300));
    d.Seconds(0.5f);
    ASSERT_TRUE(game::GameController::gameProfile);
    EXPECT_EQ(game::GameController::gameProfile->name, "1.2");
    EXPECT_EQ(game::SceneLoader::flag, "");
    ASSERT_TRUE(game::GameController::playerVehicle);
    EXPECT_EQ(game::GameController::playerVehicle->gameObject()->name.rfind("Bulldog", 0), 0u);
}

TEST(QuickStart, OneVehicleAChoiceNotOwnedAndAVehicleGoneFromTheRoster) {
    // a single vehicle stays chosen and the record stays as it was
    {
        MenuDriver d;
        OpenQuickStart(d);
        const PlayerData before = game::Data::Load<PlayerData>();
        ASSERT_EQ(before.vehicleList.size(), 1u);
        for (Key k : {Key::Right, Key::Left}) {
            d.Key(k);
            EXPECT_EQ(Shown(), std::vector<std::string>{"Golf"});
            EXPECT_EQ(game::Data::Load<PlayerData>(), before);
        }
        // Escape goes back to the stage map it came from
        d.Key(Key::Escape);
        ASSERT_TRUE(d.TickUntil([&] { return d.Scene() == "World"; }, 300));
        d.Seconds(0.6f);
        ASSERT_TRUE(game::WorldController::Instance);
        EXPECT_EQ(game::WorldController::Instance->mode(), game::WorldController::Mode::Campaign);
    }
    // the record names a vehicle it does not own: nothing on the turntable until an arrow
    {
        MenuDriver d;
        PlayerData& p = game::Data::Player();
        p.vehicleList = {Owned("Golf"), Owned("Pickup")};
        p.vehicle = "Viper";
        p.Save();
        OpenQuickStart(d);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(NameShown(), "");
        d.Key(Key::Right);
        EXPECT_EQ(Shown(), std::vector<std::string>{"Pickup"});
        EXPECT_EQ(game::Data::Load<PlayerData>().vehicle, "Pickup");
    }
    // an owned vehicle the roster no longer has is left out with one log line
    {
        MenuDriver d;
        PlayerData& p = game::Data::Player();
        p.vehicleList = {Owned("Hovercraft"), Owned("Golf"), Owned("Pickup")};
        p.vehicle = "Pickup";
        p.Save();
        Log::Capture log;
        OpenQuickStart(d);
        EXPECT_EQ(log.Count("\"Hovercraft\"; it is left out"), 1);
        ASSERT_EQ(Chooser()->vehicles.size(), 2u);
        EXPECT_EQ(Shown(), std::vector<std::string>{"Pickup"});
        d.Key(Key::Right);
        EXPECT_EQ(Shown(), std::vector<std::string>{"Golf"});
    }
}

TEST(QuickStart, EveryVehicleTurnsBetweenTheArrowsAndClearOfTheButtons) {
    MenuDriver d;
    PlayerData& p = game::Data::Player();
    p.vehicleList.clear();
    for (game::Vehicle* v : Resources::LoadAll<game::Vehicle>("Vehicles")) p.vehicleList.push_back(Owned(v->gameObject()->name));
    p.vehicle = p.vehicleList.front().name;
    p.Save();
    OpenQuickStart(d);
    auto edge = [](const char* path, bool rightEdge) {
        const ui::Rect r = GameObject::Find(path)->GetComponent<ui::RectTransform>()->screenRect();
        return rightEdge ? r.x + r.width : r.x;
    };
    const float left = edge("Canvas/PrevVehicle", true), right = edge("Canvas/NextVehicle", false);
    const ui::Rect go = GameObject::Find("Canvas/StartButton")->GetComponent<ui::RectTransform>()->screenRect();
    const ui::Rect plate = GameObject::Find("Canvas/NamePlate")->GetComponent<ui::RectTransform>()->screenRect();
    for (size_t i = 0; i < Chooser()->vehicles.size(); ++i) {
        const game::Vehicle* v = Chooser()->vehicles[static_cast<size_t>(Chooser()->selected)].get();
        EXPECT_TRUE(framing_test::InView(v, framing_test::Sweep(v), right, left, go.y + go.height, plate.y));
        d.Key(Key::Right);
    }
}

} // namespace

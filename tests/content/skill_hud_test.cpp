// The skill button of a run, driven through the input queue: a held press boosts the
// turbo and the release ends it, by mouse, Space and a controller's south button alike;
// the button shows the vehicle's skill picture.

#include "tests/content/MenuDriver.h"

#include "game/data/Data.h"
#include "game/run/GameController.h"
#include "game/vehicle/TurboSkill.h"
#include "game/vehicle/Vehicle.h"

#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace engine;
using game::Vehicle;

// The fixture opens the "Game" scene with a record that drives a vehicle named Viper, then takes
// the TurboSkill from the child "1" of Vehicle::skill. The tests push presses through Hold and
// read the result back from the turbo and from the static fields of Vehicle. Those statics are
// shared by a test's steps, so they are set again before each new press.
class SkillHud : public ::testing::Test, public menu_test::MenuDriver {
protected:
    game::TurboSkill* turbo = nullptr;

    void SetUp() override {
        auto& player = game::Data::Player();
        player.vehicle = "Viper";
        game::PlayerData::VehicleData v;
        v.name = "Viper";
        // The list gets one entry for each attribute type from 0 to 5, each with the value 0.
        for (int t = 0; t < 6; ++t) v.attributeList.push_back({static_cast<Vehicle::AttributeType>(t), 0});
        player.vehicleList.push_back(v);
        Open("Game");
        Tick(30);
        ASSERT_TRUE(Vehicle::skill);
        Transform* shown = Vehicle::skill->transform()->Find("1");
        ASSERT_NE(shown, nullptr);
        turbo = shown->gameObject()->GetComponent<game::TurboSkill>();
        ASSERT_NE(turbo, nullptr);
        // This comes after the 30 ticks and the null checks; a failed assertion above ends SetUp,
        // and gtest then skips the test body.
        Vehicle::skillReady = 1;
    }
    // The change is made between BeginFrame and Tick, so it belongs to the new input frame and is
    // in place when the tick runs.
    void Hold(const std::function<void(bool)>& set, bool down) {
        Input::BeginFrame();
        set(down);
        Tick();
    }
};

TEST_F(SkillHud, EveryWayOfPressingHoldsTheTurboUntilItIsLetGo) {
    GameObject* button = GameObject::Find("SkillButton");
    ASSERT_NE(button, nullptr);
    const Vector2 at = button->GetComponent<ui::RectTransform>()->screenRect().center();
    struct Way {
        const char* name;
        std::function<void(bool)> set;
    };
    const Way ways[] = {
        {"space", [](bool d) { Input::SetKey(Key::Space, d); }},
        {"south button", [](bool d) { Input::SetGamepadButton(GamepadButton::South, d); }},
        {"mouse",
         [at](bool d) {
             Input::SetMousePosition(at);
             Input::SetMouseButton(0, d);
         }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        Vehicle::skillReady = 1;
        // All three ways drive the same vehicle, so the fuel burnt in one pass is refilled before
        // the next.
        Vehicle::fuel = Vehicle::baseFuel;
        Hold(w.set, true);
        EXPECT_TRUE(turbo->active);
        Tick(30);
        EXPECT_TRUE(turbo->active) << "held, not clicked";
        EXPECT_TRUE(turbo->engineFire->activeSelf());
        // More than 2 units must be gone after 31 ticks, one from Hold and 30 held.
        EXPECT_LT(Vehicle::fuel, Vehicle::baseFuel - 2);
        Hold(w.set, false);
        EXPECT_FALSE(turbo->active) << "the release sends the deactivation";
        // The flag is checked at once, the fire object two ticks later.
        Tick(2);
        EXPECT_FALSE(turbo->engineFire->activeSelf());
    }
}

TEST_F(SkillHud, TheButtonShowsTheSkillPicture) {
    auto* gc = game::GameController::Instance;
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(gc->skillImage);
    EXPECT_EQ(gc->skillImage->sprite.key, "skill/turbo");
}

} // namespace

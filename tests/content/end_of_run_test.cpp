// The end of a run and the reset in the shipped game scene: a bot run of the first stage
// pays into the saved record and unlocks the next stage, and the scene's reset button
// lifts the vehicle onto the road ahead.

#include "app/Sim.h"
#include "content/Content.h"

#include "tests/game/data/TempDataDir.h"
#include "tests/game/run/RunFixture.h"

#include "game/data/Data.h"
#include "game/run/GameProfiles.h"

#include "engine/ui/LocalizedText.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Selectable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace engine;
using deadline::app::PlayStage;
using game::GameController;

/// the shipped vehicle when this build has one, else the test car
std::string Driver() {
    // This runtime ends with the function, so each caller can make its own afterwards. The content
    // is registered first, because the template lookup below depends on it.
    Runtime rt;
    content::RegisterAll();
    // An empty name means that the vehicle in the player's record stands; callers override it only
    // when the name is not empty.
    if (Resources::IsTemplate("Vehicles/" + game::Data::Player().vehicle)) return "";
    // The registration and the static base values have to outlast the runtime above, since callers
    // use TestCar only after this function has returned.
    Resources::Register("Vehicles/TestCar", run_test::BuildTestCar);
    game::Vehicle::baseHealth = 300;
    game::Vehicle::baseFuel = 400;
    game::Vehicle::baseAmmo = 100;
    return "TestCar";
}

bool HasMap(const game::PlayerData& p, const std::string& name) {
    return std::any_of(p.mapList.begin(), p.mapList.end(), [&](const auto& m) { return m.name == name; });
}

TEST(EndOfRun, ABotRunOfTheFirstStagePaysItsRewardAndBonusesAndUnlocksTheNext) {
    testing_support::TempDataDir dir;
    const std::string vehicle = Driver();
    auto r = PlayStage({.stage = "1.1", .vehicle = vehicle, .seed = 5});
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_TRUE(r.finished) << "game over (" << r.reason << ") at z = " << r.distance;

    Runtime rt;
    game::GameProfiles::Clear();
    game::GameProfiles::EnsureLoaded();
    const game::GameProfile* stage = game::GameProfiles::Find("1.1");
    ASSERT_TRUE(stage);
    // A lower bound only, since the reward paid may be more than the profile's level reward.
    EXPECT_GE(r.totalRewardG, stage->levelReward);
    // The VIP bonus equals the whole reward, so it doubles it. With a reward of 100, a kill bonus
    // of 10, no loot bonus and a time bonus of 5, the bonuses come to 10 + 0 + 5 + 100 = 115 and
    // the money grows by 215.
    EXPECT_EQ(r.vipBonus, r.totalRewardG);
    EXPECT_EQ(r.totalBonusG, r.killBonus + r.lootBonus + r.timeBonus + r.vipBonus);
    EXPECT_EQ(r.moneyAfter, r.moneyBefore + r.totalRewardG + r.totalBonusG) << "paid into the saved record";

    // Loaded from the saved file, so the unlocked stage is checked as a later session would find
    // it.
    game::PlayerData saved = game::Data::Load<game::PlayerData>();
    EXPECT_TRUE(HasMap(saved, "1.2")) << "the next stage is unlocked";
    EXPECT_EQ(saved.newMap, "1.2");
    const bool timeBadge = std::find(r.badges.begin(), r.badges.end(), "time") != r.badges.end();
    // The time badge and the time bonus go together: neither is given without the other.
    EXPECT_EQ(timeBadge, r.timeBonus > 0);
    for (const auto& m : saved.mapList)
        if (m.name == "1.1") {
            // The record keeps the badge as a number, 1 for earned and 0 for not.
            EXPECT_EQ(m.timeBadge, timeBadge ? 1 : 0);
        }
    EXPECT_LT(r.deadLineZ, r.distance) << "the line stayed behind a vehicle that finished";
    game::GameProfiles::Clear();
}

TEST(EndOfRun, TheResetButtonOfTheGameSceneLiftsTheVehicleOntoTheRoadAhead) {
    testing_support::TempDataDir dir;
    const std::string vehicle = Driver();
    Application::SetHeadless(true);
    Runtime rt;
    content::RegisterAll();
    game::GameProfiles::Clear();
    game::GameProfiles::EnsureLoaded();
    if (!vehicle.empty()) game::Data::Player().vehicle = vehicle;
    // The stage has to be chosen before the scene loads, because the controller takes it from this
    // static field when it starts.
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    // Sixty frames of 1/60 s, one second of play, let the scene start and the vehicle settle
    // before its position is taken as the reference.
    for (int i = 0; i < 60; ++i) rt.Frame(1.0f / 60);
    GameController* gc = GameController::Instance;
    ASSERT_TRUE(gc && gc->startError().empty());
    ASSERT_TRUE(gc->resetBtn && gc->safeGroundScaner);
    Rigidbody* body = game::Vehicle::controller->rigidbody();
    // A copy, so it keeps the place before the reset while the body moves on.
    const Vector3 from = body->position();

    // The button is made active by hand, so the test need not get the vehicle stuck first.
    gc->resetBtn->SetActive(true);
    gc->resetBtn->GetComponent<ui::Button>()->Press();
    // Seventy frames are about 1.17 s. The whole reset has to fit into them, up to the body being
    // handed back to the physics, which the kinematic check below tests.
    for (int i = 0; i < 70; ++i) rt.Frame(1.0f / 60);
    EXPECT_EQ(gc->resetCount, 1);
    EXPECT_FALSE(body->isKinematic());
    const Vector3 at = GameController::playerVehicle->transform()->position();
    // From z = 20, for instance, anything between 24 and 26 passes; the metre of play allows for
    // movement after the vehicle is put down.
    EXPECT_NEAR(at.z, from.z + 5, 1.0f) << "five metres ahead";
    EXPECT_NEAR(at.y, 0, 0.3f) << "on the road, not on the vehicle or in the air";
    EXPECT_FALSE(GameController::isGameover);
    game::GameProfiles::Clear();
}

} // namespace

namespace {

TEST(EndOfRun, EveryTranslatedTextOfTheGameSceneReadsInEnglishAndGerman) {
    testing_support::TempDataDir dir;
    const std::string vehicle = Driver();
    Application::SetHeadless(true);
    Runtime rt;
    content::RegisterAll();
    game::GameProfiles::Clear();
    game::GameProfiles::EnsureLoaded();
    if (!vehicle.empty()) game::Data::Player().vehicle = vehicle;
    GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadSceneNow("Game");
    rt.Frame(1.0f / 60);
    // Inactive objects are included, because panels such as the finish and game over ones are not
    // open at the start of a run.
    auto texts = FindObjectsOfType<ui::LocalizedText>(true);
    // A set, so a key shared by several texts is checked once.
    std::set<std::string> keys;
    for (ui::LocalizedText* t : texts) keys.insert(t->key());
    // These keys are named outright so that the loop below cannot pass merely because the scene
    // yielded few texts or none.
    for (const char* key : {"Finish/Title", "GameOver/Title", "Badge/KillRequirement", "Badge/LootRequirement",
                            "Badge/TimeRequirement", "End/StoryEnd", "Reset"})
        EXPECT_TRUE(keys.count(key)) << key << " is shown in the scene";
    ui::Localization& loc = ui::Localization::Get();
    for (const std::string& key : keys)
        for (const char* language : {"en", "de"}) {
            // A missing translation ends the test here, before the text is dereferenced below.
            auto text = loc.Get(language, key);
            ASSERT_TRUE(text) << key << " has no " << language << " text";
            if (key.ends_with("Requirement")) {
                // The requirement texts carry a placeholder for a number. A translation that drops
                // it would still read well but lose the figure, so each language is checked.
                EXPECT_NE(text->find("{Percent}"), std::string::npos) << key << " " << language;
            }
        }
    game::GameProfiles::Clear();
}

} // namespace

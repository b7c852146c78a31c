// The "World" scene as the player meets it: the mode the scene flag asks for, the panels
// and cameras switching, the hint ring, the stage map's pages and buttons, the badge
// reward, the dialogs and the keys of a desk.

#include "tests/content/MenuDriver.h"

#include "game/front/DialogModal.h"
#include "game/front/ResolutionSlider.h"
#include "game/world/StageButton.h"
#include "game/world/WorldController.h"

#include "engine/anim/Tween.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Localization.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using game::WorldController;
using Mode = WorldController::Mode;
using menu_test::MenuDriver;

// These tests open the World and Game scenes through a MenuDriver, let time pass in ticks or
// seconds, press buttons and keys by path, and compare what the scene then shows. A test usually
// fills the player record and the static scene flag first, because the scene reads them while it
// opens. The helpers here look objects up by path at the moment of the call, so they report the
// current state. Modes change at once while fades and the hint ring take time, which is why many
// checks follow a wait.
float PanelAlpha(const std::string& mode) {
    GameObject* g = GameObject::Find("Canvas/Modes/" + mode);
    auto* group = g ? g->GetComponent<ui::CanvasGroup>() : nullptr;
    // A missing panel gives -1, which matches neither the expected 1 nor the expected 0, so it
    // can't pass for one that is faded out.
    return group ? group->alpha() : -1;
}

// Joins the names of the active children of "Cameras" with commas. With two of them on it returns
// something like "Main,Campaign", so a comparison with a single name also proves that no second
// camera is on. No active camera gives an empty string.
std::string ActiveCamera() {
    std::string out;
    GameObject* cams = GameObject::Find("Cameras");
    for (int i = 0; cams && i < cams->transform()->childCount(); ++i)
        if (Transform* c = cams->transform()->GetChild(i); c->gameObject()->activeSelf())
            out += (out.empty() ? "" : ",") + c->gameObject()->name;
    return out;
}

// Returns null when either the object or its button component is absent, so a test can assert the
// pointer before using it.
ui::Button* ButtonAt(const std::string& path) {
    GameObject* g = GameObject::Find(path);
    return g ? g->GetComponent<ui::Button>() : nullptr;
}

/// the ring's position against a transform's, in screen pixels
bool RingOn(const WorldController& w, const std::string& path) {
    GameObject* g = GameObject::Find(path);
    if (!g || !w.highLight) return false;
    // A distance below one pixel counts as on target.
    return (w.highLight->transform()->position() - g->transform()->position()).magnitude() < 1;
}

// The flag and the panel name need not be equal: "Vehicles" leads to the panel "Vehicle", and the
// flag "challenge" leaves the scene in Main, just as an empty flag does.
TEST(WorldScene, TheSceneFlagChoosesTheModeItsPanelFadesInAndOnlyItsCameraIsOn) {
    const struct {
        const char* flag;
        Mode mode;
        const char* panel;
    } cases[] = {{"", Mode::Main, "Main"}, {"Campaign", Mode::Campaign, "Campaign"},
                 {"Vehicles", Mode::Vehicle, "Vehicle"}, {"challenge", Mode::Main, "Main"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        MenuDriver d;
        // Set before Open, since the mode is checked right after the scene has opened.
        game::SceneLoader::flag = c.flag;
        d.Open("World");
        ASSERT_TRUE(WorldController::Instance);
        EXPECT_EQ(WorldController::Instance->mode(), c.mode);
        d.Seconds(0.7f);
        for (Mode m : WorldController::kModes) {
            const std::string name = WorldController::ModeName(m);
            // The loop covers the other panels too: for "Campaign" that one must be at 1 and the
            // rest at 0.
            EXPECT_FLOAT_EQ(PanelAlpha(name), name == c.panel ? 1.0f : 0.0f) << name;
        }
        EXPECT_EQ(ActiveCamera(), c.panel);
    }
}

// Without a name the comma has to go as well: "Keep moving, Ann." becomes "Keep moving." and not
// "Keep moving, .".
TEST(WorldScene, TheGreetingNamesThePlayerOrLeavesTheNameOutWhenThereIsNone) {
    const struct {
        const char* language;
        const char* name;
        const char* greeting;
    } cases[] = {{"en", "Ann", "Keep moving, Ann."}, {"en", "", "Keep moving."},
                 {"de", "Ann", "Bleib in Bewegung, Ann."}, {"de", "", "Bleib in Bewegung."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " \"" + c.name + "\"");
        MenuDriver d;
        ui::Localization::Get().SetLanguage(c.language);
        game::Data::Player().name = c.name;
        d.Open("World");
        GameObject* g = GameObject::Find("Canvas/Modes/Main/Greeting");
        ASSERT_TRUE(g);
        EXPECT_EQ(g->GetComponent<ui::Text>()->text, c.greeting);
        // The language belongs to the shared Localization object, so it is put back to English for
        // whatever runs after a German case.
        ui::Localization::Get().SetLanguage("en");
    }
}

TEST(WorldScene, MenuButtonsSwitchModesAndEscapeGoesBackToMain) {
    MenuDriver d;
    d.Open("World");
    WorldController& w = *WorldController::Instance;
    d.Seconds(0.6f);
    const struct {
        const char* button;
        Mode mode;
    } cases[] = {{"Campaign", Mode::Campaign}, {"Vehicle", Mode::Vehicle}, {"Setting", Mode::Setting}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(d.Click(std::string("Canvas/Modes/Main/Buttons/") + c.button));
        // The mode is compared straight after the click; the alphas below need the 0.6 seconds
        // first.
        EXPECT_EQ(w.mode(), c.mode);
        d.Seconds(0.6f);
        EXPECT_FLOAT_EQ(PanelAlpha(WorldController::ModeName(c.mode)), 1.0f);
        EXPECT_FLOAT_EQ(PanelAlpha("Main"), 0.0f);
        // the Main panel's buttons no longer take the pointer
        EXPECT_FALSE(ButtonAt("Canvas/Modes/Main/Buttons/Campaign")->IsInteractable());
        d.Key(Key::Escape);
        EXPECT_EQ(w.mode(), Mode::Main);
        // The next case clicks a button of the Main panel, which must have faded back in to take
        // the pointer again.
        d.Seconds(0.6f);
    }
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Campaign"));
    d.Seconds(0.6f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Campaign/BackButton"));
    EXPECT_EQ(w.mode(), Mode::Main);
}

TEST(WorldScene, AFreshRecordIsPointedAtTheCampaignButtonFromHalfASecondOn) {
    MenuDriver d;
    d.Open("World");
    WorldController& w = *WorldController::Instance;
    ASSERT_TRUE(w.highLight);
    // before half a second the ring waits off screen, following nothing
    d.Seconds(0.3f);
    // A negative x is how these checks recognise the parked ring, left of the screen.
    EXPECT_LT(w.highLight->transform()->position().x, 0);
    EXPECT_EQ(w.highLightTarget(), nullptr);
    // With the 0.3 seconds above this makes 0.7, which is past the half second.
    d.Seconds(0.4f);
    EXPECT_TRUE(RingOn(w, "Canvas/Modes/Main/Buttons/Campaign"));
    EXPECT_EQ(w.highLightTarget(), GameObject::Find("Canvas/Modes/Main/Buttons/Campaign")->transform());

    // parked at once: no target, off screen, no tween left on it
    w.HighLight(GameObject::Find("Canvas/Modes/Main/Buttons/Vehicle")->transform());
    // No tick lies between the two calls, so parking has to undo a move that was only just
    // requested.
    w.HighLight(nullptr);
    d.Seconds(1);
    EXPECT_EQ(w.highLightTarget(), nullptr);
    EXPECT_LT(w.highLight->transform()->position().x, 0);
    // Tweens are looked up by the object they run on, so both the ring and its transform are
    // asked.
    EXPECT_FALSE(Tween::IsTweening(w.highLight.get()));
    EXPECT_FALSE(Tween::IsTweening(w.highLight->transform()));
}

// The rows also settle which hint wins. In the first, money and a finished story are both present,
// yet a single open stage still gives Campaign. In the third the money is still there, but one
// upgrade has been made, so the hint moves on to Challenge. In the last, the story is done but
// three challenges were played, and without money there is no Vehicle hint either.
TEST(WorldScene, TheMainHintFollowsTheRecord) {
    const struct {
        const char* name;
        int maps;
        int money, upgradeCount;
        bool storyEndDone;
        int challengeCount;
        const char* target;  // empty: no hint
    } cases[] = {
        {"one stage open", 1, 99999, 0, true, 0, "Campaign"},
        {"money for an upgrade", 2, 99999, 0, false, 0, "Vehicle"},
        {"upgraded once, story done", 2, 99999, 1, true, 0, "Challenge"},
        {"nothing to point at", 2, 0, 1, false, 0, ""},
        {"challenge already played", 2, 0, 0, true, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuDriver d;
        game::PlayerData& p = game::Data::Player();
        // The record is replaced by a default one, so that the hint depends on the fields set
        // below and not on what the driver put there.
        p = game::PlayerData{};
        // resize adds entries without names, so each is named by hand afterwards.
        p.mapList.resize(static_cast<size_t>(c.maps));
        p.mapList[0].name = "1.1";
        if (c.maps > 1) p.mapList[1].name = "1.2";
        p.money = c.money;
        p.upgradeCount = c.upgradeCount;
        p.storyEndDone = c.storyEndDone;
        p.challengeCount = c.challengeCount;
        d.Open("World");
        d.Seconds(0.7f);
        WorldController& w = *WorldController::Instance;
        // An empty target is recognised by its first character, the terminating zero; for those
        // rows the ring must follow nothing.
        if (*c.target) EXPECT_TRUE(RingOn(w, std::string("Canvas/Modes/Main/Buttons/") + c.target));
        else EXPECT_EQ(w.highLightTarget(), nullptr);
    }
}

TEST(WorldScene, AFreshRecordOpensTheFirstPageWithOnlyItsFirstStage) {
    MenuDriver d;
    game::SceneLoader::flag = "Campaign";
    d.Open("World");
    WorldController& w = *WorldController::Instance;
    d.Seconds(0.6f);
    EXPECT_EQ(w.campaignScene.nowMapIndex, 0);
    // The button is looked up by path and must not be found, whereas the next button exists and is
    // merely disabled.
    EXPECT_EQ(GameObject::Find("Canvas/Modes/Campaign/PrevButton"), nullptr) << "no page before the first";
    ui::Button* next = ButtonAt("Canvas/Modes/Campaign/NextButton");
    ASSERT_TRUE(next) << "a second page exists";
    EXPECT_FALSE(next->interactable) << "but it is not open yet";
    EXPECT_EQ(GameObject::Find("Maps")->transform()->childCount(), 1) << "a preview for the open page only";
    ui::Button* first = ButtonAt("Canvas/Modes/Campaign/Maps/1/List/1.1/StageButton");
    ui::Button* second = ButtonAt("Canvas/Modes/Campaign/Maps/1/List/1.2/StageButton");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->IsInteractable());
    // The button is shown but cannot be pressed, because a fresh record does not hold stage 1.2.
    EXPECT_FALSE(second->IsInteractable());
    // the ring fades in, then points at the stage that waits to be played
    d.Seconds(1.2f);
    EXPECT_TRUE(RingOn(w, "Canvas/Modes/Campaign/Maps/1/List/1.1"));

    // the wheel and the arrows do not open a closed page
    d.Wheel(-1);
    d.Key(Key::Right);
    // One check covers both inputs, as either would have changed the index. The following test
    // shows that the same right arrow does turn the page once stage 2.1 is in the record.
    EXPECT_EQ(w.campaignScene.nowMapIndex, 0);
}

// Stage 2.1 in the record is what opens page 2. As the current stage is 1.4, the map starts on
// index 0, and the ring can't point at 2.1 itself, so it points at the next button; after the page
// turn it points at the stage.
TEST(WorldScene, PagesOpenWithTheirKeyStageAndTheRingPointsTowardTheNewStage) {
    MenuDriver d;
    game::PlayerData& p = game::Data::Player();
    p.mapList.clear();
    for (const char* s : {"1.1", "1.2", "1.3", "1.4", "2.1"}) p.mapList.push_back({.name = s});
    p.nowMap = "1.4";
    p.newMap = "2.1";
    p.newMapDone = false;
    game::SceneLoader::flag = "Campaign";
    d.Open("World");
    WorldController& w = *WorldController::Instance;
    EXPECT_EQ(w.campaignScene.nowMapIndex, 0) << "the page of the current stage";
    // One preview per open page: stages 1.x and 2.x make two.
    EXPECT_EQ(GameObject::Find("Maps")->transform()->childCount(), 2);
    d.Seconds(1.2f);
    EXPECT_TRUE(RingOn(w, "Canvas/Modes/Campaign/NextButton")) << "the new stage lies on the next page";
    ASSERT_TRUE(ButtonAt("Canvas/Modes/Campaign/NextButton")->interactable);

    d.Key(Key::Right);
    EXPECT_EQ(w.campaignScene.nowMapIndex, 1);
    // The ring needs time to move after a page turn, so its position is read after a wait, while
    // the index was checked at once.
    d.Seconds(1.2f);
    EXPECT_TRUE(RingOn(w, "Canvas/Modes/Campaign/Maps/2/List/2.1"));
    EXPECT_FALSE(ButtonAt("Canvas/Modes/Campaign/NextButton")->interactable) << "map 3 is closed";
    EXPECT_TRUE(ButtonAt("Canvas/Modes/Campaign/Maps/2/List/2.1/StageButton")->IsInteractable());
    EXPECT_FALSE(ButtonAt("Canvas/Modes/Campaign/Maps/2/List/2.2/StageButton")->IsInteractable());
    // the preview of the page on show is the only one active
    Transform* previews = GameObject::Find("Maps")->transform();
    EXPECT_FALSE(previews->GetChild(0)->gameObject()->activeSelf());
    EXPECT_TRUE(previews->GetChild(1)->gameObject()->activeSelf());
    EXPECT_LE(previews->GetChild(1)->childCount(), 21);
    EXPECT_GE(previews->GetChild(1)->childCount(), 2);

    // Turning the wheel by +1 goes back a page, from index 1 to 0.
    d.Wheel(1);
    EXPECT_EQ(w.campaignScene.nowMapIndex, 0);
    d.Seconds(1.2f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Campaign/NextButton"));
    EXPECT_EQ(w.campaignScene.nowMapIndex, 1);
    d.Seconds(1.2f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Campaign/PrevButton"));
    EXPECT_EQ(w.campaignScene.nowMapIndex, 0);
}

// Stage 1.1 has all three badge values above zero and stage 1.2 has just one, so a single scene
// shows both outcomes. The money goes from 100 to 1600.
TEST(WorldScene, TheBadgeRewardIsShownWithItsAmountAndPaidOnce) {
    MenuDriver d;
    const game::GameProfile* stage = game::GameProfiles::Find("1.1");
    ASSERT_TRUE(stage);
    game::GameProfile rich = *stage;
    rich.badgeReward = 1500;
    // Added before the scene opens, under the same name "1.1"; the label below then shows the 1500
    // of this copy.
    game::GameProfiles::Add(rich);
    game::PlayerData& p = game::Data::Player();
    p.mapList = {{.name = "1.1", .killBadge = 1, .timeBadge = 2, .lootBadge = 1}, {.name = "1.2", .killBadge = 1}};
    p.newMapDone = true;
    p.money = 100;
    game::SceneLoader::flag = "Campaign";
    d.Open("World");
    d.Seconds(0.6f);
    const std::string entry = "Canvas/Modes/Campaign/Maps/1/List/";
    GameObject* bubble = GameObject::Find(entry + "1.1/BadgeReward");
    ASSERT_TRUE(bubble) << "all three badges and a reward: the bubble shows";
    EXPECT_EQ(bubble->transform()->Find("Label")->GetComponent<ui::Text>()->text, "+1,500G");
    EXPECT_EQ(GameObject::Find(entry + "1.2/BadgeReward"), nullptr) << "one badge is not enough";
    auto* s12 = GameObject::Find(entry + "1.2/StageButton")->GetComponent<game::StageButton>();
    // An earned badge is drawn in badgeColor and a missing one in some other colour; 1.2 has its
    // kill badge but not its loot badge.
    EXPECT_EQ(s12->killBadge->color, s12->badgeColor);
    EXPECT_NE(s12->lootBadge->color, s12->badgeColor);

    ASSERT_TRUE(d.Click(entry + "1.1/BadgeReward"));
    // The bubble still takes this press, but it must not pay again: a second payment would make
    // 3100 instead of 1600.
    ASSERT_TRUE(d.Click(entry + "1.1/BadgeReward")) << "a second press while it flies";
    d.Seconds(1.3f);
    EXPECT_EQ(GameObject::Find(entry + "1.1/BadgeReward"), nullptr);
    EXPECT_EQ(p.money, 1600);
    // Loaded afresh from storage, not read from the record in memory, so it shows that the payment
    // and its done mark were both written. Without the saved mark the reward could be claimed
    // again after a restart.
    game::PlayerData saved = game::Data::Load<game::PlayerData>();
    EXPECT_EQ(saved.money, 1600);
    EXPECT_TRUE(saved.mapList[0].badgeRewardDone);
}

TEST(WorldScene, AStageButtonStartsItsStageInTheGameScene) {
    MenuDriver d;
    game::SceneLoader::flag = "Campaign";
    d.Open("World");
    d.Seconds(0.6f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Campaign/Maps/1/List/1.1/StageButton"));
    // The profile is chosen by the click itself, before the scene changes, and the Game scene then
    // starts with it.
    EXPECT_EQ(game::GameController::gameProfile, game::GameProfiles::Find("1.1"));
    ASSERT_TRUE(d.TickUntil([&] { return d.Scene() == "Game"; }, 120));
    d.Tick(2);
    ASSERT_TRUE(game::GameController::Instance);
    EXPECT_EQ(game::Data::Player().nowMap, "1.1");
    // The test set the flag to "Campaign" to open the map, so it must have been cleared on the way
    // into the run.
    EXPECT_TRUE(game::SceneLoader::flag.empty()) << "a campaign stage, not a challenge";
}

TEST(WorldScene, TheChallengeIsForbiddenUntilTheCampaignEndsAndTheDialogClosesWithEscape) {
    MenuDriver d;
    d.Open("World");
    d.Seconds(0.6f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Challenge"));
    auto* dialog = GameObject::Find("Canvas/Dialogs/ChallengeForbidden");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->GetComponent<game::DialogModal>()->isOpen());
    EXPECT_EQ(GameObject::Find("Canvas/Modes/Challenge"), nullptr) << "the panel stays hidden";
    // The dialog gets time to open before the key, and again to close after it.
    d.Seconds(0.4f);
    d.Key(Key::Escape);
    d.Seconds(0.5f);
    EXPECT_EQ(GameObject::Find("Canvas/Dialogs/ChallengeForbidden"), nullptr);
    // The mode did change to Challenge although its panel is hidden, and one Escape undoes one
    // step: the dialog goes, the mode stays.
    EXPECT_EQ(WorldController::Instance->mode(), Mode::Challenge) << "Escape closed the dialog only";
}

} // namespace

namespace {

TEST(SceneFlags, TheExitOfARunOpensTheStageMapAndTheNextLapButtonPlaysAChallengeLap) {
    MenuDriver d;
    // The profile is static and is set before Open, so the run starts on stage 1.1.
    game::GameController::gameProfile = game::GameProfiles::Find("1.1");
    d.Open("Game");
    d.Seconds(0.5f);
    ASSERT_TRUE(game::GameController::Instance && game::GameController::Instance->startError().empty())
        << game::GameController::Instance->startError();
    ASSERT_TRUE(d.Click("Canvas/Controls/PauseButton"));
    ASSERT_TRUE(d.Click("Canvas/PausePanel/Card/ExitButton"));
    ASSERT_TRUE(d.TickUntil([&] { return d.Scene() == "World"; }, 120)) << "a paused run still leaves";
    d.Tick();
    EXPECT_EQ(game::SceneLoader::flag, "Campaign");
    ASSERT_TRUE(WorldController::Instance);
    EXPECT_EQ(WorldController::Instance->mode(), Mode::Campaign);

    // The flag asks for a challenge and the profile of the earlier run is cleared, so that stage
    // 1.1 isn't carried over.
    game::SceneLoader::flag = "newChallenge";
    game::GameController::gameProfile = nullptr;
    SceneManager::LoadScene("Game");
    d.Seconds(0.5f);
    ASSERT_TRUE(game::GameController::Instance && game::GameController::Instance->challenge.enable);
    // the end panel's next-lap button, shown as a finished lap shows it
    GameObject* finish = GameObject::Find("Canvas")->transform()->Find("FinishPanel")->gameObject();
    finish->SetActive(true);
    ASSERT_TRUE(d.Click("Canvas/FinishPanel/Card/ChallengeNextButton"));
    // The scene is called "Game" before and after the press, so its name can't show the reload.
    // The flag can: it goes from "newChallenge" to "challenge".
    ASSERT_TRUE(d.TickUntil([&] { return game::SceneLoader::flag == "challenge"; }, 120));
    d.Seconds(0.3f);
    EXPECT_EQ(d.Scene(), "Game");
    ASSERT_TRUE(game::GameController::Instance);
    EXPECT_TRUE(game::GameController::Instance->challenge.enable) << "the next lap is a challenge lap";
}

} // namespace

namespace {

TEST(WorldScene, AStageWithoutItsProfileIsShownClosedWithOneLogLine) {
    MenuDriver d;
    // The index is replaced by one that lists "1.9", a stage with no profile behind it, while the
    // challenge names are passed back unchanged.
    game::GameProfiles::SetIndex({"1.1", "1.9"}, game::GameProfiles::ChallengeNames());
    game::Data::Player().mapList.push_back({.name = "1.9"});
    // The capture starts before Open, so it also holds what is logged while the scene is built.
    // The count after a full second shows that the line isn't repeated each frame.
    Log::Capture log;
    game::SceneLoader::flag = "Campaign";
    d.Open("World");
    d.Seconds(1);
    ui::Button* missing = ButtonAt("Canvas/Modes/Campaign/Maps/1/List/1.9/StageButton");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->IsInteractable()) << "even though the record holds the stage";
    EXPECT_EQ(log.Count("\"1.9\""), 1);
    // The click itself succeeds, as a button lies there to be hit; what counts is that the scene
    // is still "World" five ticks later.
    ASSERT_TRUE(d.Click("Canvas/Modes/Campaign/Maps/1/List/1.9/StageButton"));
    d.Tick(5);
    EXPECT_EQ(d.Scene(), "World");
    EXPECT_TRUE(ButtonAt("Canvas/Modes/Campaign/Maps/1/List/1.1/StageButton")->IsInteractable());
}

} // namespace

namespace {

TEST(WorldScene, TheCupWaitsForTheClosingStoryAndDesignAidsStayHidden) {
    for (bool told : {false, true}) {
        SCOPED_TRACE(told ? "closing story told" : "closing story not told");
        MenuDriver d;
        game::Data::Player().storyEndDone = told;
        d.Open("World");
        // Comparing the lookup with the flag tests both directions: absent while the story is
        // untold, present once it is told.
        EXPECT_EQ(GameObject::Find("Stage/Trophy") != nullptr, told);
        EXPECT_EQ(GameObject::Find("Canvas/DebugInfo"), nullptr);
    }
}

TEST(WorldScene, TheResolutionIsSuggestedTwoSecondsAfterTheFirstStartAndNeverAgain) {
    MenuDriver d;
    d.Open("World");
    d.Seconds(1.5f);
    // Reads 0 at 1.5 seconds, before the two are over; one more second brings it to 1.
    EXPECT_EQ(PlayerPrefs::GetInt("SuggestResolution"), 0);
    d.Seconds(1);
    EXPECT_EQ(PlayerPrefs::GetInt("SuggestResolution"), 1);
    ASSERT_TRUE(PlayerPrefs::HasKey("RenderScale")) << "the suggestion is stored as the slider's value";
    // a player's own choice is not overridden by a later start
    PlayerPrefs::SetFloat("RenderScale", 0.6f);
    SceneManager::LoadScene("World");
    // Three seconds is longer than the two the first suggestion took, so a second one would have
    // replaced the 0.6 by now.
    d.Seconds(3);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("RenderScale"), 0.6f);
    EXPECT_FLOAT_EQ(WorldController::Instance->resolutionSlider->slider->value(), 0.6f);
}

TEST(WorldScene, TheGateOpensOnTheFirstCampaignVisitOnly) {
    MenuDriver d;
    d.Open("World");
    // The scene is not reloaded in this test, so the transform stays valid through both visits.
    Transform* gate = GameObject::Find("GateFrame/Gate")->transform();
    d.Seconds(0.6f);
    EXPECT_EQ(gate->localPosition().x, 0) << "closed until the Campaign mode";
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Campaign"));
    d.Seconds(5);
    // The gate slides along x from 0 to about 7.2, with 0.05 of tolerance for the end of the
    // movement.
    EXPECT_NEAR(gate->localPosition().x, 7.2f, 0.05f);
    d.Key(Key::Escape);
    d.Seconds(0.6f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Campaign"));
    d.Seconds(1);
    EXPECT_NEAR(gate->localPosition().x, 7.2f, 0.05f) << "open it stays";
}

TEST(WorldScene, TheQuitButtonEndsTheGameWithTheRecordSaved) {
    MenuDriver d;
    d.Open("World");
    d.Seconds(0.6f);
    // Asserted first, so that the request seen below can only come from the click.
    ASSERT_FALSE(Application::quitRequested());
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Quit"));
    EXPECT_TRUE(Application::quitRequested());
    // The request is static and would otherwise still be set for the tests that follow.
    Application::ResetQuit();
    // The whole stored record is compared with the one in memory, not just a field or two.
    EXPECT_EQ(game::Data::Load<game::PlayerData>(), game::Data::Player()) << "nothing waits to be written";
}

} // namespace

namespace {

TEST(SceneFlags, TheFinishPanelsNextAndReplayButtonsPlayTheNextStageOrTheSameAgain) {
    const struct {
        const char* button;
        const char* stage;
    } cases[] = {{"NextButton", "1.2"}, {"ReplayButton", "1.1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        MenuDriver d;
        // Stage 1.2 is put in the record for both cases, so replay has to stay on 1.1 even though
        // a next stage is open.
        game::Data::Player().mapList.push_back({.name = "1.2"});
        game::GameController::gameProfile = game::GameProfiles::Find("1.1");
        d.Open("Game");
        d.Seconds(0.3f);
        // The run is not driven to its end; the panel is reached through its parent's transform
        // and switched on by hand.
        GameObject::Find("Canvas")->transform()->Find("FinishPanel")->gameObject()->SetActive(true);
        ASSERT_TRUE(d.Click(std::string("Canvas/FinishPanel/Card/") + c.button));
        // A run follows a run here, so the wait looks at the previous scene: it becomes "Game"
        // once the new run has replaced the old one.
        ASSERT_TRUE(d.TickUntil([] { return game::SceneLoader::previousScene == "Game"; }, 120));
        d.Seconds(0.3f);
        ASSERT_TRUE(game::GameController::Instance);
        EXPECT_EQ(game::Data::Player().nowMap, c.stage);
        EXPECT_FALSE(game::GameController::Instance->challenge.enable);
    }
}

} // namespace

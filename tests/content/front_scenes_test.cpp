// The scenes around the menu as a player meets them: the entry scene's name page and
// where it leads, the stories with their pauses and skip, the settings panel, and the
// whole course from a fresh start to the second stage opening.

#include "tests/content/MenuDriver.h"
#include "tests/content/TextFit.h"

#include "app/Bot.h"

#include "game/front/EnterController.h"
#include "game/front/StoryController.h"
#include "game/vehicle/ShootingControl.h"
#include "game/world/WorldController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Localization.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace engine;
using game::WorldController;
using menu_test::MenuDriver;

// Looks for the file itself, so a record that exists only in memory does not count.
bool SavedRecordExists() {
    return std::filesystem::exists(game::SaveLoad::GetFilePath("PlayerData"));
}

// A locator names a folder of clips. The slash keeps the match to whole names: "ui/error" matches
// a clip "ui/error/1" but not "ui/error2/1".
bool Playing(const std::string& locator) {
    for (AudioSource* s : FindObjectsOfType<AudioSource>())
        if (s->isPlaying() && s->clip && s->clip->name().starts_with(locator + "/")) return true;
    return false;
}

bool Shown(const std::string& path) { return GameObject::Find(path) != nullptr; }

TEST(EnterScene, AFirstStartAsksForANameRefusesAnEmptyOneAndGoesOnToTheStory) {
    MenuDriver d;
    d.Open("Enter");
    ASSERT_TRUE(Shown("Canvas/InputPage"));
    EXPECT_FALSE(Shown("Canvas/LoadingPage"));
    // Confirms with the field still empty. The refusal has to be heard, leave the page open and
    // write no record.
    ASSERT_TRUE(d.Click("Canvas/InputPage/Card/ConfirmButton"));
    EXPECT_TRUE(Playing("ui/error"));
    EXPECT_TRUE(Shown("Canvas/InputPage"));
    EXPECT_FALSE(SavedRecordExists()) << "nothing is saved";

    // combining marks, right to left, an emoji: kept as typed; the field is ready again after the refusal
    const std::string name = "Zoë e\xCC\x81 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x9A\x97";
    d.Tick();
    d.Type(name);
    d.Key(Key::Return);
    EXPECT_TRUE(Shown("Canvas/LoadingPage"));
    EXPECT_FALSE(Shown("Canvas/InputPage"));
    // Compared with the saved record byte for byte, so a name that was normalised, trimmed or cut
    // on the way would fail.
    EXPECT_EQ(game::Data::Load<game::PlayerData>().name, name);
    ASSERT_TRUE(d.TickUntil([&] { return d.Scene() == "StoryStart"; }, 30));
}

// Each row saves a record and names the scene that has to follow. An opening story not yet seen
// comes first; after it, the closing story plays only when the campaign is done and that story has
// not been seen. For example, gameEnd true with storyEndDone false leads to StoryEnd.
TEST(EnterScene, TheRecordDecidesWhichOneSceneComesNext) {
    const struct {
        const char* name;
        std::string playerName;
        bool storyStartDone, gameEnd, storyEndDone;
        const char* next;
    } cases[] = {
        {"saved before a name was asked: an empty name counts", "", false, false, false, "StoryStart"},
        {"opening story seen", "Ann", true, false, false, "World"},
        {"campaign done, closing story not seen", "Ann", true, true, false, "StoryEnd"},
        {"both stories seen", "Ann", true, true, true, "World"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuDriver d;
        game::PlayerData& p = game::Data::Player();
        p.name = c.playerName;
        p.storyStartDone = c.storyStartDone;
        p.gameEnd = c.gameEnd;
        p.storyEndDone = c.storyEndDone;
        // Saved before the scene opens, since it is the existence of a record, not a name in it,
        // that keeps the name page away.
        p.Save();
        d.Open("Enter");
        EXPECT_FALSE(Shown("Canvas/InputPage")) << "the name is not asked again";
        EXPECT_TRUE(Shown("Canvas/LoadingPage"));
        ASSERT_TRUE(d.TickUntil([&] { return d.Scene() != "Enter"; }, 30));
        EXPECT_EQ(d.Scene(), c.next);
        // Ten more ticks would bring out a second scene load queued behind the first.
        d.Tick(10);
        EXPECT_EQ(d.Scene(), c.next) << "and no other";
    }
}

// Runs four times: each of the two stories, once skipped and once played through. Both ways have
// to end in the entry scene with the same flag saved.
TEST(Stories, PausesWaitForThePlayerAndSkippingCountsAsTellingTheStory) {
    for (const char* scene : {"StoryStart", "StoryEnd"}) {
        for (bool skip : {true, false}) {
            SCOPED_TRACE(std::string(scene) + (skip ? " skipped" : " played to its end"));
            MenuDriver d;
            // Set before the scene opens, because the captions show the player's name.
            game::Data::Player().name = "Ann";
            d.Open(scene);
            auto* story = GameObject::Find("Story")->GetComponent<game::StoryController>();
            ASSERT_TRUE(story);
            ASSERT_TRUE(d.TickUntil([&] { return story->isWaiting(); }, 600));
            // the name shows in the first caption of the opening story, in the third of the closing one
            const std::string caption = GameObject::Find("Canvas/Caption1/Text")->GetComponent<ui::Text>()->text +
                                        GameObject::Find("Canvas/Caption3/Text")->GetComponent<ui::Text>()->text;
            EXPECT_NE(caption.find("Ann"), std::string::npos) << "[" << caption << "]";
            EXPECT_TRUE(Shown("Canvas/NextHighLight"));
            d.Seconds(5);
            EXPECT_TRUE(story->isWaiting()) << "a pause waits however long it takes";
            if (skip) {
                ASSERT_TRUE(d.Click("Canvas/SkipButton"));
            } else {
                // a click, then a key, then clicks until the end
                ASSERT_TRUE(d.Click("Canvas/Continue"));
                EXPECT_FALSE(story->isWaiting());
                ASSERT_TRUE(d.TickUntil([&] { return story->isWaiting(); }, 600));
                d.Key(Key::Space);
                // Ten rounds at most, so a story that never ends fails at the check after the loop
                // instead of hanging the test.
                for (int i = 0; i < 10 && d.Scene() == scene; ++i) {
                    // The scene is compared first on purpose: once it has changed, the story
                    // object belongs to a scene that is gone, and the short circuit keeps it from
                    // being asked.
                    d.TickUntil([&] { return d.Scene() != scene || story->isWaiting(); }, 600);
                    // The wait may also have ended because the scene changed, and then there is
                    // nothing left to click.
                    if (d.Scene() == scene) d.Click("Canvas/Continue");
                }
            }
            ASSERT_TRUE(d.TickUntil([&] { return d.Scene() == "Enter"; }, 600));
            const game::PlayerData saved = game::Data::Load<game::PlayerData>();
            const bool isEnd = std::string(scene) == "StoryEnd";
            // Each story sets its own flag and leaves the other alone: after StoryStart,
            // storyStartDone is true and storyEndDone is still false.
            EXPECT_EQ(saved.storyStartDone, !isEnd);
            EXPECT_EQ(saved.storyEndDone, isEnd);
        }
    }
}

TEST(SettingPanel, TheNameIsEditedHereAnEmptyOneIsNotKeptAndTheLanguageSwitches) {
    MenuDriver d;
    game::Data::Player().name = "Ann";
    d.Open("World");
    // The menu gets time to settle, here and after each change of mode, so that the next click
    // meets a panel in its place.
    d.Seconds(0.6f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Setting"));
    d.Seconds(0.6f);
    const std::string rows = "Canvas/Modes/Setting/Card/Rows/";
    auto* field = GameObject::Find(rows + "Name/Control/PlayerName")->GetComponent<ui::InputField>();
    EXPECT_EQ(field->text(), "Ann");
    auto* version = GameObject::Find("Canvas/Modes/Setting/Card/Version")->GetComponent<ui::Text>();
    EXPECT_EQ(version->text, "v" + Application::version());

    ASSERT_TRUE(d.Click(rows + "Name/Control/PlayerName"));
    // Three backspaces empty "Ann" exactly. Return then submits an empty name, and both the record
    // and the field have to fall back to the old one.
    for (int i = 0; i < 3; ++i) d.Key(Key::Backspace);
    d.Key(Key::Return);
    EXPECT_EQ(game::Data::Player().name, "Ann") << "an empty name is ignored";
    EXPECT_EQ(field->text(), "Ann");
    ASSERT_TRUE(d.Click(rows + "Name/Control/PlayerName"));
    // Typing goes on at the end of the name kept, so "Ann" and "ie" make "Annie"; this also shows
    // that the refused edit left the field usable.
    d.Type("ie");
    d.Key(Key::Return);
    EXPECT_EQ(game::Data::Load<game::PlayerData>().name, "Annie");

    // Starts from English whatever language was set before, so choosing German is a real change.
    ui::Localization::Get().SetLanguage("en");
    ASSERT_TRUE(d.Click(rows + "Language/Control/LanguageDropdown"));
    auto* dropdown = GameObject::Find(rows + "Language/Control/LanguageDropdown")->GetComponent<ui::Dropdown>();
    ASSERT_TRUE(dropdown->isExpanded());
    ASSERT_EQ(dropdown->options.size(), 2u);
    EXPECT_EQ(dropdown->options[0].text, "Deutsch");
    EXPECT_EQ(dropdown->options[1].text, "English");
    // The list's children follow the order of the options, so child 0 is "Deutsch", as checked
    // above. It is fetched only once the dropdown has expanded.
    GameObject* german = dropdown->list()->transform()->GetChild(0)->gameObject();
    ASSERT_TRUE(d.Click(german, "the list's first option"));
    EXPECT_EQ(ui::Localization::Get().currentLanguage(), "de");
    EXPECT_EQ(GameObject::Find("Canvas/Modes/Setting/BackButton/Label")->GetComponent<ui::Text>()->text, "ZURÜCK");
    // The localization is shared by the whole process, so the language is put back for whatever
    // runs next.
    ui::Localization::Get().SetLanguage("en");
}

// Covers eight combinations, four scenes in two languages, each with a driver of its own, so no
// scene inherits the state of another.
TEST(MenuTexts, EveryTextOfTheMenuScenesFitsItsBoxInEnglishAndGermanWithALongUnicodeName) {
    for (const char* scene : {"Enter", "StoryStart", "StoryEnd", "World"})
        for (const char* language : {"en", "de"}) {
            SCOPED_TRACE(std::string(scene) + " " + language);
            MenuDriver d;
            // Chosen before the scene opens, so its texts are laid out in this language from the
            // start.
            ui::Localization::Get().SetLanguage(language);
            // twenty characters, the longest name the field takes: wide letters, a mark, Hebrew
            game::Data::Player().name = "WWWWWWWWWWWWWWWWWe\xCC\x81\xD7\xA9";
            game::Data::Player().gameEnd = true;
            d.Open(scene);
            d.Seconds(0.6f);
            GameObject* canvas = GameObject::Find("Canvas");
            ASSERT_TRUE(canvas);
            // Texts on closed pages are measured as well, since a player can open those pages
            // later.
            for (ui::Text* t : canvas->GetComponentsInChildren<ui::Text>(true)) {
                if (t->plainText().empty()) continue;
                const ui::Rect r = t->GetComponent<ui::RectTransform>()->canvasRect();
                const ui::Rect ink = text_fit::InkOf(*t, r);
                // The ink is measured against the box, whose own range is 0 to its width and
                // height, with one unit of slack on every side. In a box 200 wide, ink from -1 to
                // 201 still fits.
                EXPECT_TRUE(ink.x >= -1 && ink.y >= -1 && ink.xMax() <= r.width + 1 && ink.yMax() <= r.height + 1)
                    << "\"" << t->plainText() << "\" on " << t->gameObject()->name;
            }
            ui::Localization::Get().SetLanguage("en");
        }
}

TEST(MainController, ARecordWithoutVehiclesGetsItsFirstOneAndTheScreenSizeIsKeptOnce) {
    MenuDriver d;
    ASSERT_TRUE(game::Data::Player().vehicleList.empty());
    d.Open("World");
    // Read from the file, so the first vehicle must have been saved and not just added in memory.
    const game::PlayerData saved = game::Data::Load<game::PlayerData>();
    ASSERT_EQ(saved.vehicleList.size(), 1u);
    EXPECT_EQ(saved.vehicleList[0].name, saved.vehicle);
    auto* templ = Resources::Load<game::Vehicle>("Vehicles/" + saved.vehicle);
    ASSERT_TRUE(templ);
    // The first vehicle starts at the levels its template carries.
    EXPECT_EQ(saved.vehicleList[0].attributeList, templ->nowAttributeList);
    EXPECT_EQ(PlayerPrefs::GetInt("screenWidth"), 1280);
    // Opens the menu again on a smaller screen. The stored width must stay 1280, and the player
    // must not be given a second vehicle.
    Input::SetScreenSize({800, 600});
    SceneManager::LoadScene("World");
    d.Tick(2);
    EXPECT_EQ(PlayerPrefs::GetInt("screenWidth"), 1280) << "the size at first start";
    EXPECT_EQ(game::Data::Player().vehicleList.size(), 1u);
    // Puts the size back, since it is static state that would outlive this test.
    Input::SetScreenSize({1280, 720});
}

// A new player's first session in one process: the name, the story skipped, the world
// menu, the stage map, stage 1.1 driven by the bot to its finish line, and back on the
// stage map with stage 1.2 open. Every step is a click or a key on what the screen shows.
TEST(WholeCourse, FromAFreshStartThroughTheFirstStageBackToTheStageMapWithTheNextStageOpen) {
    MenuDriver d;
    d.Open(content::DefaultScene());
    ASSERT_EQ(d.Scene(), "Enter");
    ASSERT_TRUE(Shown("Canvas/InputPage"));
    d.Type("Ann");
    ASSERT_TRUE(d.Click("Canvas/InputPage/Card/ConfirmButton"));
    ASSERT_TRUE(d.TickUntil([&] { return d.Scene() == "StoryStart"; }, 30));
    // The story gets some ticks to start before it is skipped.
    d.Tick(30);
    ASSERT_TRUE(d.Click("Canvas/SkipButton"));
    ASSERT_TRUE(d.TickUntil([&] { return d.Scene() == "World"; }, 60)) << "back through the entry scene";
    d.Seconds(0.7f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Campaign"));
    d.Seconds(0.7f);
    const std::string stage11 = "Canvas/Modes/Campaign/Maps/1/List/1.1/StageButton";
    const std::string stage12 = "Canvas/Modes/Campaign/Maps/1/List/1.2/StageButton";
    // Stage 1.2 is on the map from the start but locked. Without this check, finding it open at
    // the end would prove nothing.
    ASSERT_FALSE(GameObject::Find(stage12)->GetComponent<ui::Button>()->IsInteractable());
    ASSERT_TRUE(d.Click(stage11));
    ASSERT_TRUE(d.TickUntil([&] { return d.Scene() == "Game"; }, 120));

    // Attached only now that the game scene is up. The bot is declared after the driver, so it is
    // destroyed before the runtime it is attached to.
    deadline::app::Bot bot;
    bot.Attach(*d.runtime);
    // Waits for either outcome, so a lost run fails at the next check instead of using up all 60 *
    // 60 * 4 = 14400 ticks.
    ASSERT_TRUE(d.TickUntil([] { return game::GameController::isFinished || game::GameController::isGameover; },
                            60 * 60 * 4));
    ASSERT_TRUE(game::GameController::isFinished) << "the bot finishes the first stage";
    ASSERT_TRUE(d.TickUntil([] { return GameObject::Find("Canvas/FinishPanel/Card/ExitButton") != nullptr; }, 300));
    d.Seconds(1.5f);
    ASSERT_TRUE(d.Click("Canvas/FinishPanel/Card/ExitButton"));
    ASSERT_TRUE(d.TickUntil([&] { return d.Scene() == "World"; }, 120));
    d.Seconds(0.7f);
    ASSERT_TRUE(WorldController::Instance);
    // Leaving a stage leads back to the stage map, not to the main page of the menu.
    EXPECT_EQ(WorldController::Instance->mode(), WorldController::Mode::Campaign);
    // Looked up afresh, because the world scene was loaded again and the objects found before the
    // run are gone.
    EXPECT_TRUE(GameObject::Find(stage12)->GetComponent<ui::Button>()->IsInteractable()) << "the next stage is open";
    const game::PlayerData saved = game::Data::Load<game::PlayerData>();
    EXPECT_EQ(saved.name, "Ann");
    EXPECT_TRUE(saved.storyStartDone);
    EXPECT_EQ(saved.newMap, "1.2");
    // The highlight ring needs a moment before its target is asked for.
    d.Seconds(1.2f);
    EXPECT_EQ(WorldController::Instance->highLightTarget(),
              GameObject::Find("Canvas/Modes/Campaign/Maps/1/List/1.2")->transform())
        << "the ring points at the stage that opened";
}

} // namespace

namespace {

// Follows one value the whole way: from the slider in the menu to the stored preference, and from
// there to the slider of the run.
TEST(SettingPanel, AnAimingSliderMovedInTheMenuIsTheOneTheRunUses) {
    MenuDriver d;
    d.Open("World");
    d.Seconds(0.6f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Setting"));
    d.Seconds(0.6f);
    GameObject* slider = GameObject::Find("Canvas/Modes/Setting/Card/Rows/AimingAccuracy/Control/Slider");
    ASSERT_TRUE(slider);
    const ui::Rect r = slider->GetComponent<ui::RectTransform>()->screenRect();
    // A point at nine tenths of the slider's width and half its height. In a slider 200 wide that
    // starts at x = 100, it is x = 280.
    const Vector2 at{r.x + r.width * 0.9f, r.y + r.height / 2};
    // Pressed and released on the same spot, so the value comes from where the track is hit and
    // not from a drag.
    d.Mouse(at, true);
    d.Mouse(at, false);
    const float chosen = slider->GetComponent<ui::Slider>()->value();
    // Looser than 0.9, since the value need not match the share of the outer width exactly. The
    // checks that follow use the value actually chosen.
    EXPECT_GT(chosen, 0.8f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(game::ShootingControl::kAccuracyKey), chosen);

    // Goes straight to the stage without the map, so the profile the scene needs is set here
    // before the load.
    game::GameController::gameProfile = game::GameProfiles::Find("1.1");
    SceneManager::LoadScene("Game");
    d.Tick(3);
    ASSERT_TRUE(game::ShootingControl::Instance && game::ShootingControl::Instance->aimingAccuracy);
    // Read from the run's own slider, which shows that the scene took up the stored value and not
    // a default.
    EXPECT_FLOAT_EQ(game::ShootingControl::Instance->aimingAccuracy->value(), chosen);
}

} // namespace

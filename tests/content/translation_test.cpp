// Every text the game shows, read in German: each scene is built once per language, and a
// text that still reads as it does in English (and is no name or unit) was left untranslated.

#include "content/Content.h"

#include "tests/game/data/TempDataDir.h"

#include "game/data/Data.h"
#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"
#include "game/run/GameProfiles.h"

#include "engine/core/Engine.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

namespace {

using namespace engine;
using game::GameController;

// the same in both languages: names of the game's things, units and symbols
const std::set<std::string> kSameInBothLanguages = {"Golf", "G", "km/h", "KM", "II", "v", "Deadline", "DEADLINE", "OK"};
// what no player sees: the render showcase of the developers and the menu's layout aid
const std::set<std::string> kNotForPlayers = {"Showcase", "DebugInfo"};

/// the object's path with each step's sibling index, so that two "Text" children differ
std::string PathOf(Transform* t) {
    std::string path;
    for (; t; t = t->parent()) {
        const int index = t->parent() ? t->GetSiblingIndex() : 0;
        path = t->gameObject()->name + "#" + std::to_string(index) + (path.empty() ? "" : "/" + path);
    }
    return path;
}

/// true when the text holds a word that is not a name or a unit
bool HasWords(const std::string& text) {
    std::string word;
    auto counts = [&] { return word.size() >= 2 && !kSameInBothLanguages.count(word); };
    for (char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '/' || c == '\'') {
            word += c;
            continue;
        }
        if (counts()) return true;
        word.clear();
    }
    return false;
}

class Translation : public ::testing::Test {
protected:
    testing_support::TempDataDir dir;
    game::PlayerData saved = game::Data::Player();
    const bool headless = (Application::SetHeadless(true), true);
    ~Translation() override {
        game::Data::Player() = saved;
        GameController::ResetStatics();
        game::SceneLoader::ResetStatics();
        Time::timeScale = 1;
    }

    /// every text of the scene `name` after a few frames in `language`, by object path
    std::map<std::string, std::string> TextsOf(const std::string& name, const std::string& language,
                                               const std::function<void()>& before = {}) {
        Runtime rt;
        content::RegisterAll();
        GameController::ResetStatics();
        game::SceneLoader::ResetStatics();
        EXPECT_TRUE(ui::Localization::Get().SetLanguage(language));
        if (before) before();
        EXPECT_TRUE(SceneManager::LoadSceneNow(name)) << name;
        for (int i = 0; i < 5; ++i) rt.Frame(1.0f / 60);
        // the panels and buttons a run shows later are opened, as a player would see them
        for (Transform* t : FindObjectsOfType<Transform>(true))
            if (!t->gameObject()->activeSelf()) t->gameObject()->SetActive(true);
        std::map<std::string, std::string> out;
        for (ui::Text* t : FindObjectsOfType<ui::Text>(true))
            if (!t->plainText().empty() && !kNotForPlayers.count(t->gameObject()->name))
                out[PathOf(t->transform())] = t->plainText();
        return out;
    }

    /// the number of German texts read
    size_t ExpectTranslated(const std::string& scene, const std::function<void()>& before = {}) {
        const auto english = TextsOf(scene, "en", before);
        const auto german = TextsOf(scene, "de", before);
        for (const auto& [path, text] : german) {
            auto en = english.find(path);
            if (en == english.end() || en->second != text || !HasWords(text)) continue;
            ADD_FAILURE() << scene << ": \"" << text << "\" on " << path << " is not translated";
        }
        return german.size();
    }
};

TEST_F(Translation, EveryTextOfEveryScene) {
    std::vector<std::string> scenes;
    {
        Runtime rt;
        content::RegisterAll();
        scenes = SceneManager::RegisteredNames();
    }
    ASSERT_GE(scenes.size(), 5u);
    for (const std::string& scene : scenes) {
        if (kNotForPlayers.count(scene)) continue;
        SCOPED_TRACE(scene);
        const size_t read = ExpectTranslated(scene);
        if (scene == "Game" || scene == "World") {
            EXPECT_GT(read, 20u) << "the walk reads the panels too";
        }
    }
}

TEST_F(Translation, TheMessageOfARunThatCannotStart) {
    ExpectTranslated("Game", [] { game::Data::Player().vehicle = "Bicycle"; });
    ExpectTranslated("Game", [] {
        game::GameProfile broken;
        broken.name = "Broken";
        broken.length = 0;
        GameController::gameProfile = game::GameProfiles::Add(broken);
    });
}

} // namespace

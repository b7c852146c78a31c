/*
 * Checks that texts follow the language, that tokens in braces are filled in, that gaps in a table
 * leave the shown text alone, and that tables load from folders. A localized text combines the
 * current table's entry for its key with its token values and is rewritten when key, token or
 * language changes. The fixture's tests start from the same two small tables, while the last test
 * builds a Runtime per case to watch how the first language is chosen.
 */
#include "engine/ui/Localization.h"
#include "engine/ui/LocalizedText.h"

#include "tests/engine/ui/UiWorld.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace ui_test {
namespace {

class Localisation : public UiWorld {
protected:
    // Bound after the UiWorld base is constructed, so whatever that sets up is there first.
    Localization& loc = Localization::Get();

    void SetUp() override {
        loc.LoadLanguage("en", R"({"Requirement": "Finish below {Percent} of the pace", "Hello": "Hi {Name}!",
                                   "Exit": "Exit"})");
        // German has no "Exit" entry; the tests for missing keys lean on that gap.
        loc.LoadLanguage("de", R"({"Requirement": "Unter {Percent} des Tempos ankommen", "Hello": "Hallo {Name}!"})");
        loc.SetLanguage("en");
    }
    Text* MakeText(const std::string& name, RectTransform* parent, const std::string& key, const std::string& shown) {
        Text* t = Widget<Text>(name, parent, {0, 0, 200, 40});
        // Set before the key, because SetKey translates at once and leaves this text standing when
        // it can't.
        t->text = shown;
        t->gameObject()->AddComponent<LocalizedText>()->SetKey(key);
        return t;
    }
};

TEST_F(Localisation, LookupsSayWhenAKeyIsMissing) {
    EXPECT_EQ(loc.Get("Exit"), "Exit");
    EXPECT_EQ(loc.Get("Nope"), std::nullopt);
    loc.SetLanguage("de");
    // There is no fallback to English: a lookup in another language has to name it.
    EXPECT_EQ(loc.Get("Exit"), std::nullopt);
    EXPECT_EQ(loc.Get("en", "Exit"), "Exit");
    EXPECT_EQ(loc.languages(), (std::vector<std::string>{"de", "en"}));
    EXPECT_FALSE(loc.SetLanguage("xx"));
    EXPECT_EQ(loc.currentLanguage(), "de");
}

TEST_F(Localisation, TextsFollowTheLanguageAndTheirTokens) {
    // a badge with its requirement text and the token object below it
    RectTransform* badge = CreateRect("Badge", root());
    Text* requirement = MakeText("Requirement", badge, "Requirement", "");
    // No tokenName is given, so the token goes by its object's name, Percent, and serves the text
    // above it.
    GameObject::Create("Percent", requirement->transform())->AddComponent<LocalizationToken>();

    // no value for the token yet: the text stays as laid out
    EXPECT_EQ(requirement->text, "");
    badge->transform()->Find("Requirement/Percent")->gameObject()->GetComponent<LocalizationToken>()->SetValue("20%");
    EXPECT_EQ(requirement->text, "Finish below 20% of the pace");
    loc.SetLanguage("de");
    EXPECT_EQ(requirement->text, "Unter 20% des Tempos ankommen");

    // a token set on the text itself, and a global one for every text
    Text* greet = MakeText("Greet", root(), "Hello", "");
    greet->GetComponent<LocalizedText>()->SetToken("Name", "Ana");
    EXPECT_EQ(greet->text, "Hallo Ana!");
    Text* story = MakeText("Story", root(), "Hello", "");
    // It lies below no text, so it can reach them only by being global; tokenName is used in place
    // of the object's name.
    auto* nameToken = GameObject::Create("NameToken")->AddComponent<LocalizationToken>();
    nameToken->tokenName = "Name";
    nameToken->global = true;
    nameToken->SetValue("Bo");
    EXPECT_EQ(story->text, "Hallo Bo!");
    // The text's own token goes before the global one.
    EXPECT_EQ(greet->text, "Hallo Ana!");

    // a hidden text catches up when shown again
    story->gameObject()->SetActive(false);
    loc.SetLanguage("en");
    EXPECT_EQ(story->text, "Hallo Bo!");
    story->gameObject()->SetActive(true);
    EXPECT_EQ(story->text, "Hi Bo!");
}

TEST_F(Localisation, AMissingKeyOrTokenKeepsTheTextAndWarnsOnce) {
    Log::Capture log;
    Text* exit = MakeText("ExitLabel", root(), "Exit", "layout text");
    EXPECT_EQ(exit->text, "Exit");
    loc.SetLanguage("de");
    EXPECT_EQ(exit->text, "Exit");
    loc.SetLanguage("en");
    // Going back to German misses the same key again; the count of 1 shows that the second miss is
    // silent.
    loc.SetLanguage("de");
    EXPECT_EQ(log.Count("\"Exit\""), 1);

    Text* greet = MakeText("Greet", root(), "Hello", "before");
    // With no value for {Name} the old text is kept whole rather than replaced by a half-filled
    // one.
    EXPECT_EQ(greet->text, "before");
    greet->GetComponent<LocalizedText>()->SetKey("Hello");
    EXPECT_EQ(log.Count("{Name}"), 1);

    // braces that are no token stay as written
    loc.LoadLanguage("de", R"({"Hello": "Hallo {Name}!", "Odd": "a {b c} {} {"})");
    // A name with a space, an empty name and a brace that is never closed are all copied through.
    greet->GetComponent<LocalizedText>()->SetKey("Odd");
    EXPECT_EQ(greet->text, "a {b c} {} {");
}

TEST_F(Localisation, TablesLoadFromTheAssetsFolder) {
    // The process id keeps runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("deadline-l10n-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    FileUtil::WriteFileAtomic((dir / "en.json").string(), R"({"LanguageName": "English", "Yes": "Yes", "N": 3})");
    FileUtil::WriteFileAtomic((dir / "fr.json").string(), R"({"Yes": "Oui"})");
    FileUtil::WriteFileAtomic((dir / "xx.json").string(), "[not a table");
    // a number beyond a double is a broken file like any other, never an abort
    FileUtil::WriteFileAtomic((dir / "yy.json").string(), "{\n  \"Yes\": \"Ja\",\n  \"N\": 1e999\n}");
    FileUtil::WriteFileAtomic((dir / "notes.txt").string(), "ignored");
    // a language's folder adds its files' texts; a key given twice keeps the first and warns
    std::filesystem::create_directories(dir / "fr");
    // Its "Yes" comes after the one in fr.json and loses, while "No" is kept.
    FileUtil::WriteFileAtomic((dir / "fr" / "b.json").string(), R"({"No": "Non", "Yes": "Oui!"})");
    FileUtil::WriteFileAtomic((dir / "fr" / "a.json").string(), R"({"Maybe": "Peut-être"})");
    std::filesystem::create_directories(dir / "de");
    // There is no de.json beside this folder, so its "Yes" has to come from the folder alone.
    FileUtil::WriteFileAtomic((dir / "de" / "x.json").string(), R"({"Yes": "Ja"})");

    Log::Capture log;
    Localization& fresh = Localization::Get();
    fresh.LoadFolder(dir.string());
    EXPECT_EQ(fresh.languages(), (std::vector<std::string>{"de", "en", "fr"})) << "neither xx nor yy";
    EXPECT_EQ(fresh.Get("de", "Yes"), "Ja");
    EXPECT_EQ(fresh.Get("fr", "Yes"), "Oui");
    EXPECT_EQ(fresh.Get("fr", "No"), "Non");
    EXPECT_EQ(fresh.Get("fr", "Maybe"), "Peut-être");
    EXPECT_EQ(log.Count("second time"), 1);
    EXPECT_EQ(log.Count("xx.json:1: is not JSON"), 1);
    EXPECT_EQ(log.Count("yy.json is not JSON"), 1);
    EXPECT_EQ(log.Count("skipped"), 1);
    // A value that is not a string yields no text, yet the rest of the table still loads.
    EXPECT_EQ(fresh.Get("en", "N"), std::nullopt);
    EXPECT_EQ(fresh.DisplayName("en"), "English");
    // fr has no LanguageName entry, so the code itself is shown.
    EXPECT_EQ(fresh.DisplayName("fr"), "fr");
    std::filesystem::remove_all(dir);

    // the game's own tables
    fresh.LoadFolder();
    EXPECT_EQ(fresh.Get("de", "Cancel"), "Abbrechen");
    EXPECT_EQ(fresh.DisplayName("de"), "Deutsch");
}

} // namespace
} // namespace ui_test

namespace ui_test {
namespace {

TEST(LocalisationStart, TheSystemLanguageIsChosenWhenThereIsATableForIt) {
    struct Case {
        const char* lang;
        const char* current;
    };
    const Case cases[] = {{"de_DE.UTF-8", "de"}, {"fr_FR.UTF-8", "en"}, {"C", "en"}};
    const char* savedAll = std::getenv("LC_ALL");
    // Copied, as a later setenv may invalidate the pointer that getenv returned.
    const std::string keepAll = savedAll ? savedAll : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        // Set before the Runtime is built, so that it starts under the case's locale; LC_ALL
        // overrides LANG and the other locale variables.
        setenv("LC_ALL", c.lang, 1);
        engine::Runtime runtime;
        Localization& loc = Localization::Get();
        // German is loaded first, so an expected "en" can't come from simply taking the first
        // table.
        loc.LoadLanguage("de", R"({"A": "a"})");
        loc.LoadLanguage("en", R"({"A": "a"})");
        EXPECT_EQ(loc.currentLanguage(), c.current);
    }
    // An unset variable differs from an empty one, so the pointer decides here, not the copied
    // string.
    if (savedAll) setenv("LC_ALL", keepAll.c_str(), 1);
    else unsetenv("LC_ALL");
}

} // namespace
} // namespace ui_test

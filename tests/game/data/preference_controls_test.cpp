/*
 * Checks that controls keep their state in PlayerPrefs between sessions, and that a slider can
 * show and hide objects by its value. The first fixture builds a knob, a marker and a volume
 * slider; its Restart saves, destroys the three, drops the preferences from memory and builds the
 * same screen again, so what then differs from the layout came from the stored file. The second
 * fixture stores nothing and drives a slider by mouse, by code or by calling the switcher
 * directly.
 */
#include "game/data/SliderPreference.h"
#include "game/data/SliderSwitcher.h"
#include "game/data/StoredPlace.h"
#include "game/data/TransformPreference.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "tests/engine/ui/UiWorld.h"
#include "tests/game/data/TempDataDir.h"

#include <fstream>

namespace {

using namespace engine;
using namespace engine::ui;
using game::SliderPreference;
using game::SliderSwitcher;
using game::TransformPreference;

/// A small settings screen rebuilt from scratch by Restart(), as a new session would:
/// a draggable knob that carries a marker along, and a volume slider.
class PreferenceControlsTest : public ui_test::UiWorld {
protected:
    // Members are constructed before the constructor body, so the first Build already works on
    // this empty folder.
    testing_support::TempDataDir data;
    RectTransform* knob = nullptr;
    RectTransform* marker = nullptr;
    TransformPreference* place = nullptr;
    Slider* slider = nullptr;
    SliderPreference* stored = nullptr;

    PreferenceControlsTest() { Build(); }

    void Build() {
        knob = Rect("Knob", root(), {0, 0}, {400, 300}, {80, 80});
        // The position refers to the pivot, so the pivot is set first. With it in the centre, a
        // drag that grabs (400, 300) and lets go at (100, 200) leaves the knob at exactly (100,
        // 200).
        knob->SetPivot({0.5f, 0.5f});
        knob->SetAnchoredPosition({400, 300});
        knob->gameObject()->AddComponent<Image>();
        place = knob->gameObject()->AddComponent<TransformPreference>();
        // Set after the component was added to an active object, so loading has to wait for the
        // Tick at the end of Build; any earlier and there would be no name to look up.
        place->saveName = "KnobPlace";
        marker = Rect("Marker", root(), {0, 0}, {50, 50}, {10, 10});
        place->updateTarget = marker;

        RectTransform* bar = Rect("Volume", root(), {0, 0}, {100, 600}, {400, 40});
        bar->gameObject()->AddComponent<Image>();
        GameObject* so = bar->gameObject();
        so->SetActive(false); // fields first, then creation, as the scenes do it
        slider = so->AddComponent<Slider>();
        slider->SetValue(0.8f); // the laid-out value
        stored = so->AddComponent<SliderPreference>();
        stored->parameterName = "Volume";
        so->SetActive(true);
        Tick();
    }

    /// the process ends (preferences saved at exit) and a new one builds the screen
    void Restart() {
        // The order matters: Save must come before Unload, which drops the values in memory, and
        // the old objects are destroyed before Build reads the file again.
        PlayerPrefs::Save();
        for (GameObject* g : {knob->gameObject(), marker->gameObject(), slider->gameObject()}) Destroy(g);
        Tick();
        PlayerPrefs::Unload();
        Build();
    }

    static Vector2 At(RectTransform* r) {
        Vector3 p = r->transform()->position();
        return {p.x, p.y};
    }
    // The bar starts at x = 100 and is 400 wide, and y = 620 is the middle of its height, so 0.25
    // gives the point (200, 620).
    Vector2 SliderPoint(float t) { return {100 + 400 * t, 620}; }
};

TEST_F(PreferenceControlsTest, ADraggedControlComesBackAtItsPlaceAndForgetRestoresTheLayout) {
    const Vector2 laidOut = At(knob);
    EXPECT_EQ(laidOut, (Vector2{400, 300})) << "no stored place: the laid-out one";
    EXPECT_EQ(At(marker), (Vector2{50, 50})) << "the marker is moved only by a load or a save";

    DragMouse({400, 300}, {100, 200}, 6);
    EXPECT_EQ(At(knob), (Vector2{100, 200}));
    EXPECT_EQ(At(marker), (Vector2{100, 200}));

    Restart();
    EXPECT_EQ(At(knob), (Vector2{100, 200}));
    EXPECT_EQ(At(marker), (Vector2{100, 200}));
    EXPECT_EQ(place->defaultPos, (Vector3{400, 300, 0})) << "the layout's place, not the stored one";

    place->Forget();
    EXPECT_EQ(At(knob), laidOut);
    EXPECT_EQ(At(marker), (Vector2{100, 200})) << "the target follows at the next load or save";
    Restart();
    EXPECT_EQ(At(knob), laidOut);
    // Without a stored place there is no load to move the marker, so the rebuilt one stands where
    // the layout puts it.
    EXPECT_EQ(At(marker), (Vector2{50, 50}));
}

TEST_F(PreferenceControlsTest, ADragIsOnDiskOnceItEnds) {
    DragMouse({400, 300}, {700, 500}, 4);
    // no clean exit this time
    PlayerPrefs::Unload();
    auto text = FileUtil::ReadFile(FileUtil::Join(data.path, "prefs.json"));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("KnobPlace"), std::string::npos);
    // After the Unload this reads the file again, so the coordinates checked are the stored ones
    // and not a copy in memory.
    EXPECT_EQ(game::ParseStoredPlace(PlayerPrefs::GetString("KnobPlace")), (Vector2{700, 500}));
}

TEST_F(PreferenceControlsTest, StoredPlacesThatCannotBeUsedLeaveTheLayoutOrAreHeldOnScreen) {
    // A place is used when x and y are both finite numbers; a further key such as z is ignored. It
    // is then held on the screen, so x = -300 becomes 0 and y = 5000 becomes 720.
    struct Case {
        const char* text;
        Vector2 expected;
    } cases[] = {
        {"", {400, 300}},
        {"not json", {400, 300}},
        {"[1, 2]", {400, 300}},
        {R"({"x": "a", "y": 2})", {400, 300}},
        {R"({"x": 5})", {400, 300}},
        {R"({"x": 1e60, "y": 2})", {400, 300}}, // too large for a float: infinite
        {R"({"x": 250, "y": 120})", {250, 120}},
        {R"({"x": 250, "y": 120, "z": 9})", {250, 120}},
        {R"({"x": -300, "y": 5000})", {0, 720}}, // a larger window's place, or a hand edit
    };
    for (const Case& c : cases) {
        PlayerPrefs::SetString("KnobPlace", c.text);
        Restart();
        EXPECT_EQ(At(knob), c.expected) << c.text;
        // The marker moves only when a stored place was accepted. An expected knob position equal
        // to the layout's therefore means "nothing loaded", so a usable stored place of (400, 300)
        // could not be added to the table as it is.
        const Vector2 kept = c.expected == Vector2{400, 300} ? Vector2{50, 50} : c.expected;
        EXPECT_EQ(At(marker), kept) << c.text;
    }
}

TEST_F(PreferenceControlsTest, ASliderValueIsStoredWhenTheFingerLiftsAndComesBackAfterARestart) {
    EXPECT_FLOAT_EQ(slider->value(), 0.8f) << "nothing stored: the laid-out value";

    // dragging without lifting stores nothing
    Mouse(SliderPoint(0.5f), true);
    Mouse(SliderPoint(0.25f), true);
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    EXPECT_FALSE(PlayerPrefs::HasKey("Volume"));
    Mouse(SliderPoint(0.25f), false);
    EXPECT_NEAR(PlayerPrefs::GetFloat("Volume"), 0.25f, 1e-4f);

    // stored on disk at once: even a session that ends without saving keeps it
    PlayerPrefs::Unload();
    // Restart is not used here because it saves first, which would hide a value that had never
    // reached the disk.
    for (GameObject* g : {knob->gameObject(), marker->gameObject(), slider->gameObject()}) Destroy(g);
    Tick();
    Build();
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
}

TEST_F(PreferenceControlsTest, StoredSliderValuesOutsideTheRangeOrOfAnotherKindAreNotTakenAsTheyStand) {
    int heard = 0;
    // Floats are held to the slider's range, so 7.5 gives 1 and -2 gives 0. A string or an int
    // does not count as a float, and the laid-out 0.8 remains. This needs a key to hold one kind
    // at a time: if the -2 outlived the SetString after it, the third case would read 0.
    struct Case {
        void (*store)();
        float expected;
    } cases[] = {
        {[] { PlayerPrefs::SetFloat("Volume", 7.5f); }, 1.0f},
        {[] { PlayerPrefs::SetFloat("Volume", -2); }, 0.0f},
        {[] { PlayerPrefs::SetString("Volume", "loud"); }, 0.8f},
        {[] { PlayerPrefs::SetInt("Volume", 0); }, 0.8f},
        {[] { PlayerPrefs::SetFloat("Volume", 0.3f); }, 0.3f},
    };
    for (const Case& c : cases) {
        c.store();
        Restart();
        EXPECT_FLOAT_EQ(slider->value(), c.expected);
    }
    // the stored value reaches the slider's listeners (a mixer slider) when enabled
    slider->onValueChanged.AddListener([&](float) { ++heard; });
    PlayerPrefs::SetFloat("Volume", 0.6f);
    // Switching off and on makes the component load again without a rebuild. The slider stands at
    // 0.3 from the last case, so 0.6 is a real change and is heard once.
    stored->SetEnabled(false);
    stored->SetEnabled(true);
    EXPECT_EQ(heard, 1);
    EXPECT_FLOAT_EQ(slider->value(), 0.6f);
}

TEST_F(PreferenceControlsTest, PreferencesThatAreNotJsonAreSetAsideAndTheLayoutUsed) {
    DragMouse({400, 300}, {100, 200}, 4);
    Mouse(SliderPoint(0.1f), true);
    Mouse(SliderPoint(0.1f), false);
    // Unloaded before the file is overwritten, so that the next reading meets the damaged text.
    PlayerPrefs::Unload();
    {
        std::ofstream f(FileUtil::Join(data.path, "prefs.json"), std::ios::trunc);
        // The text breaks off after a readable volume. The file has to be refused as a whole: the
        // slider must show 0.8 below, not 0.1.
        f << "{\"floats\": {\"Volume\": 0.1";
    }
    Log::Capture log;
    for (GameObject* g : {knob->gameObject(), marker->gameObject(), slider->gameObject()}) Destroy(g);
    Tick();
    Build();
    EXPECT_TRUE(log.Contains("kept aside"));
    EXPECT_EQ(At(knob), (Vector2{400, 300}));
    EXPECT_FLOAT_EQ(slider->value(), 0.8f);
    // Just one file, because reading the defaults writes no new prefs.json.
    EXPECT_EQ(data.Files().size(), 1u) << "the damaged file is kept under another name";
}

class SliderSwitcherTest : public ui_test::UiWorld {
protected:
    Slider* slider = nullptr;
    SliderSwitcher* switcher = nullptr;
    GameObject* low = nullptr;
    GameObject* high = nullptr;

    // The object stays inactive while its components are added and filled in, so the switcher
    // first runs with its mode and list in place. The two ranges share the end point 0.5. A
    // further call makes a new Low and High, and Shown then speaks of the latest pair.
    void Make(SliderSwitcher::Mode mode, float value) {
        low = GameObject::Create("Low");
        high = GameObject::Create("High");
        RectTransform* bar = Rect("Quality", root(), {0, 0}, {100, 100}, {400, 40});
        bar->gameObject()->AddComponent<Image>();
        bar->gameObject()->SetActive(false);
        slider = bar->gameObject()->AddComponent<Slider>();
        slider->SetValue(value);
        switcher = bar->gameObject()->AddComponent<SliderSwitcher>();
        switcher->updateMode = mode;
        switcher->switcherList = {{low, 0, 0.5f}, {high, 0.5f, 1}};
        bar->gameObject()->SetActive(true);
        Tick();
    }
    std::string Shown() const { return std::string(low->activeSelf() ? "L" : "") + (high->activeSelf() ? "H" : ""); }
    Vector2 Point(float t) { return {100 + 400 * t, 120}; }
};

TEST_F(SliderSwitcherTest, ObjectsAreShownInsideTheirInclusiveRanges) {
    Make(SliderSwitcher::Mode::OnValueChanged, 0.5f);
    EXPECT_EQ(Shown(), "LH") << "0.5 lies in both ranges";
    struct Case {
        float value;
        const char* shown;
    } cases[] = {{0, "L"}, {0.25f, "L"}, {0.5f, "LH"}, {0.75f, "H"}, {1, "H"}};
    for (const Case& c : cases) {
        switcher->UpdateSwitcher(c.value);
        EXPECT_EQ(Shown(), c.shown) << c.value;
    }
    switcher->switcherList = {{low, 0, 0.2f}, {high, 0.8f, 1}};
    switcher->UpdateSwitcher(0.5f);
    EXPECT_EQ(Shown(), "") << "a gap shows nothing";
}

TEST_F(SliderSwitcherTest, OnPointUpWaitsForTheFingerAndOnValueChangedFollowsTheDrag) {
    Make(SliderSwitcher::Mode::OnPointUp, 0.9f);
    EXPECT_EQ(Shown(), "H") << "evaluated when it first runs";
    Mouse(Point(0.9f), true);
    Mouse(Point(0.2f), true);
    EXPECT_NEAR(slider->value(), 0.2f, 1e-4f);
    EXPECT_EQ(Shown(), "H") << "not while the finger is down";
    Mouse(Point(0.2f), false);
    EXPECT_EQ(Shown(), "L");
    slider->SetValue(0.9f);
    EXPECT_EQ(Shown(), "L") << "a change from code waits for the next lift too";

    // The first slider has to go before the second is built in the same place, or both would lie
    // under the pointer.
    Destroy(slider->gameObject());
    Tick();
    Make(SliderSwitcher::Mode::OnValueChanged, 0.9f);
    Mouse(Point(0.9f), true);
    Mouse(Point(0.2f), true);
    EXPECT_EQ(Shown(), "L");
    slider->SetValue(0.7f);
    EXPECT_EQ(Shown(), "H");
}

} // namespace

// The Setting panel of the world menu as a player uses it: sliders dragged with the pointer,
// the one resolution suggestion, hand-edited values held in range, and everything still
// there when the game is started again in a new process.

#include "tests/content/MenuDriver.h"

#include "content/audio/AudioContent.h"

#include "game/audio/AudioMixerSlider.h"
#include "game/front/ResolutionSlider.h"
#include "game/world/WorldController.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/render/Screen.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

namespace {

using namespace engine;
using menu_test::MenuDriver;

// The paths below are built from this one, so it must stay first: constants in one file are
// initialised from top to bottom.
const std::string kCard = "Canvas/Modes/Setting/Card/";
const std::string kMaster = kCard + "Sound/MasterVolume/Control/Slider";
const std::string kMusic = kCard + "Sound/MusicVolume/Control/Slider";
const std::string kEffects = kCard + "Sound/EffectVolume/Control/Slider";
const std::string kResolution = kCard + "Sound/Resolution/Control/Slider";
const std::string kAccuracy = kCard + "Rows/AimingAccuracy/Control/Slider";
const std::string kLockOn = kCard + "Rows/AutoLockon/Control/Slider";

/// the slider at `path`, shown or not (the panel may be faded out)
ui::Slider* SliderAt(const std::string& path) {
    GameObject* canvas = GameObject::Find("Canvas");
    // Cuts off the leading "Canvas/", which the path must therefore begin with, and searches from
    // the canvas so that a slider in a hidden panel is found.
    Transform* t = canvas ? canvas->transform()->Find(path.substr(std::string("Canvas/").size())) : nullptr;
    return t ? t->GetComponent<ui::Slider>() : nullptr;
}

float MixerDb(const char* parameter) {
    // 99 is a level none of the checks expects, so a parameter that was not read cannot pass for a
    // real volume.
    float db = 99;
    EXPECT_TRUE(content::audio::Mixer()->GetFloat(parameter, db)) << parameter;
    return db;
}

/// the span the knob travels along, in screen pixels
ui::Rect Travel(const std::string& path) {
    return SliderAt(path)->transform()->Find("Handle Slide Area")->GetComponent<ui::RectTransform>()->screenRect();
}

/// presses the slider's middle, drags to fraction `t` of its travel and lets go
void DragSlider(MenuDriver& d, const std::string& path, float t) {
    const ui::Rect r = Travel(path);
    // The target is measured along the knob's travel, not the whole slider: with a travel from x =
    // 100 and 200 wide, t = 0.25 aims at x = 150.
    const Vector2 from{r.x + r.width / 2, r.y + r.height / 2}, to{r.x + r.width * t, from.y};
    d.Mouse(from, true);
    for (int i = 1; i <= 4; ++i) d.Mouse(from + (to - from) * (i / 4.0f), true);
    d.Mouse(to, false);
}

// The first wait lets the menu finish appearing before the click, the second lets the panel open
// before a test uses its sliders.
void OpenSettings(MenuDriver& d) {
    d.Open("World");
    d.Seconds(0.6f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Setting"));
    d.Seconds(0.6f);
}

TEST(SettingPanel, VolumesFollowTheSlidersIntoTheMixerAndAreStoredWhenTheFingerLifts) {
    MenuDriver d;
    OpenSettings(d);
    EXPECT_FLOAT_EQ(SliderAt(kMaster)->value(), 1) << "full volume until the player says otherwise";
    EXPECT_NEAR(MixerDb("MasterVolume"), 0, 1e-4f);

    const ui::Rect r = Travel(kMusic);
    d.Mouse({r.x + r.width / 2, r.y + r.height / 2}, true);
    d.Mouse({r.x + r.width * 0.25f, r.y + r.height / 2}, true);
    // A quarter of full amplitude is about -12 dB. The tolerance leaves room for a knob position
    // that comes from the pointer's place.
    EXPECT_NEAR(MixerDb("MusicVolume"), game::AudioMixerSlider::Pa2Db(0.25f), 0.2f) << "heard while dragging";
    EXPECT_FALSE(PlayerPrefs::HasKey("MusicVolume")) << "stored only when the finger lifts";
    d.Mouse({r.x + r.width * 0.25f, r.y + r.height / 2}, false);
    EXPECT_NEAR(PlayerPrefs::GetFloat("MusicVolume"), 0.25f, 0.01f);
}

TEST(SettingPanel, KeysChangeAFocusedSliderAndTheValueIsStoredAtOnce) {
    MenuDriver d;
    OpenSettings(d);
    d.Key(Key::Down); // the focus shows
    ui::EventSystem::Get().SetSelectedGameObject(SliderAt(kMusic)->gameObject());
    // Three presses bring the slider from 1 to 0.7, a step of 0.1 each.
    for (int i = 0; i < 3; ++i) d.Key(Key::Left);
    EXPECT_NEAR(SliderAt(kMusic)->value(), 0.7f, 1e-5f);
    // A key has no lifting finger to wait for, so the value must be in the preferences right after
    // the presses.
    EXPECT_NEAR(PlayerPrefs::GetFloat("MusicVolume"), 0.7f, 1e-5f);
    EXPECT_NEAR(MixerDb("MusicVolume"), game::AudioMixerSlider::Pa2Db(0.7f), 1e-3f);
}

TEST(SettingPanel, TheResolutionIsSuggestedOnceTwoSecondsAfterTheFirstStartAndItsBandShown) {
    MenuDriver d;
    d.Open("World");
    ui::Slider* res = SliderAt(kResolution);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->minValue(), 0.5f);
    // 1.8 seconds lie before the two-second mark and the 0.4 added below go past it to 2.2, so the
    // two checks enclose the moment of the suggestion.
    d.Seconds(1.8f);
    EXPECT_FALSE(PlayerPrefs::HasKey("RenderScale"));
    d.Seconds(0.4f);
    // a headless run measures exactly 60 frames per second: (60 - 6) / 60
    EXPECT_NEAR(res->value(), 0.9f, 0.02f);
    EXPECT_NEAR(PlayerPrefs::GetFloat("RenderScale"), res->value(), 1e-6f);
    EXPECT_NEAR(ScalableBufferManager::widthScaleFactor(), res->value(), 1e-6f);
    EXPECT_EQ(PlayerPrefs::GetInt("SuggestResolution"), 1);

    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Setting"));
    d.Seconds(0.6f);
    // Looks the lamp up from the canvas, as it may be hidden. A lamp that does not exist counts as
    // dark.
    auto lit = [](const char* band) {
        Transform* t = GameObject::Find("Canvas")->transform()->Find("Modes/Setting/Card/Sound/Quality/" +
                                                                     std::string(band) + "/Lit");
        return t && t->gameObject()->activeSelf();
    };
    // The suggestion lies close to the 0.9 border and may fall on either side of it, so the
    // expected lamps are worked out from the actual value. Exactly on a border, both neighbouring
    // bands are lit.
    const float v = res->value();
    EXPECT_EQ(lit("Low"), v <= 0.7f);
    EXPECT_EQ(lit("Medium"), v >= 0.7f && v <= 0.9f);
    EXPECT_EQ(lit("High"), v >= 0.9f);
    // The slider runs from 0.5 to 1, so a tenth of its travel is 0.5 + 0.1 * 0.5 = 0.55, inside
    // the Low band.
    DragSlider(d, kResolution, 0.1f);
    EXPECT_TRUE(lit("Low"));
    EXPECT_FALSE(lit("High"));
    EXPECT_NEAR(ScalableBufferManager::widthScaleFactor(), 0.55f, 0.01f) << "applied when the finger lifts";

    // the next start suggests nothing: the player's choice stays
    d.Open("World");
    // Three seconds is well past the moment at which a first start would have changed the value.
    // The slider is looked up again because the scene was opened anew.
    d.Seconds(3);
    EXPECT_NEAR(SliderAt(kResolution)->value(), 0.55f, 0.01f);
    // The render scale belongs to the process and not to the scene, so it is put back to full size
    // for the tests that follow.
    ScalableBufferManager::ResizeBuffers(1, 1);
}

TEST(SettingPanel, HandEditedValuesOutsideTheRangesAreHeldInsideThem) {
    MenuDriver d;
    // One value below its range, one above, one negative and one that is no number at all. The
    // suggestion is marked as done so that it cannot replace the resolution under test.
    PlayerPrefs::SetFloat("RenderScale", 0.2f);
    PlayerPrefs::SetFloat("MasterVolume", 4);
    PlayerPrefs::SetFloat("EffectVolume", -1);
    PlayerPrefs::SetString("MusicVolume", "loud");
    PlayerPrefs::SetInt("SuggestResolution", 1);
    PlayerPrefs::Save();
    // Unloading after the save makes the menu read the values from the file, the way it meets
    // hand-edited ones.
    PlayerPrefs::Unload();
    d.Open("World");
    d.Tick(2);
    EXPECT_EQ(SliderAt(kResolution)->value(), 0.5f);
    EXPECT_EQ(ScalableBufferManager::widthScaleFactor(), 0.5f);
    EXPECT_EQ(SliderAt(kMaster)->value(), 1);
    EXPECT_EQ(SliderAt(kEffects)->value(), 0);
    // Zero amplitude has no finite decibel value, so the mixer is expected at its floor of -80.
    EXPECT_EQ(MixerDb("EffectVolume"), -80);
    EXPECT_EQ(SliderAt(kMusic)->value(), 1) << "not a number: the laid-out value";
    ScalableBufferManager::ResizeBuffers(1, 1);
}

TEST(SettingPanel, AProcessStartsAtTheStoredVolumesBeforeAnyMenuIsBuilt) {
    // a stage started from the command line never builds the settings panel
    testing_support::TempDataDir folder;
    PlayerPrefs::SetFloat("MusicVolume", 0.5f);
    PlayerPrefs::SetFloat("EffectVolume", 7); // hand-edited
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Unload();
    const pid_t pid = fork(); // the mixer is made once per process
    if (pid == 0) {
        Runtime rt;
        content::RegisterAll();
        // The expected levels are about -6, 0 and 0, so starting at 1 lets a parameter that was
        // not read fail the check.
        float music = 1, effects = 1, master = 1;
        const auto& m = content::audio::Mixer();
        m->GetFloat("MusicVolume", music);
        m->GetFloat("EffectVolume", effects);
        m->GetFloat("MasterVolume", master);
        // Half amplitude is 20 * log10(0.5) = -6.0206 dB. The stored 7 is held at 1, which is 0
        // dB, and nothing was stored for the master.
        const bool ok = std::abs(music + 6.0206f) < 0.01f && effects == 0 && master == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "music at half amplitude, effects held at full, master untouched";
}

/// the places and values one session leaves
struct Left {
    float master, music, resolution;
    Vector3 joystick;
};

// One process changes the settings through the panel's own pointer events and ends as the
// game does; the next process shows them.
TEST(SettingPanel, EverySettingIsThereInTheNextProcess) {
    // Created before the fork, so both processes know the same folder.
    testing_support::TempDataDir shared;
    const std::string folder = shared.path;
    const pid_t pid = fork();
    if (pid == 0) {
        int failed = 0;
        {
            MenuDriver d;
            // Set after the driver is built, so that the shared folder is the one in force. The
            // preferences are then unloaded so that nothing read earlier is carried into it.
            Application::SetPersistentDataPath(folder);
            PlayerPrefs::Unload();
            OpenSettings(d);
            // The suggestion has to be over before the resolution is dragged, or it could
            // overwrite the player's value.
            d.Seconds(2); // past the suggestion
            DragSlider(d, kMaster, 0.3f);
            DragSlider(d, kMusic, 0.6f);
            DragSlider(d, kResolution, 0.4f);
            DragSlider(d, kAccuracy, 0.8f);
            DragSlider(d, kLockOn, 0.0f);
            // the stage controls arranged from the menu
            if (!d.Click(kCard + "Rows/ArrangeHud/ArrangeButton")) ++failed;
            GameObject* handle = GameObject::Find("Canvas/HudLayout/HudJoystick");
            // An ASSERT would leave the test body inside the child process, so a missing handle is
            // counted and reported through the exit status instead.
            if (!handle) {
                ++failed;
            } else {
                const Vector2 from = handle->GetComponent<ui::RectTransform>()->screenRect().center();
                d.Mouse(from, true);
                for (int i = 1; i <= 5; ++i) d.Mouse(from + (Vector2{500, 260} - from) * (i / 5.0f), true);
                d.Mouse({500, 260}, false);
            }
            if (!d.Click("Canvas/HudLayout/DoneButton")) ++failed;
            PlayerPrefs::Save(); // as the game loop does when it ends
        }
        // The parent sees nothing of this process but its exit status. Missed steps give 1 to 3,
        // and a failed expectation adds 100, so the number tells the two apart.
        _exit(failed + (::testing::Test::HasFailure() ? 100 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the first session could not change the settings";

    MenuDriver d;
    Application::SetPersistentDataPath(folder);
    PlayerPrefs::Unload();
    d.Open("World");
    d.Seconds(3);
    EXPECT_NEAR(SliderAt(kMaster)->value(), 0.3f, 0.01f);
    // Near 0.3 an error of 0.01 in the slider is about 0.3 dB, so this tolerance matches the one
    // on the slider above.
    EXPECT_NEAR(MixerDb("MasterVolume"), game::AudioMixerSlider::Pa2Db(0.3f), 0.3f);
    EXPECT_NEAR(SliderAt(kMusic)->value(), 0.6f, 0.01f);
    EXPECT_NEAR(SliderAt(kResolution)->value(), 0.7f, 0.01f) << "0.5 + 0.4 of the way to 1; no new suggestion";
    EXPECT_NEAR(ScalableBufferManager::widthScaleFactor(), 0.7f, 0.01f);
    EXPECT_NEAR(SliderAt(kAccuracy)->value(), 0.8f, 0.01f);
    EXPECT_EQ(SliderAt(kLockOn)->value(), 0);

    // and the stage's HUD has the joystick where the menu put it
    game::GameController::gameProfile = game::GameProfiles::Find("1.1");
    // The stage is another scene with controls of its own, so finding the joystick there shows
    // that the menu's layout screen and the stage share the stored place.
    d.Open("Game");
    d.Tick(2);
    Transform* stick = GameObject::Find("Canvas")->transform()->Find("Controls/MoveJoystick");
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->position(), (Vector3{500, 260, 0}));
    ScalableBufferManager::ResizeBuffers(1, 1);
}

} // namespace

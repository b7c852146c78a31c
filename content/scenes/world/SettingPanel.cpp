// The Setting panel: the player's name, the language, the volume sliders and the version.

#include "content/audio/AudioContent.h"
#include "content/scenes/Widgets.h"
#include "content/scenes/world/SettingSliders.h"
#include "content/scenes/world/WorldPanels.h"

#include "game/audio/AudioMixerSlider.h"
#include "game/data/SliderPreference.h"
#include "game/front/EnterController.h"
#include "game/front/ResolutionSlider.h"
#include "game/front/Setting.h"
#include "game/vehicle/ShootingControl.h"

namespace content::scenes::world {

using namespace engine;
using namespace engine::ui;

namespace {

constexpr float kRowHeight = 56;
constexpr float kRowWidth = 540;
constexpr float kLabelWidth = 190;

/// a row of a column: its caption on the left, the control's place on the right
RectTransform* Row(Transform* rows, const std::string& name, const std::string& key, int index) {
    RectTransform* row = Box(name, rows, {0.5f, 1}, {0, -index * (kRowHeight + 10)}, {kRowWidth, kRowHeight});
    Label(Box("Caption", row->transform(), {0, 0.5f}, {0, 0}, {kLabelWidth, kRowHeight}), key, 20,
          TextAnchor::MiddleLeft, palette::kDim, false);
    return Box("Control", row->transform(), {1, 0.5f}, {0, 0}, {kRowWidth - kLabelWidth - 10, kRowHeight - 8});
}

/// a slider across the row's control place, its knob inside the row at both ends
Slider* StyledSlider(RectTransform* place) {
    constexpr float kKnob = 28;
    const Vector2 size = place->sizeDelta();
    Slider* s = CreateSlider("Slider", place, {size.x, 20});
    // the knob stays inside the row at both ends
    auto* slide = s->transform()->Find("Handle Slide Area")->GetComponent<RectTransform>();
    slide->SetOffsetMin({kKnob / 2, 0});
    slide->SetOffsetMax({-kKnob / 2, 0});
    auto* knob = s->transform()->Find("Handle Slide Area/Handle")->GetComponent<RectTransform>();
    knob->SetSizeDelta({kKnob, kKnob});

    s->transform()->Find("Background")->GetComponent<Image>()->color = {0.25f, 0.26f, 0.3f, 1};
    s->transform()->Find("Fill Area/Fill")->GetComponent<Image>()->color = palette::kAccent;
    s->transform()->Find("Handle Slide Area/Handle")->GetComponent<Image>()->color = palette::kText;
    return s;
}

/// a slider whose value lives in the stored preferences under `key`
Slider* PreferenceSlider(RectTransform* place, const char* key, float min, float max, float fallback, bool whole) {
    Slider* s = StyledSlider(place);
    s->wholeNumbers = whole;
    s->SetRange(min, max);
    s->SetValueWithoutNotify(fallback);
    s->gameObject()->AddComponent<game::SliderPreference>()->parameterName = key;
    return s;
}

void VolumeSlider(RectTransform* place, const std::string& parameter) {
    Slider* s = StyledSlider(place);
    s->SetRange(0, 1);
    s->SetValueWithoutNotify(1);
    auto* mixer = s->gameObject()->AddComponent<game::AudioMixerSlider>();
    mixer->audioMixer = content::audio::Mixer();
    mixer->parameterName = parameter;
    s->gameObject()->AddComponent<game::SliderPreference>()->parameterName = parameter;
}

} // namespace

void BuildSettingPanel(RectTransform* panel, WorldBuild& b) {
    PanelTitle(panel, "World/SettingTitle");
    // clear of the title above and the back button below
    RectTransform* card = Box("Card", panel->transform(), {0.5f, 0.5f}, {0, 4}, {1180, 490});
    Fill(card, palette::kPanel);
    // the player and the controls on the left, the sound on the right
    Transform* rows = Box("Rows", card->transform(), {0, 1}, {24, -24}, {kRowWidth, 400})->transform();
    Transform* sound = Box("Sound", card->transform(), {1, 1}, {-24, -24}, {kRowWidth, 400})->transform();

    RectTransform* namePlace = Row(rows, "Name", "Setting/Name", 0);
    InputField* name = CreateInputField("PlayerName", namePlace, namePlace->sizeDelta());
    name->characterLimit = game::kPlayerNameLimit;
    name->GetComponent<Image>()->color = {0.93f, 0.93f, 0.95f, 1};
    // the longest name fits the field
    if (auto* t = name->textComponent.get()) t->fontSize = 18;

    RectTransform* languagePlace = Row(rows, "Language", "Setting/Language", 1);
    Dropdown* language = CreateDropdown("LanguageDropdown", languagePlace, languagePlace->sizeDelta());
    language->GetComponent<Image>()->color = {0.93f, 0.93f, 0.95f, 1};
    language->gameObject()->AddComponent<game::LanguageDropdown>();

    // the aiming of the gun, read by the run from the same preferences
    using game::ShootingControl;
    PreferenceSlider(Row(rows, "AimingSensitivity", "Setting/AimingSensitivity", 2), ShootingControl::kSensitivityKey,
                     0.2f, 3, ShootingControl::kDefaultSensitivity, false);
    PreferenceSlider(Row(rows, "AimingAccuracy", "Setting/AimingAccuracy", 3), ShootingControl::kAccuracyKey, 0, 1,
                     ShootingControl::kDefaultAccuracy, false);
    PreferenceSlider(Row(rows, "AutoLockon", "Setting/AutoLockon", 4), ShootingControl::kAutoLockonKey, 0, 1,
                     ShootingControl::kDefaultAutoLockon, true);
    // the stage's on-screen controls, arranged over the menu
    ArrangeHudButton(Box("ArrangeHud", rows, {0.5f, 1}, {0, -5 * (kRowHeight + 10) - 4}, {kRowWidth, kRowHeight}), b);

    const struct {
        const char* name;
        const char* key;
        const char* parameter;
    } volumes[] = {{"MasterVolume", "Setting/MasterVolume", "MasterVolume"},
                   {"MusicVolume", "Setting/MusicVolume", "MusicVolume"},
                   {"EffectVolume", "Setting/EffectVolume", "EffectVolume"},
                   {"UIVolume", "Setting/UIVolume", "UIVolume"}};
    int index = 0;
    for (const auto& v : volumes) VolumeSlider(Row(sound, v.name, v.key, index++), v.parameter);

    // the render scale under the sound, the band it falls in below it; the world menu asks
    // it once for a suggestion from the frame rate. The stored value is put on the slider
    // before the scale is applied, so that the stored scale reaches the render buffers.
    Slider* scale = StyledSlider(Row(sound, "Resolution", "Setting/Resolution", index));
    scale->SetValueWithoutNotify(1);
    scale->gameObject()->AddComponent<game::SliderPreference>()->parameterName = "RenderScale";
    b.world->resolutionSlider = scale->gameObject()->AddComponent<game::ResolutionSlider>();
    QualityBands(scale, Box("Quality", sound, {1, 1}, {0, -(index + 1) * (kRowHeight + 10) + 4},
                            {kRowWidth - kLabelWidth - 10, 30}));

    Text* version = Label(Box("Version", card->transform(), {1, 0}, {-20, 14}, {300, 30}), "", 18,
                          TextAnchor::MiddleRight, palette::kDim, false);
    auto* setting = panel->gameObject()->AddComponent<game::Setting>();
    setting->versionNumber = version;
    setting->playerName = name;
    BackButton(panel, b);
}

} // namespace content::scenes::world

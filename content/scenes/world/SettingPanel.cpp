// The Setting panel: the player's name, the language, the volume sliders and the version.

#include "content/audio/AudioContent.h"
#include "content/scenes/Widgets.h"
#include "content/scenes/world/WorldPanels.h"

#include "game/audio/AudioMixerSlider.h"
#include "game/data/SliderPreference.h"
#include "game/front/EnterController.h"
#include "game/front/Setting.h"

namespace content::scenes::world {

using namespace engine;
using namespace engine::ui;

namespace {

constexpr float kRowHeight = 56;
constexpr float kLabelWidth = 250;

/// a row of the card: its caption on the left, the control's place on the right
RectTransform* Row(Transform* rows, const std::string& name, const std::string& key, int index) {
    RectTransform* row = Box(name, rows, {0.5f, 1}, {0, -index * (kRowHeight + 10)}, {700, kRowHeight});
    Label(Box("Caption", row->transform(), {0, 0.5f}, {0, 0}, {kLabelWidth, kRowHeight}), key, 22,
          TextAnchor::MiddleLeft, palette::kDim, false);
    return Box("Control", row->transform(), {1, 0.5f}, {0, 0}, {700 - kLabelWidth - 10, kRowHeight - 8});
}

void VolumeSlider(RectTransform* place, const std::string& parameter) {
    constexpr float kKnob = 28;
    const Vector2 size = place->sizeDelta();
    Slider* s = CreateSlider("Slider", place, {size.x, 20});
    // the knob stays inside the row at both ends
    auto* slide = s->transform()->Find("Handle Slide Area")->GetComponent<RectTransform>();
    slide->SetOffsetMin({kKnob / 2, 0});
    slide->SetOffsetMax({-kKnob / 2, 0});
    auto* knob = s->transform()->Find("Handle Slide Area/Handle")->GetComponent<RectTransform>();
    knob->SetSizeDelta({kKnob, kKnob});

    s->SetRange(0, 1);
    s->SetValueWithoutNotify(1);
    s->transform()->Find("Background")->GetComponent<Image>()->color = {0.25f, 0.26f, 0.3f, 1};
    s->transform()->Find("Fill Area/Fill")->GetComponent<Image>()->color = palette::kAccent;
    s->transform()->Find("Handle Slide Area/Handle")->GetComponent<Image>()->color = palette::kText;
    auto* mixer = s->gameObject()->AddComponent<game::AudioMixerSlider>();
    mixer->audioMixer = content::audio::Mixer();
    mixer->parameterName = parameter;
    s->gameObject()->AddComponent<game::SliderPreference>()->parameterName = parameter;
}

} // namespace

void BuildSettingPanel(RectTransform* panel, WorldBuild& b) {
    PanelTitle(panel, "World/SettingTitle");
    RectTransform* card = Box("Card", panel->transform(), {0.5f, 0.5f}, {0, -16}, {760, 540});
    Fill(card, palette::kPanel);
    Transform* rows = Box("Rows", card->transform(), {0.5f, 1}, {0, -24}, {700, 470})->transform();

    RectTransform* namePlace = Row(rows, "Name", "Setting/Name", 0);
    InputField* name = CreateInputField("PlayerName", namePlace, namePlace->sizeDelta());
    name->characterLimit = game::kPlayerNameLimit;
    name->GetComponent<Image>()->color = {0.93f, 0.93f, 0.95f, 1};

    RectTransform* languagePlace = Row(rows, "Language", "Setting/Language", 1);
    Dropdown* language = CreateDropdown("LanguageDropdown", languagePlace, languagePlace->sizeDelta());
    language->GetComponent<Image>()->color = {0.93f, 0.93f, 0.95f, 1};
    language->gameObject()->AddComponent<game::LanguageDropdown>();

    // volumes; the other sliders of the settings join below them
    const struct {
        const char* name;
        const char* key;
        const char* parameter;
    } volumes[] = {{"MasterVolume", "Setting/MasterVolume", "MasterVolume"},
                   {"MusicVolume", "Setting/MusicVolume", "MusicVolume"},
                   {"EffectVolume", "Setting/EffectVolume", "EffectVolume"},
                   {"UIVolume", "Setting/UIVolume", "UIVolume"}};
    int index = 2;
    for (const auto& v : volumes) VolumeSlider(Row(rows, v.name, v.key, index++), v.parameter);

    Text* version = Label(Box("Version", card->transform(), {1, 0}, {-20, 14}, {300, 30}), "", 18,
                          TextAnchor::MiddleRight, palette::kDim, false);
    auto* setting = panel->gameObject()->AddComponent<game::Setting>();
    setting->versionNumber = version;
    setting->playerName = name;
    BackButton(panel, b);
}

} // namespace content::scenes::world

// The Setting panel's sliders: the four volumes, the render scale with its quality band,
// and the way to arrange the game's on-screen controls. Every value is kept in the stored
// preferences and comes back in the next session.

#include "content/scenes/world/SettingSliders.h"

#include "content/audio/AudioContent.h"
#include "content/scenes/HudLayout.h"
#include "content/scenes/Widgets.h"

#include "game/audio/AudioMixerSlider.h"
#include "game/data/SliderPreference.h"
#include "game/data/SliderSwitcher.h"
#include "game/front/ResolutionSlider.h"

#include "engine/ui/Factory.h"

namespace content::scenes::world {

using namespace engine;
using namespace engine::ui;

namespace {

constexpr float kRowHeight = 58;
constexpr float kColumnWidth = 310;
constexpr Vector2 kSliderSize{290, 20};
constexpr float kKnob = 26;

/// a caption over a slider that keeps its value under `key`; `value` is the laid-out one
Slider* SliderRow(RectTransform* column, const char* name, const char* caption, int row, float value,
                  const std::string& key) {
    RectTransform* r = Box(name, column->transform(), {0, 1}, {0, -row * kRowHeight}, {kColumnWidth, kRowHeight});
    Label(Box("Caption", r->transform(), {0, 1}, {0, 0}, {kColumnWidth, 24}), caption, 18, TextAnchor::MiddleLeft,
          palette::kDim, false);
    Slider* s = CreateSlider("Slider", r, kSliderSize);
    RectTransform* srt = s->rectTransform();
    srt->SetAnchors({0, 0}, {0, 0});
    srt->SetPivot({0, 0});
    srt->SetAnchoredPosition({4, 8});
    // the knob stays inside the slider at both ends
    auto* slide = s->transform()->Find("Handle Slide Area")->GetComponent<RectTransform>();
    slide->SetOffsetMin({kKnob / 2, 0});
    slide->SetOffsetMax({-kKnob / 2, 0});
    auto* knob = s->transform()->Find("Handle Slide Area/Handle")->GetComponent<RectTransform>();
    knob->SetSizeDelta({kKnob, kKnob - kSliderSize.y}); // the slide area gives the height
    s->transform()->Find("Background")->GetComponent<Image>()->color = {0.25f, 0.26f, 0.3f, 1};
    s->transform()->Find("Fill Area/Fill")->GetComponent<Image>()->color = palette::kAccent;
    knob->GetComponent<Image>()->color = palette::kText;
    s->SetValueWithoutNotify(value);
    // the stored value first: the components after it see it when they are enabled
    s->gameObject()->AddComponent<game::SliderPreference>()->parameterName = key;
    return s;
}

RectTransform* Column(RectTransform* area, const char* name, const char* heading, int index) {
    RectTransform* c = Box(name, area->transform(), {0, 1}, {index * (kColumnWidth + 25), 0}, {kColumnWidth, 330});
    Label(Box("Heading", c->transform(), {0, 1}, {0, 0}, {kColumnWidth, 30}), heading, 22, TextAnchor::MiddleLeft,
          palette::kAccent);
    return Box("Items", c->transform(), {0, 1}, {0, -36}, {kColumnWidth, 294});
}

void Volume(RectTransform* column, const char* name, const char* caption, int row, const char* parameter) {
    Slider* s = SliderRow(column, name, caption, row, 1, parameter);
    auto* m = s->gameObject()->AddComponent<game::AudioMixerSlider>();
    m->audioMixer = content::audio::Mixer();
    m->parameterName = parameter;
}

/// the render scale and, beside it, the band it falls in
game::ResolutionSlider* Resolution(RectTransform* column, int row) {
    Slider* s = SliderRow(column, "Resolution", "Setting/Resolution", row, 1, "RenderScale");
    auto* res = s->gameObject()->AddComponent<game::ResolutionSlider>();
    auto* bands = s->gameObject()->AddComponent<game::SliderSwitcher>();
    bands->updateMode = game::SliderSwitcher::Mode::OnValueChanged;
    RectTransform* chips = Box("Quality", column->transform(), {0, 1}, {0, -(row + 1) * kRowHeight + 4}, {kColumnWidth, 30});
    struct Band {
        const char* name;
        const char* key;
        float min, max;
    } const list[] = {{"Low", "Setting/Low", 0.5f, 0.7f}, {"Medium", "Setting/Medium", 0.7f, 0.9f},
                      {"High", "Setting/High", 0.9f, 1}};
    for (int i = 0; i < 3; ++i) {
        RectTransform* chip = Box(list[i].name, chips->transform(), {0, 0.5f}, {4 + i * 100.0f, 0}, {96, 30});
        Fill(chip, {0.2f, 0.22f, 0.27f, 1});
        // the lit face of the band the scale is in; both neighbours light up on a boundary
        RectTransform* lit = Stretch("Lit", chip->transform());
        Fill(lit, palette::kAccent);
        Label(Stretch("Label", chip->transform()), list[i].key, 16);
        bands->switcherList.push_back({lit->gameObject(), list[i].min, list[i].max});
    }
    return res;
}

} // namespace

void BuildSettingSliders(RectTransform* area, WorldBuild& b) {
    RectTransform* sound = Column(area, "Sound", "Setting/Sound", 0);
    Volume(sound, "Master", "Setting/MasterVolume", 0, "MasterVolume");
    Volume(sound, "Music", "Setting/MusicVolume", 1, "MusicVolume");
    Volume(sound, "Effects", "Setting/EffectVolume", 2, "EffectVolume");
    Volume(sound, "Interface", "Setting/UIVolume", 3, "UIVolume");

    RectTransform* display = Column(area, "Display", "Setting/Display", 1);
    b.world->resolutionSlider = Resolution(display, 0);
    // the game's HUD, arranged over the menu at the places it has in a stage
    Button* arrange = MenuButton("ArrangeButton", display->transform(), {0, 0}, {0, 0}, {kColumnWidth, 56},
                                 "Setting/ArrangeHud", palette::kButton, 20);
    game::HudLayoutEditor* editor = BuildHudLayout(b.canvas, GameHudControls(nullptr, nullptr, nullptr), nullptr);
    arrange->onClick.AddBinding(editor, "Open");
}

} // namespace content::scenes::world

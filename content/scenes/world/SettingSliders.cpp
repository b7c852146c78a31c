// The quality band of the render scale, and the stage controls arranged from the menu.

#include "content/scenes/world/SettingSliders.h"

#include "content/scenes/HudLayout.h"
#include "content/scenes/Widgets.h"

#include "game/data/SliderSwitcher.h"

namespace content::scenes::world {

using namespace engine;
using namespace engine::ui;

void QualityBands(Slider* scale, RectTransform* place) {
    auto* bands = scale->gameObject()->AddComponent<game::SliderSwitcher>();
    // lit while the knob moves, though the scale is applied only when it is let go
    bands->updateMode = game::SliderSwitcher::Mode::OnValueChanged;
    struct Band {
        const char* name;
        const char* key;
        float min, max;
    } const list[] = {{"Low", "Setting/Low", 0.5f, 0.7f}, {"Medium", "Setting/Medium", 0.7f, 0.9f},
                      {"High", "Setting/High", 0.9f, 1}};
    const float width = (place->sizeDelta().x - 8) / 3;
    for (int i = 0; i < 3; ++i) {
        RectTransform* chip = Box(list[i].name, place->transform(), {0, 0.5f}, {i * (width + 4), 0}, {width, 28});
        Fill(chip, {0.2f, 0.22f, 0.27f, 1});
        // both neighbours light up on a boundary
        RectTransform* lit = Stretch("Lit", chip->transform());
        Fill(lit, palette::kAccent);
        Label(Stretch("Label", chip->transform()), list[i].key, 15);
        bands->switcherList.push_back({lit->gameObject(), list[i].min, list[i].max});
    }
}

void ArrangeHudButton(RectTransform* place, WorldBuild& b) {
    Button* arrange = MenuButton("ArrangeButton", place->transform(), {0.5f, 0.5f}, {0, 0}, place->sizeDelta(),
                                 "Setting/ArrangeHud", palette::kButton, 20);
    // the same handles as in a stage, at the places the stage lays its controls out
    game::HudLayoutEditor* editor = BuildHudLayout(b.canvas, GameHudControls(nullptr, nullptr, nullptr), nullptr);
    arrange->onClick.AddBinding(editor, "Open");
}

} // namespace content::scenes::world

// The Setting panel: the player's name, the language, the volume sliders and the version.

#include "content/scenes/Widgets.h"
#include "content/scenes/world/SettingSliders.h"
#include "content/scenes/world/WorldPanels.h"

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

} // namespace

void BuildSettingPanel(RectTransform* panel, WorldBuild& b) {
    PanelTitle(panel, "World/SettingTitle");
    RectTransform* card = Box("Card", panel->transform(), {0.5f, 0.5f}, {0, -16}, {1040, 540});
    Fill(card, palette::kPanel);
    Transform* rows = Box("Rows", card->transform(), {0.5f, 1}, {0, -24}, {980, 470})->transform();

    RectTransform* namePlace = Row(rows, "Name", "Setting/Name", 0);
    InputField* name = CreateInputField("PlayerName", namePlace, namePlace->sizeDelta());
    name->characterLimit = game::kPlayerNameLimit;
    name->GetComponent<Image>()->color = {0.93f, 0.93f, 0.95f, 1};

    RectTransform* languagePlace = Row(rows, "Language", "Setting/Language", 1);
    Dropdown* language = CreateDropdown("LanguageDropdown", languagePlace, languagePlace->sizeDelta());
    language->GetComponent<Image>()->color = {0.93f, 0.93f, 0.95f, 1};
    language->gameObject()->AddComponent<game::LanguageDropdown>();

    // the volumes, the render scale, aiming and the stage controls, in columns below
    BuildSettingSliders(Box("Sliders", rows, {0.5f, 1}, {0, -2 * (kRowHeight + 10) - 8}, {980, 330}), b);

    Text* version = Label(Box("Version", card->transform(), {1, 0}, {-20, 14}, {300, 30}), "", 18,
                          TextAnchor::MiddleRight, palette::kDim, false);
    auto* setting = panel->gameObject()->AddComponent<game::Setting>();
    setting->versionNumber = version;
    setting->playerName = name;
    BackButton(panel, b);
}

} // namespace content::scenes::world

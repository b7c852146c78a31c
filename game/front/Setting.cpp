/*
 * Fills the settings panel's widgets from the player record, the build and the language tables,
 * and writes the player's choices back. Each widget is filled without notifying and gets its
 * listener afterwards, so the filling is not taken for an edit. A finished name edit goes to the
 * player record and is saved at once, while a picked option's index is turned back into a
 * language.
 */
#include "game/front/Setting.h"

#include "game/data/PlayerData.h"

#include "engine/core/Application.h"
#include "engine/ui/Localization.h"
#include "engine/ui/RectTransform.h"

namespace game {

using namespace engine;

// Zero offsets put the panel's edges exactly on its anchors, whatever margins the scene stored.
void Setting::Awake() {
    if (auto* rt = GetComponent<ui::RectTransform>()) {
        rt->SetOffsetMin({0, 0});
        rt->SetOffsetMax({0, 0});
    }
}

void Setting::Start() {
    if (versionNumber) versionNumber->text = "v" + Application::version();
    if (ui::InputField* f = playerName.get()) {
        f->SetTextWithoutNotify(Data::Player().name);
        f->onEndEdit.AddListener([this](const std::string& name) { NameOnChange(name); });
    }
}

void Setting::NameOnChange(const std::string& name) {
    if (name.empty()) {
        // the field shows the name that is kept
        if (playerName) playerName->SetTextWithoutNotify(Data::Player().name);
        return;
    }
    // Ending an edit without a change must not cost a save.
    if (name == Data::Player().name) return;
    Data::Player().name = name;
    Data::Player().Save();
}

void LanguageDropdown::Awake() { dropdown = GetComponent<ui::Dropdown>(); }

void LanguageDropdown::Start() {
    ui::Localization& loc = ui::Localization::Get();
    if (loc.languages().empty())
        Log::Warning("No Languages found or not yet load, set {} script order to later than default (on {})",
                     "Dropdown", gameObject()->name);
    ui::Dropdown* d = dropdown.get();
    if (!d) return;
    d->ClearOptions();
    languages.clear();
    std::vector<std::string> shown;
    for (const std::string& language : loc.languages()) {
        // Both lists grow in the same pass, so option i shows languages[i]; SetLanguage relies on
        // that.
        languages.push_back(language);
        shown.push_back(loc.DisplayName(language));
    }
    d->AddOptions(shown);
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i] == loc.currentLanguage()) d->SetValueWithoutNotify(static_cast<int>(i));
    d->RefreshShownValue();
    d->onValueChanged.AddListener([this](int index) { SetLanguage(index); });
}

void LanguageDropdown::SetLanguage(int index) {
    // Tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(languages.size())) return;
    ui::Localization::Get().SetLanguage(languages[static_cast<size_t>(index)]);
}

} // namespace game

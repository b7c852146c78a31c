#pragma once
// The settings panel's own part: the player's name (editable) and the version.

#include "engine/core/Engine.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace game {

class Setting : public engine::Behaviour {
public:
    engine::Ref<engine::ui::Text> versionNumber;
    engine::Ref<engine::ui::InputField> playerName;

    /// the end of editing the name: a new name is stored, an empty one changes nothing
    void NameOnChange(const std::string& name);

    void Awake() override;
    void Start() override;

    DEADLINE_METHODS(Setting, engine::Behaviour, DEADLINE_METHOD(Setting, NameOnChange))
};

/// The language choice over the localisation tables: one option per language, in the
/// tables' order, showing the language's own name; picking one switches every text.
class LanguageDropdown : public engine::Behaviour {
public:
    /// the drop-down on the same object, taken when created
    engine::Ref<engine::ui::Dropdown> dropdown;
    /// the language of each option, in option order
    std::vector<std::string> languages;

    void SetLanguage(int index);

    void Awake() override;
    void Start() override;

    DEADLINE_METHODS(LanguageDropdown, engine::Behaviour, DEADLINE_METHOD(LanguageDropdown, SetLanguage))
};

} // namespace game

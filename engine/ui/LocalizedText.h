#pragma once
// LocalizedText: keeps the Text of its object showing the translation of a key,
// with its tokens filled, and follows every change of language.
// LocalizationToken: a named value for the localised text above it (or, when
// global, for every text), found by child path such as "Requirement/Percent".
//
// A key without a text, or a token without a value, leaves the Text as it was (one
// warning per key).

#include "engine/core/Engine.h"

#include <map>
#include <optional>
#include <string>

namespace engine::ui {

class Text;

class LocalizedText : public Behaviour {
public:
    const std::string& key() const { return key_; }
    void SetKey(std::string key);
    /// fills {name} in this text's translation
    void SetToken(const std::string& name, std::string value);
    /// writes the translation into the Text of this object
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::optional<std::string> TokenValue(const std::string& name) const;
    std::string key_;
    std::map<std::string, std::string> tokens_;
};

class LocalizationToken : public Behaviour {
public:
    /// the name used in texts as {name}; the object's name when empty
    std::string tokenName;
    /// fills every text instead of the one above it
    bool global = false;

    const std::string& name() const;
    const std::string& value() const { return value_; }
    void SetValue(std::string v);

    void OnEnable() override;

private:
    std::string value_;
    bool hasValue_ = false;
    friend class LocalizedText;
};

} // namespace engine::ui

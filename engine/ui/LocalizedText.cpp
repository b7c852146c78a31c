/*
 * Fills a Text from a translated key and its tokens. An enabled LocalizedText registers with
 * Localization, which calls Refresh when the language, a table or a global token changes; its own
 * setters call Refresh directly. A LocalizationToken either refreshes the texts above it or hands
 * its value on as a global token.
 */
#include "engine/ui/LocalizedText.h"

#include "engine/ui/Localization.h"
#include "engine/ui/Text.h"

#include <cctype>

namespace engine::ui {
namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

} // namespace

void LocalizedText::SetKey(std::string key) {
    key_ = std::move(key);
    Refresh();
}

void LocalizedText::SetToken(const std::string& name, std::string value) {
    tokens_[name] = std::move(value);
    Refresh();
}

std::optional<std::string> LocalizedText::TokenValue(const std::string& name) const {
    // The nearest source wins: a token set on this text, then a non-global LocalizationToken below
    // it that has been given a value, then the global tokens.
    if (auto it = tokens_.find(name); it != tokens_.end()) return it->second;
    for (LocalizationToken* t : gameObject()->GetComponentsInChildren<LocalizationToken>(true))
        if (!t->global && t->hasValue_ && t->name() == name) return t->value_;
    return Localization::Get().GlobalToken(name);
}

void LocalizedText::Refresh() {
    if (key_.empty() || !gameObject() || !gameObject()->activeInHierarchy()) return;
    Text* target = GetComponent<Text>();
    if (!target) return;
    Localization& loc = Localization::Get();
    std::optional<std::string> translation = loc.Get(key_);
    if (!translation) {
        loc.ReportMissing("key \"" + key_ + "\"");
        return;
    }
    const std::string& s = *translation;
    // Built aside and assigned only at the end, so a missing token leaves no half-filled text on
    // screen.
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '{') {
            size_t end = i + 1;
            while (end < s.size() && IsNameChar(s[end])) ++end;
            // Only a closed, non-empty name counts as a token. With Count set to 3, "{Count} left"
            // gives "3 left", while "{}" and "{a b}" are copied as they are. Inserted values are
            // not scanned again.
            if (end < s.size() && s[end] == '}' && end > i + 1) {
                const std::string name = s.substr(i + 1, end - i - 1);
                std::optional<std::string> value = TokenValue(name);
                if (!value) {
                    loc.ReportMissing("token {" + name + "} of key \"" + key_ + "\"");
                    return;
                }
                out += *value;
                i = end + 1;
                continue;
            }
        }
        out += s[i++];
    }
    target->text = std::move(out);
}

void LocalizedText::OnEnable() {
    Localization::Get().Register(this);
    Refresh();
}

void LocalizedText::OnDisable() {
    if (Runtime::Exists())
        if (auto* loc = Runtime::Get().FindSystem<Localization>()) loc->Unregister(this);
}

const std::string& LocalizationToken::name() const { return tokenName.empty() ? gameObject()->name : tokenName; }

void LocalizationToken::SetValue(std::string v) {
    value_ = std::move(v);
    // Kept apart from value_ because an empty string is a value too.
    hasValue_ = true;
    if (global) {
        Localization::Get().SetGlobalToken(name(), value_);
        return;
    }
    if (Transform* p = transform()->parent())
        for (LocalizedText* t : p->gameObject()->GetComponentsInParent<LocalizedText>(true)) t->Refresh();
}

void LocalizationToken::OnEnable() {
    // Publishes the value again, which covers a token made global after SetValue.
    if (global && hasValue_) Localization::Get().SetGlobalToken(name(), value_);
}

} // namespace engine::ui

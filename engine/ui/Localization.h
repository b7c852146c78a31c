#pragma once
// Localisation: translated texts by key, one table per language.
//
// Tables are assets/localisation/<language>.json and assets/localisation/<language>/*.json,
// each a flat JSON object from key to text, merged per language and loaded on first use. The current language starts as the system's (LC_ALL,
// LC_MESSAGES, LANG) when there is a table for it, else "en", else the first table.
// Texts may hold tokens written {Name}, filled per text (LocalizedText::SetToken or a
// LocalizationToken below the text) or for every text (a global token).
// A lookup of a missing key gives none: callers decide what to show.

#include "engine/core/Engine.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

class LocalizedText;

class Localization final : public RuntimeSystem {
public:
    /// the live runtime's tables (loaded from the assets folder on first use)
    static Localization& Get();

    /// replaces the tables by those of `folder` (default: the assets folder's localisation/)
    void LoadFolder(const std::string& folder = {});
    /// adds or replaces one language from JSON text; false, with one warning, when the
    /// text is not a JSON object (entries that are not texts are skipped)
    bool LoadLanguage(const std::string& language, std::string_view json);

    /// the languages held, in name order
    const std::vector<std::string>& languages();
    /// the table's "LanguageName" text, else the language's own name
    std::string DisplayName(const std::string& language);
    const std::string& currentLanguage();
    /// every localised text follows at once; false (nothing changes) for an unknown language
    bool SetLanguage(const std::string& language);

    /// the text of `key` in the current language; none when it has none
    std::optional<std::string> Get(std::string_view key);
    std::optional<std::string> Get(const std::string& language, std::string_view key);

    /// a token every text can use
    void SetGlobalToken(const std::string& name, std::string value);
    std::optional<std::string> GlobalToken(const std::string& name) const;

    /// logs one warning per missing key (or key and token) for the life of the tables
    void ReportMissing(const std::string& what);

    // ---- localised texts register themselves ----
    void Register(LocalizedText* t);
    void Unregister(LocalizedText* t);

private:
    using Table = std::map<std::string, std::string, std::less<>>;
    /// a flat object of texts; none, with one warning naming `source`, when it is not one
    static std::optional<Table> ParseTable(const std::string& source, std::string_view json);
    void Install(const std::string& language, Table table);
    void EnsureLoaded();
    void RefreshAll();

    bool loaded_ = false;
    std::vector<std::string> order_;
    std::map<std::string, Table> tables_;
    std::string current_;
    /// SetLanguage picked current_ (otherwise it follows the system as tables arrive)
    bool chosen_ = false;
    std::map<std::string, std::string> globalTokens_;
    std::set<std::string> reported_;
    std::vector<LocalizedText*> texts_;
};

} // namespace engine::ui

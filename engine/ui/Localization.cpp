/*
 * Holds one key-to-text table per language and the choice of the current one. Folder files and
 * JSON handed in directly both pass through ParseTable and then Install, which stores the table,
 * may move the current language and refreshes the registered texts. Queries load the default
 * folder first if nothing has been loaded yet. Changing the language or a global token also ends
 * in RefreshAll, so shown texts follow without being asked.
 */
#include "engine/ui/Localization.h"

#include "engine/ui/LocalizedText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace engine::ui {
namespace {

// The first variable that is set and not empty decides, even if no table matches it. "de_DE.UTF-8"
// is cut at the underscore and gives "de"; with none set the result is empty.
std::string SystemLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) {
            std::string s(v);
            s = s.substr(0, s.find_first_of("_.@-"));
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        }
    return {};
}

} // namespace

Localization& Localization::Get() { return Runtime::Get().System<Localization>(); }

void Localization::EnsureLoaded() {
    if (!loaded_) LoadFolder();
}

void Localization::LoadFolder(const std::string& folder) {
    // Set before the work, because Install refreshes the texts, and their lookups call
    // EnsureLoaded again. With the flag still false that would start another load inside this one.
    loaded_ = true;
    tables_.clear();
    order_.clear();
    const std::string dir = folder.empty() ? FileUtil::Join(Application::assetsPath(), "localisation") : folder;
    // <language>.json, then <language>/*.json in name order: each subsystem keeps its texts
    // in a file of its own, and a key given twice is a fault worth a warning
    std::map<std::string, std::vector<std::filesystem::path>> files;
    std::error_code ec;
    // Single files are gathered before the folders, so <language>.json comes first in its list.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const auto& path = entry.path();
        if (entry.is_regular_file() && path.extension() == ".json") files[path.stem().string()].push_back(path);
    }
    if (ec) Log::Warning("Localisation: cannot read {}: {}", dir, ec.message());
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_directory()) continue;
        std::vector<std::filesystem::path> parts;
        std::error_code sub;
        for (const auto& f : std::filesystem::directory_iterator(entry.path(), sub))
            if (f.is_regular_file() && f.path().extension() == ".json") parts.push_back(f.path());
        // Directory iteration has no fixed order. Sorting makes it repeatable which file wins when
        // two give the same key.
        std::sort(parts.begin(), parts.end());
        auto& list = files[entry.path().filename().string()];
        list.insert(list.end(), parts.begin(), parts.end());
    }
    for (const auto& [language, paths] : files) {
        Table merged;
        // Tells a language whose files all failed, which is not installed, from one with a valid
        // but empty object, which is.
        bool any = false;
        for (const auto& f : paths) {
            auto text = FileUtil::ReadFile(f.string());
            if (!text) {
                Log::Warning("Localisation: cannot read {}", f.string());
                continue;
            }
            auto table = ParseTable(f.string(), *text);
            if (!table) continue;
            any = true;
            // emplace does not overwrite, so the value from the earlier file stays and the later
            // one is only reported.
            for (auto& [key, value] : *table)
                if (!merged.emplace(key, std::move(value)).second)
                    Log::Warning("Localisation: {} gives the key \"{}\" of {} a second time", f.string(), key, language);
        }
        if (any) Install(language, std::move(merged));
    }
}

std::optional<Localization::Table> Localization::ParseTable(const std::string& source, std::string_view json) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(json);
    } catch (const nlohmann::json::parse_error& e) {
        const size_t upTo = std::min<size_t>(e.byte, json.size());
        const auto line = 1 + std::count(json.begin(), json.begin() + static_cast<std::ptrdiff_t>(upTo), '\n');
        Log::Warning("Localisation: {}:{}: is not JSON: {}", source, line, e.what());
        return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
        Log::Warning("Localisation: {} is not JSON: {}", source, e.what());
        return std::nullopt;
    }
    if (!doc.is_object()) {
        Log::Warning("Localisation: {} is not a JSON object of texts", source);
        return std::nullopt;
    }
    Table table;
    std::vector<std::string> skipped;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it->is_string()) table[it.key()] = it->get<std::string>();
        else skipped.push_back(it.key());
    }
    if (!skipped.empty()) {
        std::string keys;
        // Names at most five keys: seven skipped entries give five names and ", ...", while the
        // count in the message is still 7.
        for (size_t i = 0; i < skipped.size() && i < 5; ++i) keys += (i ? ", " : "") + skipped[i];
        if (skipped.size() > 5) keys += ", ...";
        Log::Warning("Localisation: {} entries of {} are not texts and were skipped: {}", skipped.size(), source, keys);
    }
    return table;
}

bool Localization::LoadLanguage(const std::string& language, std::string_view json) {
    // A table handed in counts as loading, even if it fails to parse, so a later query does not
    // read the default folder and replace what was added.
    loaded_ = true;
    auto table = ParseTable("the table of " + language, json);
    if (!table) return false;
    Install(language, std::move(*table));
    return true;
}

void Localization::Install(const std::string& language, Table table) {
    // A language already held keeps its place in order_; only its table is replaced.
    if (!tables_.contains(language)) {
        order_.push_back(language);
        std::sort(order_.begin(), order_.end());
    }
    tables_[language] = std::move(table);
    // until someone picks a language, the best table so far is the current one
    if (!chosen_ || !tables_.contains(current_)) {
        const std::string system = SystemLanguage();
        if (tables_.contains(system)) current_ = system;
        else if (tables_.contains("en")) current_ = "en";
        else current_ = order_.front();
    }
    RefreshAll();
}

const std::vector<std::string>& Localization::languages() {
    EnsureLoaded();
    return order_;
}

std::string Localization::DisplayName(const std::string& language) {
    auto name = Get(language, "LanguageName");
    return name ? *name : language;
}

const std::string& Localization::currentLanguage() {
    EnsureLoaded();
    return current_;
}

bool Localization::SetLanguage(const std::string& language) {
    EnsureLoaded();
    if (!tables_.contains(language)) {
        Log::Warning("Localisation: no language {}", language);
        return false;
    }
    // Set even when the language is already current, so that tables arriving later no longer move
    // it.
    chosen_ = true;
    if (language == current_) return true;
    current_ = language;
    RefreshAll();
    return true;
}

std::optional<std::string> Localization::Get(std::string_view key) { return Get(currentLanguage(), key); }

std::optional<std::string> Localization::Get(const std::string& language, std::string_view key) {
    EnsureLoaded();
    auto t = tables_.find(language);
    if (t == tables_.end()) return std::nullopt;
    auto it = t->second.find(key);
    if (it == t->second.end()) return std::nullopt;
    return it->second;
}

void Localization::SetGlobalToken(const std::string& name, std::string value) {
    globalTokens_[name] = std::move(value);
    RefreshAll();
}

std::optional<std::string> Localization::GlobalToken(const std::string& name) const {
    auto it = globalTokens_.find(name);
    if (it == globalTokens_.end()) return std::nullopt;
    return it->second;
}

void Localization::ReportMissing(const std::string& what) {
    // The language is not part of the remembered string, so a key missing in several languages is
    // logged only for the first one met.
    if (reported_.insert(what).second) Log::Warning("Localisation: no text for {} in {}", what, current_);
}

// The list holds plain pointers and owns nothing. A text has to unregister before it is destroyed,
// which LocalizedText does in OnDisable; registering twice has no further effect.
void Localization::Register(LocalizedText* t) {
    if (std::find(texts_.begin(), texts_.end(), t) == texts_.end()) texts_.push_back(t);
}

void Localization::Unregister(LocalizedText* t) { std::erase(texts_, t); }

void Localization::RefreshAll() {
    // Walks a copy, so texts that come or go during a Refresh cannot upset the loop. Each pointer
    // is looked up in the live list before use, so one unregistered meanwhile is not called.
    auto texts = texts_;
    for (LocalizedText* t : texts)
        if (std::find(texts_.begin(), texts_.end(), t) != texts_.end()) t->Refresh();
}

} // namespace engine::ui

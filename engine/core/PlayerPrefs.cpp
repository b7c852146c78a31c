/*
 * Keeps the preferences in one in-memory store that is filled from the file on first use. The
 * getters, setters, delete functions and Save all call Load first, which does nothing once the
 * store is loaded. Changes stay in memory until Save turns them into JSON through Write; Parse is
 * the way back. The store has no lock, so callers must not use it from several threads at once.
 */
#include "engine/core/PlayerPrefs.h"

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

namespace engine::PlayerPrefs {
namespace {

// Adds the flag to the stored lists without making it part of the file: Write takes a Stored and
// never sees it.
struct Store : Stored {
    bool loaded = false;
};
Store store;

std::string FilePath() { return FileUtil::Join(Application::persistentDataPath(), "prefs.json"); }

void Load() {
    if (store.loaded) return;
    store = Store{};
    // Set before the file is read, so a missing or damaged file is tried once and not again on
    // every access.
    store.loaded = true;
    std::string path = FilePath();
    FileUtil::RemoveStaleTemporaries(path);
    auto text = FileUtil::ReadFile(path);
    if (!text) return;
    std::string error;
    std::vector<std::string> dropped;
    if (auto stored = Parse(*text, &error, &dropped)) {
        // Assigns only the base part, which leaves loaded true.
        static_cast<Stored&>(store) = std::move(*stored);
        for (const std::string& why : dropped) Log::Warning("Stored preferences in {}: {}; left out", path, why);
        return;
    }
    // Moving the damaged file away keeps the next Save from overwriting it.
    std::string aside = FileUtil::SetAside(path);
    Log::Warning("Stored preferences in {} could not be read ({}); kept aside as {}, defaults used", path, error,
                 aside.empty() ? "(rename failed)" : aside);
}

// Clears the key from all three lists. The setters call it first so that a key has one type at a
// time: after SetInt("a", 1) and SetFloat("a", 2), GetInt("a") returns its default.
void Forget(const std::string& key) {
    store.ints.erase(key);
    store.floats.erase(key);
    store.strings.erase(key);
}

} // namespace

std::optional<Stored> Parse(const std::string& text, std::string* error, std::vector<std::string>* dropped) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::optional<Stored>();
    };
    // one bad entry costs that entry, never the player's other settings
    auto drop = [&](const std::string& key, const char* why) {
        if (dropped) dropped->push_back("\"" + key + "\" " + why);
    };
    try {
        const auto j = nlohmann::json::parse(text);
        // at() throws when a list is missing, and the catch below turns that into a failure of the
        // whole text, as it does for broken JSON.
        for (const char* list : {"ints", "floats", "strings"})
            if (!j.at(list).is_object()) return fail(std::string("\"") + list + "\" is no list of keys");
        Stored out;
        for (auto& [k, v] : j.at("ints").items()) {
            // Booleans are taken before the number test, which they would fail, and become 1 or 0.
            if (v.is_boolean()) {
                out.ints[k] = v.get<bool>() ? 1 : 0;
                continue;
            }
            // a number beyond an int would not convert
            if (!v.is_number() || !(v.get<double>() >= std::numeric_limits<int>::min() &&
                                    v.get<double>() <= std::numeric_limits<int>::max())) {
                drop(k, "is no whole number of 32 bits");
                continue;
            }
            // A fraction is cut toward zero: 2.9 is read as 2 and -2.9 as -2. The range check
            // above has to come first, because converting an out-of-range double to int is
            // undefined.
            out.ints[k] = v.is_number_float() ? static_cast<int>(v.get<double>()) : static_cast<int>(v.get<int64_t>());
        }
        for (auto& [k, v] : j.at("floats").items()) {
            if (v.is_boolean()) {
                out.floats[k] = v.get<bool>() ? 1.0f : 0.0f;
                continue;
            }
            // beyond a float it would read as infinity, which the next save cannot write back
            if (!v.is_number() || !(std::abs(v.get<double>()) <= std::numeric_limits<float>::max())) {
                drop(k, "is no number in the range of a float");
                continue;
            }
            out.floats[k] = static_cast<float>(v.get<double>());
        }
        for (auto& [k, v] : j.at("strings").items()) {
            if (!v.is_string()) {
                drop(k, "is no text");
                continue;
            }
            out.strings[k] = v.get<std::string>();
        }
        return out;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

std::string Write(const Stored& stored) {
    nlohmann::json j;
    // Each list is written even when empty, as {}, because Parse rejects a text that lacks one.
    j["ints"] = stored.ints;
    j["floats"] = stored.floats;
    j["strings"] = stored.strings;
    return j.dump(1);
}

int GetInt(const std::string& key, int def) {
    Load();
    auto it = store.ints.find(key);
    return it == store.ints.end() ? def : it->second;
}
float GetFloat(const std::string& key, float def) {
    Load();
    auto it = store.floats.find(key);
    return it == store.floats.end() ? def : it->second;
}
std::string GetString(const std::string& key, const std::string& def) {
    Load();
    auto it = store.strings.find(key);
    return it == store.strings.end() ? def : it->second;
}
void SetInt(const std::string& key, int value) {
    Load();
    Forget(key);
    store.ints[key] = value;
}
void SetFloat(const std::string& key, float value) {
    Load();
    // JSON has no NaN or infinity: stored, it would be written as null
    if (!std::isfinite(value)) {
        Log::Warning("Stored preferences: {} for \"{}\" is no number that can be kept; the old value stays", value, key);
        return;
    }
    Forget(key);
    store.floats[key] = value;
}
void SetString(const std::string& key, const std::string& value) {
    Load();
    Forget(key);
    store.strings[key] = value;
}
bool HasKey(const std::string& key) {
    Load();
    return store.ints.count(key) || store.floats.count(key) || store.strings.count(key);
}
void DeleteKey(const std::string& key) {
    Load();
    Forget(key);
}
void DeleteAll() {
    // Loading first marks the store as loaded; otherwise the next access would read the old keys
    // back from the file.
    Load();
    store.ints.clear();
    store.floats.clear();
    store.strings.clear();
}

bool Save() {
    // Without this, a Save before any other access would replace the file with empty lists.
    Load();
    std::string error;
    // On failure the store is left as it is, so the values remain readable and Save can be tried
    // again.
    if (!FileUtil::WriteFileAtomic(FilePath(), Write(store), &error)) {
        Log::Error("Stored preferences could not be saved: {}", error);
        return false;
    }
    return true;
}

// Resets loaded along with the lists; changes not yet saved are lost.
void Unload() { store = Store{}; }

} // namespace engine::PlayerPrefs

#include "engine/core/PlayerPrefs.h"

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <map>

namespace engine::PlayerPrefs {
namespace {

struct Store {
    bool loaded = false;
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    std::map<std::string, std::string> strings;
};
Store store;

std::string FilePath() { return FileUtil::Join(Application::persistentDataPath(), "prefs.json"); }

void Load() {
    if (store.loaded) return;
    store = Store{};
    store.loaded = true;
    std::string path = FilePath();
    FileUtil::RemoveStaleTemporaries(path);
    auto text = FileUtil::ReadFile(path);
    if (!text) return;
    try {
        auto j = nlohmann::json::parse(*text);
        for (auto& [k, v] : j.at("ints").items()) store.ints[k] = v.get<int>();
        for (auto& [k, v] : j.at("floats").items()) store.floats[k] = v.get<float>();
        for (auto& [k, v] : j.at("strings").items()) store.strings[k] = v.get<std::string>();
    } catch (const std::exception& e) {
        store = Store{};
        store.loaded = true;
        std::string aside = FileUtil::SetAside(path);
        Log::Warning("Stored preferences in {} could not be read ({}); kept aside as {}, defaults used", path,
                     e.what(), aside.empty() ? "(rename failed)" : aside);
    }
}

void Forget(const std::string& key) {
    store.ints.erase(key);
    store.floats.erase(key);
    store.strings.erase(key);
}

} // namespace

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
    Load();
    store.ints.clear();
    store.floats.clear();
    store.strings.clear();
}

bool Save() {
    Load();
    nlohmann::json j;
    j["ints"] = store.ints;
    j["floats"] = store.floats;
    j["strings"] = store.strings;
    std::string error;
    if (!FileUtil::WriteFileAtomic(FilePath(), j.dump(1), &error)) {
        Log::Error("Stored preferences could not be saved: {}", error);
        return false;
    }
    return true;
}

void Unload() { store = Store{}; }

} // namespace engine::PlayerPrefs

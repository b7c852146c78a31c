#pragma once
// Stored preferences: integers, floats and texts by key, kept in one file of the
// data folder ("prefs.json"), written atomically on Save() and at exit.
// A damaged file is kept aside under a timestamped name and the defaults are used.

#include <map>
#include <optional>
#include <string>

namespace engine::PlayerPrefs {

/// what a preferences file holds
struct Stored {
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    std::map<std::string, std::string> strings;
};
/// Reads the text of a preferences file; none, with the reason in `error`, when it is
/// damaged: not JSON, a list missing, a value of the wrong kind or beyond its type.
std::optional<Stored> Parse(const std::string& text, std::string* error);
/// the text of a preferences file that holds `stored`
std::string Write(const Stored& stored);

int GetInt(const std::string& key, int defaultValue = 0);
float GetFloat(const std::string& key, float defaultValue = 0);
std::string GetString(const std::string& key, const std::string& defaultValue = "");
void SetInt(const std::string& key, int value);
void SetFloat(const std::string& key, float value);
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
void DeleteAll();
/// writes the file now; false (one log line) when it cannot be written
bool Save();
/// forgets what is in memory so that the next read loads the file again
/// (a new data folder, or a test that simulates a restart)
void Unload();

} // namespace engine::PlayerPrefs

#pragma once
// Stored preferences: integers, floats and texts by key, kept in one file of the
// data folder ("prefs.json"), written atomically on Save() and at exit.
// A damaged file is kept aside under a timestamped name and the defaults are used; an
// entry that cannot be a value (null, the wrong kind, beyond its type) is dropped alone.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine::PlayerPrefs {

/// what a preferences file holds
struct Stored {
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    std::map<std::string, std::string> strings;
};
/// Reads the text of a preferences file; none, with the reason in `error`, when it is
/// damaged: not JSON or a list missing. A value of the wrong kind or beyond its type is
/// left out, with a line naming its key in `dropped` when given.
std::optional<Stored> Parse(const std::string& text, std::string* error, std::vector<std::string>* dropped = nullptr);
/// the text of a preferences file that holds `stored`
std::string Write(const Stored& stored);

int GetInt(const std::string& key, int defaultValue = 0);
float GetFloat(const std::string& key, float defaultValue = 0);
std::string GetString(const std::string& key, const std::string& defaultValue = "");
void SetInt(const std::string& key, int value);
/// a NaN or an infinity is refused (one log line): the key keeps what it held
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

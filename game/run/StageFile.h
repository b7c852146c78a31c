#pragma once
// Reading a stage profile from its JSON text.
//
// A stage file is one JSON object whose keys are the profile's field names; a
// missing field keeps its default. Templates are resource paths ("Road/Start"),
// `nextGameProfile` a stage name, colours "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)]
// in 0..1, and `zombieOnRoad` a list of keys {time, value, inTangent, outTangent}
// (tangents default to 0). The six estimate fields are derived: a file may leave
// them out, and when it gives them they must match what the profile computes.

#include "game/run/GameProfile.h"
#include "game/run/StageIssue.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace game::StageFile {

/// Parses `text` into a profile named `name`. Every problem is appended to `issues`
/// under `file`; a syntax error or a text that is no object gives no profile, a bad
/// field keeps its default and is reported.
std::optional<GameProfile> Parse(const std::string& text, const std::string& name, const std::string& file,
                                 std::vector<StageIssue>& issues);

/// Parses JSON text; a syntax error is appended to `issues` with its line and column.
bool ParseJson(const std::string& text, const std::string& file, nlohmann::json& out, std::vector<StageIssue>& issues);

/// The 1-based line at which `field` ("length", "zombieOnRoad[1].time") is named in
/// `text`; 0 when it is not.
int LineOfField(const std::string& text, const std::string& field);

/// Reads and parses one file; the profile is named after the file ("1.1.json" -> "1.1").
std::optional<GameProfile> Load(const std::string& path, std::vector<StageIssue>& issues);

} // namespace game::StageFile

#pragma once
// The text of a stored on-screen place: a JSON object {"x":..,"y":..,"z":..} of floats,
// screen pixels. The text comes from the preferences file, which anybody may edit, so
// reading it never throws and refuses anything but two finite numbers.

#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <string_view>

namespace game {

/// x and y of the place; none for an empty text, one that is not such an object, or
/// numbers that do not fit a float
std::optional<engine::Vector2> ParseStoredPlace(std::string_view text);
/// the text of a place
std::string WriteStoredPlace(engine::Vector3 place);

} // namespace game

#pragma once
// The leaderboard's country flags: small pictures drawn in code, registered as textures
// "flags/<code>" on first use, and the table that finds them.

#include "game/front/CountryFlag.h"

#include <memory>

namespace content {

/// the flags of the most common player countries, and a neutral default
std::shared_ptr<const game::CountryFlag> CountryFlags();

} // namespace content

#pragma once
// The leaderboard's country flags: small pictures drawn in code on first use, each named
// by its lowercase country code, in the table that finds them.

#include "game/front/CountryFlag.h"

#include <memory>

namespace content {

/// the flags of the most common player countries, and a neutral default
std::shared_ptr<const game::CountryFlag> CountryFlags();

} // namespace content

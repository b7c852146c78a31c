#pragma once
// The flags shown beside leaderboard rows, each texture named by a lowercase country code.

#include "engine/render/Texture2D.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

struct CountryFlag {
    /// held for callers that want a fallback; Find never returns it
    std::shared_ptr<engine::Texture2D> defaultFlag;
    std::vector<std::shared_ptr<engine::Texture2D>> flag;

    /// the first texture named like `countryCode` in lower case; null for none or an empty code
    std::shared_ptr<engine::Texture2D> Find(const std::string& countryCode) const;
};

} // namespace game

#pragma once
// The flags of the leaderboard's rows, by country code.

#include "engine/ui/DrawList.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

struct CountryFlag {
    struct Flag {
        /// a lowercase country code, "de"
        std::string name;
        engine::ui::TextureHandle texture;
    };
    /// shown for a row whose country is unknown or has no flag here
    engine::ui::TextureHandle defaultFlag;
    std::vector<Flag> flag;

    /// the first flag named like `countryCode` in lower case; an empty handle for none
    /// (also for an empty code)
    engine::ui::TextureHandle Find(std::string_view countryCode) const;
};

} // namespace game

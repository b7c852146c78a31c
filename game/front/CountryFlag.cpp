/*
 * Finds a flag by scanning the list in order, comparing each texture's name exactly with the
 * lowercased code.
 */
#include "game/front/CountryFlag.h"

#include <algorithm>
#include <cctype>

namespace game {

std::shared_ptr<engine::Texture2D> CountryFlag::Find(const std::string& countryCode) const {
    if (countryCode.empty()) return nullptr;
    std::string code = countryCode;
    // std::tolower is undefined for negative values, hence the unsigned char.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& t : flag)
        if (t && t->name == code) return t;
    return nullptr;
}

} // namespace game

#include "game/front/CountryFlag.h"

#include <cctype>

namespace game {

engine::ui::TextureHandle CountryFlag::Find(std::string_view countryCode) const {
    if (countryCode.empty()) return {};
    std::string lower(countryCode);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Flag& f : flag)
        if (f.name == lower) return f.texture;
    return {};
}

} // namespace game

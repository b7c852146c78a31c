/*
 * Keeps the single player record in a local static loaded on the first call, and saves records as
 * JSON under their type name.
 */
#include "game/data/Data.h"

#include "game/data/PlayerData.h"

namespace game {

PlayerData& Data::Player() {
    static PlayerData player = Load<PlayerData>();
    return player;
}

void Data::Save() const { SaveLoad::SaveString(std::string(TypeName()), ToJson()); }

bool Data::IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace game

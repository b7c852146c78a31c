#pragma once
// What the enemies and hazards did to the vehicle in this run: the damage each kind
// dealt and how many went off. The run resets it when a game scene is created; the
// simulator reports it.

namespace game {

struct HazardTally {
    /// damage dealt to the vehicle, by source
    static inline float boss = 0, bomb = 0, mine = 0, vomit = 0;
    /// bombs and mines that went off, vomit reports that hurt
    static inline int bombs = 0, mines = 0, vomits = 0;

    static void Reset() {
        boss = bomb = mine = vomit = 0;
        bombs = mines = vomits = 0;
    }
};

} // namespace game

#pragma once
// What the enemies and hazards did to the vehicle in this run: the damage each kind
// dealt and how many went off. The run resets it when a game scene is created; the
// simulator reports it.

namespace game {

struct HazardTally {
    /// whose damage a blast is: the tally it adds to
    enum class Source { None, Boss, Bomb, Mine };

    /// damage dealt to the vehicle, by source
    static inline float boss = 0, bomb = 0, mine = 0, vomit = 0;
    /// bombs and mines that went off, vomit reports that hurt
    static inline int bombs = 0, mines = 0, vomits = 0;

    /// adds damage dealt to the vehicle to the source's total
    static void Add(Source source, float damage) {
        switch (source) {
            case Source::Boss: boss += damage; break;
            case Source::Bomb: bomb += damage; break;
            case Source::Mine: mine += damage; break;
            case Source::None: break;
        }
    }

    static void Reset() {
        boss = bomb = mine = vomit = 0;
        bombs = mines = vomits = 0;
    }
};

} // namespace game

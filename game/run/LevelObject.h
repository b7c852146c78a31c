#pragma once
// Scenery by road level: a LevelObjectGroup shows, among its direct children, those
// whose LevelObject range holds the stage's road level.

#include "engine/core/Engine.h"

namespace game {

class LevelObject : public engine::Behaviour {
public:
    /// inclusive range of road levels in which the object is shown
    int roadMinLevel = 1;
    int roadMaxLevel = 1;

    void Set(int level);
};

class LevelObjectGroup : public engine::Behaviour {
public:
    /// the profile's road level inside the "Game" scene, else 1
    static int CurrentLevel();
    void SetRoadLevel(int level);
    void Awake() override;
};

} // namespace game

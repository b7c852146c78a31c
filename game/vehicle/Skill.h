#pragma once
// Skill: what the showroom and the HUD know of a vehicle's skill. It sits on the object
// that skill messages are broadcast from ("ActiveSkill", "DectiveSkill"); the variants
// that do the work ("1" and "2" under "ModuleList/Skill") lie below it.

#include "engine/core/Engine.h"
#include "engine/ui/DrawList.h"

#include <string>

namespace game {

class Skill : public engine::Behaviour {
public:
    enum class Types {
        /// fired with the skill button
        Active = 0,
        /// no button
        Passive = 1,
    };

    /// shown in the showroom
    std::string title;
    /// the two characters backslash and n mark a line break
    std::string description;
    /// picture on the skill button and in the showroom
    engine::ui::Sprite icon;
    Types type = Types::Active;

    /// One frame of recharge for an active skill that takes `cooldown` seconds from 0 to
    /// 1: scaled frame time, so a paused run does not recharge.
    static void Recharge(float cooldown);
};

} // namespace game

/*
 * Shows or hides scenery by comparing each object's inclusive level range with the road level its
 * group passes down on waking.
 */
#include "game/run/LevelObject.h"

#include "game/front/SceneLoader.h"
#include "game/run/GameController.h"

namespace game {

using namespace engine;

void LevelObject::Set(int level) { gameObject()->SetActive(roadMinLevel <= level && level <= roadMaxLevel); }

int LevelObjectGroup::CurrentLevel() {
    if (SceneLoader::currentScene == "Game" && GameController::gameProfile) return GameController::gameProfile->roadLevel;
    return 1;
}

void LevelObjectGroup::SetRoadLevel(int level) {
    Transform* t = transform();
    // Children without a LevelObject keep their state, and deeper descendants are not visited.
    for (int i = 0; i < t->childCount(); ++i)
        if (auto* lo = t->GetChild(i)->gameObject()->GetComponent<LevelObject>()) lo->Set(level);
}

void LevelObjectGroup::Awake() { SetRoadLevel(CurrentLevel()); }

} // namespace game

// The Challenge mode's opening check. The leaderboard it opens onto is built on top
// of this file.

#include "game/world/WorldController.h"

#include "game/audio/AudioBox.h"

namespace game {

using namespace engine;

bool WorldController::ChallengeOpenCheck() {
    if (Data::Player().gameEnd || showChallenge) return true;
    AudioBox::Play("ui/error");
    // hidden for the rest of this visit
    if (Transform* panel = modeList ? modeList->transform()->Find("Challenge") : nullptr)
        panel->gameObject()->SetActive(false);
    OpenDialog("ChallengeForbidden");
    return false;
}

} // namespace game

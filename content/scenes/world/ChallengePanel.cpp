// The Challenge panel: start or continue a challenge, and the leaderboard.

#include "content/scenes/Widgets.h"
#include "content/scenes/world/WorldPanels.h"

namespace content::scenes::world {

using namespace engine;
using namespace engine::ui;

void BuildChallengePanel(RectTransform* panel, WorldBuild& b) {
    PanelTitle(panel, "World/ChallengeTitle");
    // The object's name matters: BuildLeaderboard finds this board by "Leaderboard" and fills it.
    // Under another name it would build a second board in the same place.
    RectTransform* board = Box("Leaderboard", panel->transform(), {0.5f, 0.5f}, {140, -10}, {720, 500});
    Fill(board, palette::kPanel);
    b.world->leaderboardContent = Stretch("Content", board->transform())->gameObject();

    RectTransform* actions = Box("Actions", panel->transform(), {0, 0.5f}, {40, 0}, {300, 260});
    Button* fresh = MenuButton("New", actions->transform(), {0, 1}, {0, 0}, {300, 64}, "World/ChallengeNew", palette::kGo);
    Button* more = MenuButton("Continue", actions->transform(), {0, 1}, {0, -80}, {300, 64}, "World/ChallengeContinue");
    Button* none = MenuButton("NoVehicle", actions->transform(), {0, 1}, {0, -160}, {300, 64}, "World/ChallengeNoVehicle");
    none->interactable = false;
    // The flag is bound ahead of the load, so that it is set by the time the "Game" scene is asked
    // for. The Continue button below keeps the same order with its own flag.
    fresh->onClick.AddBinding(b.loader, "SetFlag", std::string("newChallenge"));
    fresh->onClick.AddBinding(b.loader, "LoadAsync", std::string("Game"));
    more->onClick.AddBinding(b.loader, "SetFlag", std::string("challenge"));
    more->onClick.AddBinding(b.loader, "LoadAsync", std::string("Game"));
    b.world->challengeNewBtn = fresh;
    b.world->challengeContinueBtn = more;
    b.world->challengeNoVehicleBtn = none;
    // Runs after challengeNewBtn is set, because it reads that button to place the asking one over
    // it; with no button set it would skip that step.
    BuildLeaderboard(panel, b);
    BackButton(panel, b);
}

} // namespace content::scenes::world

#pragma once
// Watching a recorded run in the window: the run is built again as it began and each
// frame's recorded input is fed through the input layer with its recorded frame time,
// so it plays exactly as it happened. The viewer's own input never reaches the run: it
// drives the player (pause, speed 0.25x to 8x, restart, a free or the chase camera) by
// keyboard, mouse, controller or touch, and a strip over the picture shows the run's
// inputs (stick, fire, skill, keys, buttons pressed).
//
// While a replay plays, the player's record, preferences and replays are left alone: the
// run plays in a scratch data folder, and the record is as it was afterwards.

#include "game/run/ReplayFile.h"

#include <string>

namespace engine {
class Window;
}

namespace deadline::app {

struct ReplayViewOptions {
    /// write the frame shown last to this PNG and stop (frames are then fixed 1/60 s steps)
    std::string screenshot;
    /// window frames to show before stopping (0: until the viewer leaves)
    int frames = 0;
    /// 0.25 .. 8
    float speed = 1;
    bool freeCamera = false;
    /// pause once this many seconds of the run have played (< 0: never)
    double pauseAt = -1;
    /// without the player's strip and the input panel
    bool hideHud = false;
};

/// Plays `replay` until the viewer leaves, the window closes or, with a screenshot,
/// `frames` frames were shown. Returns 0, or 2 with `error` set when the replay is refused
/// (another version or other stage data) or the picture cannot be written.
int PlayReplay(engine::Window& window, const game::Replay& replay, const ReplayViewOptions& options, std::string& error);

} // namespace deadline::app

#pragma once

namespace deadline::app {

/// Starts the game: the windowed loop where a display is available, else a headless run.
/// Returns the process exit status.
int RunGame();
/// A headless run: fixed frame time of 1/60 s, no sleeping, `frames` frames (0: until quit).
int RunHeadless(int frames);

} // namespace deadline::app

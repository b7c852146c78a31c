#pragma once

namespace deadline::app {

/// Starts the game: the windowed loop, or a headless run with --headless. A window that
/// cannot open ends the process with status 2 and a hint to use --headless.
/// Returns the process exit status.
int RunGame();
/// A headless run: fixed frame time of 1/60 s, no sleeping, `frames` frames (0: until quit).
int RunHeadless(int frames);

} // namespace deadline::app

#pragma once
// What the game may ask of the application around it.

#include <string>

namespace engine::Application {

/// The data folder: --data-dir, else $DEADLINE_DATA_DIR, else $XDG_DATA_HOME/deadline,
/// else ~/.local/share/deadline. Created on first use.
const std::string& persistentDataPath();
/// overrides the data folder (the --data-dir option, tests)
void SetPersistentDataPath(const std::string& path);
/// the folder of the game's data files (assets/); --assets overrides it
const std::string& assetsPath();
void SetAssetsPath(const std::string& path);

const std::string& version();
/// "Linux"
const std::string& platform();
/// true when running without a window
bool isHeadless();
void SetHeadless(bool on);
/// asks the main loop to stop after this frame
void Quit();
bool quitRequested();
void ResetQuit();

} // namespace engine::Application

/*
 * Holds process-wide settings in file-local variables: the data and assets folders, the headless
 * flag and the quit flag. Both folders are worked out on first read and then kept, unless a setter
 * supplied them earlier. Their getters return references to the stored strings, so a later setter
 * call also changes what a held reference shows. Quit only raises a flag, which the loop has to
 * poll.
 */
#include "engine/core/Application.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

#include <cstdlib>

#ifndef DEADLINE_VERSION
#define DEADLINE_VERSION "0.0.0"
#endif
#ifndef DEADLINE_SOURCE_ASSETS
#define DEADLINE_SOURCE_ASSETS "assets"
#endif

namespace engine::Application {
namespace {
std::string dataPath;
bool dataPathReady = false;
std::string assets;
bool headless = false;
bool quit = false;

// A variable set to an empty string counts as unset. With only HOME=/home/u the result is
// /home/u/.local/share/deadline; without HOME it is relative to the working directory.
std::string DefaultDataPath() {
    if (const char* d = std::getenv("DEADLINE_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return FileUtil::Join(x, "deadline");
    const char* home = std::getenv("HOME");
    return FileUtil::Join(FileUtil::Join(home && *home ? home : ".", ".local/share"), "deadline");
}
} // namespace

const std::string& persistentDataPath() {
    if (!dataPathReady) {
        if (dataPath.empty()) dataPath = DefaultDataPath();
        if (!FileUtil::MakeDirs(dataPath)) Log::Error("Cannot create the data folder {}", dataPath);
        // Set even when creation failed, so the error is logged once per path, not at each call.
        dataPathReady = true;
    }
    return dataPath;
}

void SetPersistentDataPath(const std::string& path) {
    dataPath = path;
    dataPathReady = false;
}

const std::string& assetsPath() {
    // Empty means not resolved yet, so setting an empty path brings back the environment lookup.
    if (assets.empty()) {
        if (const char* a = std::getenv("DEADLINE_ASSETS"); a && *a) assets = a;
        else assets = DEADLINE_SOURCE_ASSETS;
    }
    return assets;
}

void SetAssetsPath(const std::string& path) { assets = path; }

const std::string& version() {
    static const std::string v = DEADLINE_VERSION;
    return v;
}

const std::string& platform() {
    static const std::string p = "Linux";
    return p;
}

bool isHeadless() { return headless; }
void SetHeadless(bool on) { headless = on; }
void Quit() { quit = true; }
bool quitRequested() { return quit; }
void ResetQuit() { quit = false; }

} // namespace engine::Application

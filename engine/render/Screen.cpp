/*
 * Passes screen settings between the game and the platform layer through one process-wide state
 * behind a mutex. Game calls post a wish and set its flag; the platform's Take calls hand the wish
 * over once and clear the flag, so a later wish replaces one not yet taken. What the window really
 * does comes back separately through SetFullScreenState and SetDpi. Width and height are read from
 * Input and do not touch this state.
 */
#include "engine/render/Screen.h"

#include "engine/core/Input.h"
#include "engine/core/Math.h"

#include <cmath>
#include <mutex>

namespace engine {

namespace {
struct ScreenState {
    std::mutex lock;
    float dpi = 96;
    bool fullScreen = false;
    bool fullScreenRequested = false;
    bool fullScreenWanted = false;
    bool resolutionRequested = false;
    int wantedWidth = 0, wantedHeight = 0;
    float widthScale = 1, heightScale = 1;
};
// Built on first use, which C++ makes thread-safe for a local static, so no start-up order
// matters.
ScreenState& S() {
    static ScreenState s;
    return s;
}
} // namespace

int Screen::width() { return static_cast<int>(Input::screenSize().x); }
int Screen::height() { return static_cast<int>(Input::screenSize().y); }

float Screen::dpi() {
    std::lock_guard g(S().lock);
    return S().dpi;
}

bool Screen::fullScreen() {
    std::lock_guard g(S().lock);
    return S().fullScreen;
}

void Screen::SetFullScreen(bool on) {
    std::lock_guard g(S().lock);
    S().fullScreenRequested = true;
    S().fullScreenWanted = on;
}

void Screen::SetResolution(int width, int height, bool fullscreen) {
    std::lock_guard g(S().lock);
    // A size that is zero or negative posts no resize, but the fullscreen wish below still goes
    // out.
    if (width > 0 && height > 0) {
        S().resolutionRequested = true;
        S().wantedWidth = width;
        S().wantedHeight = height;
    }
    S().fullScreenRequested = true;
    S().fullScreenWanted = fullscreen;
}

void Screen::SetDpi(float dpi) {
    std::lock_guard g(S().lock);
    if (dpi > 0 && std::isfinite(dpi)) S().dpi = dpi;
}

void Screen::SetFullScreenState(bool on) {
    std::lock_guard g(S().lock);
    S().fullScreen = on;
}

bool Screen::TakeFullScreenRequest(bool& wanted) {
    std::lock_guard g(S().lock);
    if (!S().fullScreenRequested) return false;
    S().fullScreenRequested = false;
    wanted = S().fullScreenWanted;
    return true;
}

bool Screen::TakeResolutionRequest(int& width, int& height) {
    std::lock_guard g(S().lock);
    // Without a pending wish the caller's width and height stay as they were.
    if (!S().resolutionRequested) return false;
    S().resolutionRequested = false;
    width = S().wantedWidth;
    height = S().wantedHeight;
    return true;
}

void ScalableBufferManager::ResizeBuffers(float widthScale, float heightScale) {
    std::lock_guard g(S().lock);
    // Each axis is judged alone: 0.05 becomes 0.1 and 1.5 becomes 1, while an infinite or NaN
    // value leaves that axis at its old scale.
    if (std::isfinite(widthScale)) S().widthScale = Mathf::Clamp(widthScale, kMinScale, 1.0f);
    if (std::isfinite(heightScale)) S().heightScale = Mathf::Clamp(heightScale, kMinScale, 1.0f);
}

float ScalableBufferManager::widthScaleFactor() {
    std::lock_guard g(S().lock);
    return S().widthScale;
}

float ScalableBufferManager::heightScaleFactor() {
    std::lock_guard g(S().lock);
    return S().heightScale;
}

} // namespace engine

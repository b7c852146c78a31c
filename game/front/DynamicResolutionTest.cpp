/*
 * Steps a pair of render scales by key, hands them to the buffer manager and prints the outcome
 * each frame. Update reads the keys first, resizes if a scale moved, then samples the frame
 * timings and rewrites the text, so the read-out follows a press in the same frame.
 */
#include "game/front/DynamicResolutionTest.h"

#include "engine/render/Screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {

using namespace engine;

bool DynamicResolutionTest::Fire1Down() { return Input::GetKeyDown(Key::F4); }
bool DynamicResolutionTest::Fire2Down() { return Input::GetKeyDown(Key::F5); }

// Works from the manager's scale factors, not from the requested scales, and rounds up: 1366
// pixels at 0.7 is 956.2 and gives 957.
void DynamicResolutionTest::DetermineResolution(int& width, int& height) const {
    width = static_cast<int>(std::ceil(Screen::width() * ScalableBufferManager::widthScaleFactor()));
    height = static_cast<int>(std::ceil(Screen::height() * ScalableBufferManager::heightScaleFactor()));
}

void DynamicResolutionTest::Show(bool withTimings) {
    ui::Text* t = screenText.get();
    if (!t) return;
    int w = 0, h = 0;
    DetermineResolution(w, h);
    if (!withTimings) {
        t->text = fmt::format("Scale: {:.3f}x{:.3f}\nResolution: {}x{}\n", m_widthScale, m_heightScale, w, h);
        return;
    }
    t->text = fmt::format("Scale: {:.3f}x{:.3f}\nResolution: {}x{}\nScaleFactor: {:.3f}x{:.3f}\nGPU: {:.3f} CPU: {:.3f}",
                          m_widthScale, m_heightScale, w, h, ScalableBufferManager::widthScaleFactor(),
                          ScalableBufferManager::heightScaleFactor(), m_gpuFrameTime, m_cpuFrameTime);
}

void DynamicResolutionTest::Start() { Show(false); }

void DynamicResolutionTest::Update() {
    const float oldW = m_widthScale, oldH = m_heightScale;
    if (Fire1Down()) {
        // Each axis is clamped by itself: at 0.5 with the default step, 0.4 would follow and is
        // held at 0.5.
        m_heightScale = std::max(minResolutionHeightScale, m_heightScale - scaleHeightIncrement);
        m_widthScale = std::max(minResolutionWidthScale, m_widthScale - scaleWidthIncrement);
    }
    if (Fire2Down()) {
        m_heightScale = std::min(maxResolutionHeightScale, m_heightScale + scaleHeightIncrement);
        m_widthScale = std::min(maxResolutionWidthScale, m_widthScale + scaleWidthIncrement);
    }
    // Buffers are resized only when a scale really changed, so a press at a limit costs nothing.
    if (m_widthScale != oldW || m_heightScale != oldH) ScalableBufferManager::ResizeBuffers(m_widthScale, m_heightScale);

    ++m_frameCount;
    if (m_frameCount > kNumFrameTimings) {
        FrameTimingManager::CaptureFrameTimings();
        // When no timing is returned, the last known times stay on display. The array has room for
        // one more entry than is asked for.
        if (FrameTimingManager::GetLatestTimings(kNumFrameTimings, frameTimings.data()) > 0) {
            m_gpuFrameTime = frameTimings[0].gpuFrameTime;
            m_cpuFrameTime = frameTimings[0].cpuFrameTime;
        }
    }
    Show(true);
}

} // namespace game

#pragma once
// DynamicResolutionTest: a diagnostic read-out for trying render scales by hand.
// "Fire1" (F4) lowers both scales by their increments, "Fire2" (F5) raises them;
// the text shows the scales, the scaled resolution, the engine's scale factors and
// the CPU and GPU times of the latest recorded frame.

#include "engine/core/Engine.h"
#include "engine/render/FrameTiming.h"
#include "engine/ui/Text.h"

#include <array>
#include <cstdint>

namespace game {

class DynamicResolutionTest : public engine::Behaviour {
public:
    engine::Ref<engine::ui::Text> screenText;
    std::array<engine::FrameTiming, 3> frameTimings{};
    float maxResolutionWidthScale = 1, maxResolutionHeightScale = 1;
    float minResolutionWidthScale = 0.5f, minResolutionHeightScale = 0.5f;
    float scaleWidthIncrement = 0.1f, scaleHeightIncrement = 0.1f;
    float m_widthScale = 1, m_heightScale = 1;
    uint32_t m_frameCount = 0;
    /// milliseconds
    double m_gpuFrameTime = 0, m_cpuFrameTime = 0;
    static constexpr uint32_t kNumFrameTimings = 2;

    /// the input buttons of the two steps
    static bool Fire1Down();
    static bool Fire2Down();

    void Start() override;
    void Update() override;

private:
    void DetermineResolution(int& width, int& height) const;
    void Show(bool withTimings);
};

} // namespace game

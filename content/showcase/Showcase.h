#pragma once
// The Showcase scene: a look at everything the renderer draws, before the game exists.
// `deadline --scene Showcase`.

#include "engine/core/Math.h"

namespace content::showcase {

/// where things stand, for anyone who reads the picture back
struct Layout {
    static constexpr engine::Vector3 cameraPosition{0, 4.5f, -12};
    /// degrees, looking down the road (+z) and slightly down
    static constexpr engine::Vector3 cameraEuler{12, 0, 0};
    static constexpr float fieldOfView = 55;
    static constexpr float farClip = 150;
    static constexpr engine::Color fogColor{0.66f, 0.74f, 0.82f, 1};
    static constexpr float fogStart = 12, fogEnd = 140;
    /// a red box near the camera
    static constexpr engine::Vector3 redBox{-4.5f, 1.2f, 0};
    static constexpr float redBoxSize = 2.4f;
    static constexpr engine::Color red{0.85f, 0.18f, 0.15f, 1};
    /// two boxes of the same white: one near, one far down the road in the fog
    static constexpr engine::Vector3 nearWhite{4.5f, 1, 0};
    static constexpr engine::Vector3 farWhite{0, 4, 110};
    static constexpr float farWhiteSize = 8;
};

void Register();

} // namespace content::showcase

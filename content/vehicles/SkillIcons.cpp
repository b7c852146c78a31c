// The skill pictures of the skill button and the showroom, "skill/<kind>": white shapes
// on a clear ground, drawn once when a window is open (a headless run draws nothing).

#include "content/vehicles/Vehicles.h"

#include "engine/core/Engine.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace content {

using namespace engine;

namespace {

/// coverage 0..1 of a shape given as a signed distance (negative inside), in the icon's
/// -1..1 square
using Shape = std::function<float(float x, float y)>;

float Box(float x, float y, float cx, float cy, float hw, float hh) {
    const float dx = std::abs(x - cx) - hw, dy = std::abs(y - cy) - hh;
    return std::max(dx, dy);
}
float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float Rocket(float x, float y) {
    // a rocket climbing to the upper right
    const float c = std::cos(0.785f), s = std::sin(0.785f);
    const float along = x * s + y * c, across = x * c - y * s;
    float d = Box(across, along, 0, -0.1f, 0.16f, 0.42f);
    // nose: a wedge narrowing to a point
    if (along > 0.32f && along < 0.8f) d = std::min(d, std::abs(across) - 0.16f * (0.8f - along) / 0.48f);
    // fins
    if (along > -0.55f && along < -0.25f) d = std::min(d, std::abs(across) - (0.18f + (-0.25f - along) * 0.6f));
    return d;
}

float Cannon(float x, float y) {
    float d = Box(x, y, 0, -0.45f, 0.75f, 0.2f);           // hull
    d = std::min(d, Circle(x, y, -0.1f, -0.12f, 0.32f));   // turret
    d = std::min(d, Box(x, y, 0.45f, 0.02f, 0.45f, 0.07f)); // barrel
    return d;
}

float Turbo(float x, float y) {
    // two chevrons pointing right
    float d = 1e9f;
    for (float at : {-0.35f, 0.25f}) {
        const float px = x - at;
        d = std::min(d, std::abs(px + std::abs(y) * 0.8f) - 0.13f);
    }
    return std::max(d, std::abs(y) - 0.65f);
}

float Clover(float x, float y) {
    float d = 1e9f;
    for (auto [cx, cy] : {std::pair{0.0f, 0.32f}, {0.0f, -0.32f}, {0.32f, 0.0f}, {-0.32f, 0.0f}})
        d = std::min(d, Circle(x, y, cx, cy, 0.3f));
    return d;
}

void Register(const std::string& kind, const Shape& shape) {
    constexpr int n = 96;
    auto tex = std::make_shared<Texture2D>(n, n, "Skill " + kind);
    for (int py = 0; py < n; ++py)
        for (int px = 0; px < n; ++px) {
            const float x = (static_cast<float>(px) + 0.5f) / n * 2 - 1;
            const float y = (static_cast<float>(py) + 0.5f) / n * 2 - 1;
            // a pixel and a half of soft edge
            const float a = std::clamp(0.5f - shape(x, y) / (3.0f / n), 0.0f, 1.0f);
            tex->SetPixel(px, py, {1, 1, 1, a});
        }
    tex->Apply();
    Textures::Register("skill/" + kind, tex);
}

} // namespace

void RegisterSkillIcons() {
    static bool made = false;
    if (Application::isHeadless() || made) return;
    made = true;
    Register("rocket", Rocket);
    Register("tank", Cannon);
    Register("turbo", Turbo);
    Register("golf", Clover);
}

} // namespace content

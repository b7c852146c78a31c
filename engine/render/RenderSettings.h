#pragma once
// Scene-wide lighting and fog, kept per runtime.

#include "engine/core/Math.h"

namespace engine {

class Light;

enum class FogMode { Linear, Exponential, ExponentialSquared };

class RenderSettings {
public:
    /// off by default
    static bool fog();
    static void SetFog(bool on);
    static Color fogColor();
    static void SetFogColor(Color c);
    static FogMode fogMode();
    static void SetFogMode(FogMode m);
    /// metres from the camera, linear fog: no fog before the start, all fog at the end
    static float fogStartDistance();
    static void SetFogStartDistance(float metres);
    static float fogEndDistance();
    static void SetFogEndDistance(float metres);
    /// the exponential modes
    static float fogDensity();
    static void SetFogDensity(float d);
    /// light that reaches every surface from all sides
    static Color ambientLight();
    static void SetAmbientLight(Color c);
    /// the directional light that lights the scene; null: the brightest directional light
    static Light* sun();
    static void SetSun(Light* light);

    /// 0 where there is no fog, 1 where the fog colour covers everything, at `distance` metres
    static float FogFactor(float distance);
};

} // namespace engine

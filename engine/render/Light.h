#pragma once
// Lights. The shading takes the scene's sun (RenderSettings::sun, else the
// brightest directional light) and up to RenderWorld::kMaxPointLights point lights
// nearest each camera, plus the ambient light of RenderSettings.

#include "engine/core/Engine.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

class Light : public Behaviour {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    /// 1 = the colour as it stands; 0 = off
    float intensity = 1;
    /// metres, point and spot lights: the light fades to nothing at this distance
    float range = 10;
    /// degrees, spot lights
    float spotAngle = 30;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine

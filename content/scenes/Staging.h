#pragma once
// What every 3D scene stands up before its own objects: the sun and a camera the sound
// is heard from.

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/render/Render.h"

namespace content::scenes {

/// the one directional light, falling from the upper left
inline engine::Light* SkyLight(float intensity) {
    engine::GameObject* sun = engine::GameObject::Create("SkyLight");
    sun->transform()->SetEulerAngles({50, -30, 0});
    engine::Light* light = sun->AddComponent<engine::Light>();
    light->intensity = intensity;
    return light;
}

/// makes `go` the scene's main camera and listener, with the grey backdrop of the vehicle
/// viewing scenes
inline engine::Camera* ViewingCamera(engine::GameObject* go) {
    go->tag = "MainCamera";
    engine::Camera* cam = go->AddComponent<engine::Camera>();
    cam->fieldOfView = 45;
    cam->backgroundColor = {0.3f, 0.33f, 0.38f, 1};
    go->AddComponent<engine::AudioListener>();
    return cam;
}

} // namespace content::scenes

#pragma once
// Cameras: a perspective view of the world into a rectangle of the screen.
//
// Screen points are in pixels with the origin at the bottom left of the window;
// viewport points run 0..1 across the camera's own rectangle. In both, z is the
// distance in metres in front of the camera (along its forward).
// Cameras draw in ascending `depth` order; only active and enabled ones draw.

#include "engine/core/Engine.h"
#include "engine/render/Ray.h"

#include <glm/mat4x4.hpp>

#include <vector>

namespace engine {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera : public Behaviour {
public:
    /// a rectangle in normalised window coordinates (0..1, origin bottom left)
    struct ViewportRect {
        float x = 0, y = 0, width = 1, height = 1;
    };
    /// a rectangle in pixels
    struct PixelRect {
        float x = 0, y = 0, width = 0, height = 0;
    };

    /// vertical field of view in degrees
    float fieldOfView = 60;
    /// metres
    float nearClipPlane = 0.3f;
    /// metres; nothing farther is drawn
    float farClipPlane = 1000;
    Color backgroundColor{0.192f, 0.302f, 0.475f, 1};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    /// cameras with a lower depth draw first
    float depth = 0;
    ViewportRect rect;
    /// bit i set: objects on layer i are drawn
    uint32_t cullingMask = 0xffffffffu;

    /// the first active and enabled camera tagged "MainCamera", or null
    static Camera* main();
    /// active and enabled cameras in drawing order (ascending depth)
    static std::vector<Camera*> allCameras();

    /// the camera's rectangle in pixels of the current screen
    PixelRect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    float aspect() const;

    /// world to view space (+z forward, left-handed), scale ignored
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    /// z of the point: metres in front of the camera
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    /// from the near plane through the screen point (z ignored)
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine

/*
 * Converts points between world, viewport and screen space, and registers cameras with RenderWorld
 * while they are enabled. World points pass through the view and projection matrices to the
 * viewport, then through pixelRect to pixels. The way back scales by the field of view at the
 * point's depth and applies the camera's rotation and position. Rays are built from two points
 * unprojected in this way.
 */
#include "engine/render/Camera.h"

#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

Camera* Camera::main() {
    if (!Runtime::Exists()) return nullptr;
    for (Camera* c : RenderWorld::Get().cameras())
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    if (!Runtime::Exists()) return {};
    std::vector<Camera*> out = RenderWorld::Get().cameras();
    // The sort is stable, so cameras of equal depth keep the order in which RenderWorld lists
    // them.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::OnEnable() { RenderWorld::Get().Add(this); }
void Camera::OnDisable() { RenderWorld::Get().Remove(this); }

Camera::PixelRect Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
    // Edges are clamped, not sizes: x -0.25 with width 1 gives edges 0 and 0.75, or 600 of 800
    // pixels.
    float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

float Camera::aspect() const {
    PixelRect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    Transform* t = transform();
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t->position().glm()) * glm::mat4_cast(t->rotation().glm());
    return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
    float n = std::max(1e-4f, nearClipPlane);
    // Keeps far beyond near, since the projection divides by their difference.
    float f = std::max(n * 1.001f, farClipPlane);
    return glm::perspectiveLH_NO(glm::radians(Mathf::Clamp(fieldOfView, 1e-3f, 179.0f)), aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    glm::vec4 view = worldToCameraMatrix() * glm::vec4(world.glm(), 1.0f);
    glm::vec4 clip = projectionMatrix() * view;
    // a point behind the camera still gets a finite (mirrored) answer, as usual
    float w = std::abs(clip.w) > 1e-7f ? clip.w : 1e-7f;
    // z is the view distance, not the clip depth, so ViewportToWorldPoint can take the result
    // back.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    PixelRect r = pixelRect();
    // An empty rectangle gives 0 instead of a division by zero.
    return {r.width > 0 ? (screen.x - r.x) / r.width : 0, r.height > 0 ? (screen.y - r.y) / r.height : 0, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    PixelRect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // With a 90 degree field of view, aspect 2 and v (1, 0.5, 10), local is (20, 0, 10).
    Vector3 local{(v.x * 2 - 1) * v.z * tanHalf * aspect(), (v.y * 2 - 1) * v.z * tanHalf, v.z};
    Transform* t = transform();
    return t->position() + t->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 v) const {
    float n = std::max(1e-4f, nearClipPlane);
    Vector3 nearPoint = ViewportToWorldPoint({v.x, v.y, n});
    Vector3 farPoint = ViewportToWorldPoint({v.x, v.y, n + 1});
    return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

} // namespace engine

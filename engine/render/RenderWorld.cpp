/*
 * Turns the registered cameras, renderers, lights and source callbacks into a Frame of plain draw
 * lists that a backend can walk. BuildFrame resets the lighting, settles on a sun, gathers point
 * lights and then has BuildView cull, pick detail levels and sort for one camera after another;
 * overlay callbacks run last. BuildView works in mutable scratch lists, so although both methods
 * are const, two builds on one RenderWorld must not overlap. The RenderSettings functions are a
 * static front for the same settings that BuildFrame copies.
 */
#include "engine/render/RenderWorld.h"

#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace engine {

RenderWorld& RenderWorld::Get() { return Runtime::Get().System<RenderWorld>(); }

namespace {
// A second Add of the same pointer changes nothing, so one Remove is always enough to take it out
// again.
template <class T>
void AddOnce(std::vector<T*>& v, T* p) {
    if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
// Erasing shifts the later entries down instead of swapping, because the order of the lights
// decides which of two equally bright suns wins. A pointer that is not in the list is ignored.
template <class T>
void RemoveKeepingOrder(std::vector<T*>& v, T* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}
} // namespace

void RenderWorld::Add(Camera* c) { AddOnce(cameras_, c); }
void RenderWorld::Remove(Camera* c) { RemoveKeepingOrder(cameras_, c); }
void RenderWorld::Add(Light* l) { AddOnce(lights_, l); }
void RenderWorld::Remove(Light* l) { RemoveKeepingOrder(lights_, l); }
void RenderWorld::Add(Renderer* r) { AddOnce(renderers_, r); }
void RenderWorld::Remove(Renderer* r) {
    // draw order of renderers does not matter: swap with the last one
    auto it = std::find(renderers_.begin(), renderers_.end(), r);
    if (it == renderers_.end()) return;
    *it = renderers_.back();
    // If r is itself the last entry, the line above assigns it to itself and this still removes
    // the right one.
    renderers_.pop_back();
}

int RenderWorld::AddWorldSource(WorldSource source) {
    // One counter numbers all three kinds of source, so an id given to a world source never
    // matches a light or overlay source. Callbacks must not add or remove sources of their own
    // kind while they run, since the build is looping over that vector.
    worldSources_.push_back({nextSourceId_, std::move(source)});
    return nextSourceId_++;
}
void RenderWorld::RemoveWorldSource(int id) {
    std::erase_if(worldSources_, [id](const WorldEntry& e) { return e.id == id; });
}
int RenderWorld::AddLightSource(LightSource source) {
    lightSources_.push_back({nextSourceId_, std::move(source)});
    return nextSourceId_++;
}
void RenderWorld::RemoveLightSource(int id) {
    std::erase_if(lightSources_, [id](const LightEntry& e) { return e.id == id; });
}
int RenderWorld::AddOverlaySource(OverlaySource source) {
    overlaySources_.push_back({nextSourceId_, std::move(source)});
    return nextSourceId_++;
}
void RenderWorld::RemoveOverlaySource(int id) {
    std::erase_if(overlaySources_, [id](const OverlayEntry& e) { return e.id == id; });
}

namespace {
// the six planes of a view-projection matrix, each as (normal, d) with inside >= 0
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& vp) {
    // glm stores columns, so after transposing m[i] is row i. A point is inside when -w <= x <= w,
    // and the left half of that, w + x >= 0, is row 3 plus row 0; y and z follow the same pattern.
    glm::mat4 m = glm::transpose(vp);
    std::array<glm::vec4, 6> p{m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    // Scaling by the normal's length turns the plane equation into a true distance and leaves its
    // sign, which the box test reads, unchanged.
    for (auto& plane : p) plane /= glm::length(glm::vec3(plane));
    return p;
}

// If even the farthest corner along the normal is behind a plane, the whole box is. With normal
// (1, 0, 0) and d = 2, a box from x = -5 to -3 gives -3 + 2 = -1 and is outside. A box near a
// frustum corner may pass although it is out of sight, which costs a draw but never loses a
// visible object.
bool BoxOutside(const std::array<glm::vec4, 6>& planes, const MeshBounds& b) {
    for (const auto& p : planes) {
        // the corner farthest along the plane's normal
        glm::vec3 c{p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y, p.z >= 0 ? b.max.z : b.min.z};
        if (glm::dot(glm::vec3(p), c) + p.w < 0) return true;
    }
    return false;
}
} // namespace

void RenderWorld::BuildView(const Camera* cam, const FrameLighting&, int width, int height, FrameView& v,
                            int& culled) const {
    v.camera = cam;
    v.opaque.clear();
    v.transparent.clear();
    v.world.clear();
    Camera::PixelRect pr = cam->pixelRect();
    // the camera measures against Screen, which the window keeps equal to width x height
    if (Screen::width() != width || Screen::height() != height) {
        // A target 400 wide with Screen at 800 gives sx = 0.5. The max keeps a zero-sized Screen
        // from dividing by zero.
        float sx = static_cast<float>(width) / std::max(1, Screen::width());
        float sy = static_cast<float>(height) / std::max(1, Screen::height());
        pr = {pr.x * sx, pr.y * sy, pr.width * sx, pr.height * sy};
    }
    v.viewport = pr;
    v.view = cam->worldToCameraMatrix();
    v.projection = cam->projectionMatrix();
    v.eye = cam->transform()->position();
    v.clearFlags = cam->clearFlags;
    v.background = cam->backgroundColor;
    // Taken from projection times view, the planes are in world space, as are the boxes tested
    // against them.
    auto planes = FrustumPlanes(v.projection * v.view);
    // pixels across per metre at one metre away
    // (of the 3D target: at a lower render scale things cover fewer pixels, and their
    // detail follows)
    const float focal = v.viewport.height * ScalableBufferManager::heightScaleFactor() * 0.5f /
                        std::tan(cam->fieldOfView * Mathf::Deg2Rad * 0.5f);
    for (const Renderer* r : renderers_) {
        const Mesh* mesh = r->drawnMesh();
        const auto& mats = r->sharedMaterials();
        // Nothing to draw is not counted as culled. Only the first material is used, for the whole
        // mesh.
        if (!mesh || mats.empty() || !mats[0] || mesh->triangles.empty()) continue;
        if (!mesh->valid()) {
            // insert reports true only the first time an id is seen, so a broken mesh does not log
            // again every frame.
            if (brokenMeshes_.insert(mesh->id()).second)
                Log::Warning("Mesh {} has triangles that name missing vertices; it is not drawn", mesh->name);
            continue;
        }
        int layer = r->gameObject()->layer;
        // The mask keeps the shift within 32 bits: layer 33 tests bit 1.
        if (!(cam->cullingMask & (1u << (layer & 31)))) {
            ++culled;
            continue;
        }
        const glm::mat4& model = r->drawnTransform()->localToWorldMatrix();
        MeshBounds b = WorldBounds(mesh->bounds(), model);
        if (BoxOutside(planes, b)) {
            ++culled;
            continue;
        }
        // The item points at mesh and material without owning them, so both must outlive the use
        // of the frame.
        DrawItem item{mesh, mats[0].get(), model, Vector3::Distance(b.center(), v.eye)};
        // the coarsest level whose parent covers too few pixels
        const float across = b.size().magnitude() * focal / std::max(item.distance, 1e-3f);
        while (item.mesh->lowDetail && item.mesh->lowDetail->valid() && across < item.mesh->lowDetailPixels)
            item.mesh = item.mesh->lowDetail.get();
        (item.material->transparent ? v.transparent : v.opaque).push_back(item);
    }
    // materials whose nearest item is nearer go first: a rough front-to-back order that
    // lets the depth test skip hidden pixels, without breaking up the batches
    std::unordered_map<const Material*, float>& nearest = nearestScratch_;
    nearest.clear();
    for (const DrawItem& d : v.opaque) {
        // emplace leaves an existing entry alone, so distances 12, 5 and 9 end as 5.
        auto [it, fresh] = nearest.emplace(d.material, d.distance);
        if (!fresh) it->second = std::min(it->second, d.distance);
    }
    // the sort keys gathered once, not looked up in every comparison
    std::vector<SortKey>& keys = keyScratch_;
    keys.clear();
    for (size_t i = 0; i < v.opaque.size(); ++i) {
        const DrawItem& d = v.opaque[i];
        keys.push_back({d.material->renderQueue, nearest[d.material], d.material->id(), d.mesh->id(), d.distance,
                        static_cast<uint32_t>(i)});
    }
    // Queue comes first, then the material's nearest distance. With material A at 5 and 40 and B
    // at 10, both A items precede B, which keeps A in one run. The material id separates materials
    // whose nearest distances tie; without it their items would interleave.
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.material != b.material) {
            if (a.nearest != b.nearest) return a.nearest < b.nearest;
            return a.material < b.material;
        }
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        // near first inside a batch, so that the depth test spares hidden pixels
        return a.distance < b.distance;
    });
    // the lists keep their storage from frame to frame (swapped, not freed)
    std::vector<DrawItem>& sorted = sortScratch_;
    sorted.clear();
    // Sorting moved only the small keys; the items, each with a matrix, are copied once here.
    for (const SortKey& k : keys) sorted.push_back(v.opaque[k.index]);
    v.opaque.swap(sorted);
    // Blending needs the farther surface drawn first, so distance runs the opposite way from the
    // opaque list, within each queue.
    std::stable_sort(v.transparent.begin(), v.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
        return a.distance > b.distance;
    });
    // Runs after the camera fields are filled, because the callbacks receive this view. They run
    // once per camera.
    for (const auto& s : worldSources_) s.fn(v, v.world);
}

void RenderWorld::BuildFrame(int width, int height, Frame& out) const {
    out.width = width;
    out.height = height;
    out.widthScale = ScalableBufferManager::widthScaleFactor();
    out.heightScale = ScalableBufferManager::heightScaleFactor();
    // views are kept, with their lists' storage, and refilled
    out.overlay.clear();
    out.culled = 0;

    FrameLighting& L = out.lighting;
    // The Frame is reused, so last frame's sun and point lights must go; with no sun or no camera
    // nothing below would overwrite them.
    L = {};
    L.ambient = settings.ambient;
    L.fog = settings.fog;
    L.fogMode = settings.fogMode;
    L.fogColor = settings.fogColor;
    L.fogStart = settings.fogStart;
    L.fogEnd = settings.fogEnd;
    L.fogDensity = settings.fogDensity;

    const Light* sun = settings.sun.get();
    // A chosen sun that is disabled or no longer directional is passed over, and the search below
    // takes its place.
    if (sun && !(sun->isActiveAndEnabled() && sun->type == LightType::Directional)) sun = nullptr;
    if (!sun) {
        // Starting below zero lets a light of intensity 0 still be picked. The strict comparison
        // keeps the first of equals: 1, 3, 3 picks the second light.
        float best = -1;
        for (const Light* l : lights_)
            if (l->type == LightType::Directional && l->intensity > best) {
                best = l->intensity;
                sun = l;
            }
    }
    if (sun) {
        L.hasSun = true;
        L.sunDirection = sun->transform()->forward();
        L.sunColor = sun->color * sun->intensity;
    }

    auto cams = Camera::allCameras();
    out.views.resize(cams.size());
    for (size_t i = 0; i < cams.size(); ++i) {
        // point lights: those nearest this camera, up to the shader's limit
        if (i == 0) {
            // The list is made for the first camera and shared by all views, as the frame has a
            // single lighting block.
            std::vector<PointLightData> all;
            for (const Light* l : lights_)
                if (l->type != LightType::Directional && l->intensity > 0)
                    all.push_back({l->transform()->position(), l->color * l->intensity, std::max(0.01f, l->range)});
            // Callback lights join before the sort and the cut, so they compete with Light
            // components for the same places.
            for (const auto& s : lightSources_) s.fn(all);
            Vector3 eye = cams[i]->transform()->position();
            // Squared distances order the same as distances and save the square roots.
            std::stable_sort(all.begin(), all.end(), [eye](const PointLightData& a, const PointLightData& b) {
                return (a.position - eye).sqrMagnitude() < (b.position - eye).sqrMagnitude();
            });
            if (all.size() > kMaxPointLights) all.resize(kMaxPointLights);
            L.pointLights = std::move(all);
        }
        BuildView(cams[i], L, width, height, out.views[i], out.culled);
    }
    for (const auto& s : overlaySources_) s.fn(width, height, out.overlay);
}

// ---- RenderSettings ---------------------------------------------------------------

namespace {
// Looked up on each call rather than cached, so the settings follow the live runtime.
RenderWorld::Settings& S() { return RenderWorld::Get().settings; }
} // namespace

bool RenderSettings::fog() { return S().fog; }
void RenderSettings::SetFog(bool on) { S().fog = on; }
Color RenderSettings::fogColor() { return S().fogColor; }
void RenderSettings::SetFogColor(Color c) { S().fogColor = c; }
FogMode RenderSettings::fogMode() { return S().fogMode; }
void RenderSettings::SetFogMode(FogMode m) { S().fogMode = m; }
float RenderSettings::fogStartDistance() { return S().fogStart; }
void RenderSettings::SetFogStartDistance(float m) { S().fogStart = m; }
float RenderSettings::fogEndDistance() { return S().fogEnd; }
void RenderSettings::SetFogEndDistance(float m) { S().fogEnd = m; }
float RenderSettings::fogDensity() { return S().fogDensity; }
void RenderSettings::SetFogDensity(float d) { S().fogDensity = d; }
Color RenderSettings::ambientLight() { return S().ambient; }
void RenderSettings::SetAmbientLight(Color c) { S().ambient = c; }
// Returns only the light set explicitly; the automatic choice made in BuildFrame is not reported
// here.
Light* RenderSettings::sun() { return S().sun.get(); }
void RenderSettings::SetSun(Light* light) { S().sun = light; }

float RenderSettings::FogFactor(float distance) {
    const auto& s = S();
    if (!s.fog) return 0;
    switch (s.fogMode) {
    case FogMode::Linear: {
        float span = s.fogEnd - s.fogStart;
        // With end at or before start the division would blow up or flip sign, so fog becomes a
        // hard step at the end distance.
        if (span <= 1e-6f) return distance >= s.fogEnd ? 1.0f : 0.0f;
        // From 0 to 300, a distance of 75 gives 0.25.
        return Mathf::Clamp01((distance - s.fogStart) / span);
    }
    case FogMode::Exponential: return 1 - std::exp(-s.fogDensity * distance);
    case FogMode::ExponentialSquared: {
        float x = s.fogDensity * distance;
        // Squaring keeps near things clearer: at density 0.01 and 50 m this gives about 0.22 where
        // the plain exponential gives 0.39, and both reach 0.63 at 100 m.
        return 1 - std::exp(-x * x);
    }
    }
    return 0;
}

} // namespace engine

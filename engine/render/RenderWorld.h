#pragma once
// The per-runtime state of rendering: the live cameras, renderers and lights, the
// scene's lighting settings, and the frame description that a backend draws.
//
// BuildFrame() does everything that needs no GPU (culling, sorting into batches,
// collecting the dynamic geometry of effects and the UI overlay), so that the GL
// backend only uploads and draws, and tests can check what would be drawn.

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"

#include <glm/mat4x4.hpp>

#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace engine {

class Renderer;
class Light;

/// one mesh drawn with one material
struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};
    /// metres from the camera to the bounds' centre
    float distance = 0;
};

/// a vertex of geometry made anew each frame (particles, trails, floating numbers)
struct WorldVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};
/// triangles (three vertices each) sharing one texture and blending
struct WorldBatch {
    /// null: plain white
    std::shared_ptr<Texture2D> texture;
    bool additive = false;
    /// drawn through the depth test but without writing depth
    bool depthTest = true;
    std::vector<WorldVertex> vertices;
};

/// a vertex of the screen overlay (UI), in pixels from the bottom left
struct OverlayVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};
struct OverlayBatch {
    /// null: plain white
    std::shared_ptr<Texture2D> texture;
    std::vector<OverlayVertex> vertices;
};

struct PointLightData {
    Vector3 position;
    /// colour times intensity
    Color color;
    float range = 10;
};

struct FrameLighting {
    bool hasSun = false;
    /// unit vector along which the sun's light travels
    Vector3 sunDirection{0, -1, 0};
    /// colour times intensity
    Color sunColor;
    Color ambient;
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor;
    float fogStart = 0, fogEnd = 300, fogDensity = 0.01f;
    std::vector<PointLightData> pointLights;
};

struct FrameView {
    const Camera* camera = nullptr;
    /// pixels of the full-size window
    Camera::PixelRect viewport;
    glm::mat4 view{1.0f}, projection{1.0f};
    Vector3 eye;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color background;
    /// sorted by material, then mesh, so that equal neighbours form one instanced draw
    std::vector<DrawItem> opaque;
    /// back to front
    std::vector<DrawItem> transparent;
    std::vector<WorldBatch> world;
};

struct Frame {
    /// window size in pixels
    int width = 0, height = 0;
    /// the 3D pass's buffer scale
    float widthScale = 1, heightScale = 1;
    FrameLighting lighting;
    /// in drawing order
    std::vector<FrameView> views;
    std::vector<OverlayBatch> overlay;
    /// items culled away by frustum, layer or far plane (all views)
    int culled = 0;
};

class RenderWorld : public RuntimeSystem {
public:
    static constexpr int kMaxPointLights = 8;
    /// the render state of the live runtime
    static RenderWorld& Get();

    // registries, kept by the components' OnEnable/OnDisable
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Renderer* r);
    void Remove(Renderer* r);
    void Add(Light* l);
    void Remove(Light* l);
    /// in the order they were enabled
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<Light*>& lights() const { return lights_; }

    /// Geometry made per view each frame (particles, trails); returns an id for removal.
    using WorldSource = std::function<void(const FrameView& view, std::vector<WorldBatch>& out)>;
    int AddWorldSource(WorldSource source);
    void RemoveWorldSource(int id);
    /// Point lights that are not Light components (particle lights), added each frame.
    using LightSource = std::function<void(std::vector<PointLightData>& out)>;
    int AddLightSource(LightSource source);
    void RemoveLightSource(int id);
    /// The screen overlay, drawn over every view at full window size (the UI).
    using OverlaySource = std::function<void(int width, int height, std::vector<OverlayBatch>& out)>;
    int AddOverlaySource(OverlaySource source);
    void RemoveOverlaySource(int id);

    /// describes the frame for a window of width x height pixels
    void BuildFrame(int width, int height, Frame& out) const;

    // settings (see RenderSettings)
    struct Settings {
        bool fog = false;
        Color fogColor{0.5f, 0.5f, 0.5f, 1};
        FogMode fogMode = FogMode::Linear;
        float fogStart = 0, fogEnd = 300, fogDensity = 0.01f;
        Color ambient{0.21f, 0.23f, 0.26f, 1};
        Ref<Light> sun;
    } settings;

private:
    void BuildView(const Camera* cam, const FrameLighting& lighting, int width, int height, FrameView& view,
                   int& culled) const;

    mutable std::set<uint64_t> brokenMeshes_; // warned about once
    // scratch of BuildView, kept so that a frame allocates nothing once warm
    struct SortKey {
        int queue;
        float nearest;
        uint64_t material, mesh;
        float distance;
        uint32_t index;
    };
    mutable std::vector<DrawItem> sortScratch_;
    mutable std::vector<SortKey> keyScratch_;
    mutable std::unordered_map<const Material*, float> nearestScratch_;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    struct WorldEntry {
        int id;
        WorldSource fn;
    };
    struct OverlayEntry {
        int id;
        OverlaySource fn;
    };
    struct LightEntry {
        int id;
        LightSource fn;
    };
    std::vector<LightEntry> lightSources_;
    std::vector<WorldEntry> worldSources_;
    std::vector<OverlayEntry> overlaySources_;
    int nextSourceId_ = 1;
};

} // namespace engine

#pragma once
// Triangle meshes and the procedural primitives the game is built from.
//
// The renderer shades every triangle flat, from the triangle's own plane: that is the
// low-poly look, and it lets neighbouring triangles share vertices wherever their
// positions and texture coordinates agree. `normals` hold the averaged surface
// normals for whoever needs them (tools, effects); shading does not read them.
// Sizes are in metres and every primitive is centred on its origin unless said otherwise.

#include "engine/core/Math.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A vertex's floats compared bit for bit, to merge vertices that are the same
/// (callers add 0.0f so that -0 and +0 meet).
template <size_t N>
struct VertexKey {
    float v[N];
    bool operator==(const VertexKey& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};
template <size_t N>
struct VertexKeyHash {
    size_t operator()(const VertexKey<N>& k) const {
        size_t h = 1469598103934665603ull; // FNV-1a over the float bits
        for (float f : k.v) {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            h = (h ^ bits) * 1099511628211ull;
        }
        return h;
    }
};

struct MeshBounds {
    Vector3 min, max;
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
};

class Mesh {
public:
    explicit Mesh(std::string name = "Mesh") : name(std::move(name)) {}

    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    /// a coarser version drawn instead while the mesh's bounds span fewer than
    /// `lowDetailPixels` pixels across (optional); it may have a coarser one of its own
    std::shared_ptr<Mesh> lowDetail;
    float lowDetailPixels = 32;
    /// per-vertex colours (optional; white when empty)
    std::vector<Color> colors;
    /// three indices per triangle, clockwise seen from the front (left-handed)
    std::vector<uint32_t> triangles;

    /// after editing the arrays: recomputes the bounds and lets the GPU copy follow
    void MarkChanged();
    /// per-vertex normals: the area-weighted average of the triangles around each vertex
    void RecalculateNormals();
    /// merges vertices of equal position, texture coordinates and colour
    void Weld();
    const MeshBounds& bounds() const { return bounds_; }
    uint64_t version() const { return version_; }
    uint64_t id() const { return id_; }
    size_t triangleCount() const { return triangles.size() / 3; }
    /// whole triangles whose indices all name a vertex (checked once per version);
    /// a mesh that fails is not drawn
    bool valid() const;

    /// appends one flat triangle (a, b, c clockwise from the front)
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c, Vector2 ua = {0, 0}, Vector2 ub = {1, 0},
                     Vector2 uc = {1, 1});
    /// appends a quad a-b-c-d (clockwise from the front) on four vertices
    void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ua = {0, 0}, Vector2 ub = {0, 1},
                 Vector2 uc = {1, 1}, Vector2 ud = {1, 0});

    // ---- primitives ----
    /// a box of `size` (default the unit cube)
    static std::shared_ptr<Mesh> Box(Vector3 size = {1, 1, 1});
    /// a ramp: full height at +z, zero height at -z, its base on y = -size.y/2
    static std::shared_ptr<Mesh> Wedge(Vector3 size = {1, 1, 1});
    /// along y, `segments` sides
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 12);
    /// apex at +height/2, base at -height/2
    static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1, int segments = 12);
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 12, int rings = 8);
    /// a sphere of even triangles: an icosahedron whose faces are cut in four
    /// `subdivisions` times (0..5: 20, 80, 320, ... triangles)
    static std::shared_ptr<Mesh> Icosphere(float radius = 0.5f, int subdivisions = 2);
    /// along y; total height includes both caps
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 12, int rings = 4);
    /// in the xz plane facing +y, `width` along x and `depth` along z
    static std::shared_ptr<Mesh> Plane(float width = 10, float depth = 10, int cells = 1);
    /// a unit quad in the xy plane facing -z (toward a camera looking along +z)
    static std::shared_ptr<Mesh> Quad();

private:
    MeshBounds bounds_;
    uint64_t version_ = 1;
    mutable uint64_t checkedVersion_ = 0;
    mutable bool valid_ = false;
    uint64_t id_ = NextId();
    static uint64_t NextId();
};

enum class PrimitiveType { Cube, Wedge, Cylinder, Cone, Sphere, Capsule, Plane, Quad };
/// the shared unit mesh of each primitive (built once, never to be edited)
std::shared_ptr<Mesh> PrimitiveMesh(PrimitiveType type);

} // namespace engine

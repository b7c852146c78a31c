/*
 * Builds triangle meshes and keeps their derived data current. The shape functions add loose
 * triangles and quads, each with its own corners, and all but Quad then go through Weld, which
 * merges equal corners, rewrites the indices and rebuilds normals and bounds. MarkChanged raises
 * version_ after an edit, and valid() checks the indices again only when that number has moved.
 * PrimitiveMesh builds one shared set of shapes on first use and links coarser versions to the
 * round ones for small sizes on screen.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace engine {

uint64_t Mesh::NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// Call this after editing the arrays directly: the bounds are rebuilt only here, and valid() keeps
// its old answer until version_ moves. An empty mesh gets default bounds.
void Mesh::MarkChanged() {
    ++version_;
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a real vertex rather than from zero keeps the origin out of the bounds of a
    // mesh that lies away from it.
    bounds_.min = bounds_.max = vertices.front();
    for (auto& v : vertices) {
        bounds_.min = Vector3::Min(bounds_.min, v);
        bounds_.max = Vector3::Max(bounds_.max, v);
    }
}

// Valid means whole triangles and each index below the vertex count; a mesh without triangles
// passes. The scan runs once per version, so asking again is cheap.
bool Mesh::valid() const {
    if (checkedVersion_ != version_) {
        checkedVersion_ = version_;
        valid_ = triangles.size() % 3 == 0 &&
                 std::all_of(triangles.begin(), triangles.end(), [n = vertices.size()](uint32_t i) { return i < n; });
    }
    return valid_;
}

// Sums the face normals at each vertex and normalises at the end, so large faces weigh more than
// small ones. Indices are used unchecked and must be in range; one or two left over at the end are
// ignored.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        Vector3 a = vertices[triangles[i]], b = vertices[triangles[i + 1]], c = vertices[triangles[i + 2]];
        // clockwise from the front in a left-handed frame: (b - a) x (c - a) points out,
        // with a length of twice the area
        Vector3 n = Vector3::Cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) normals[triangles[i + k]] += n;
    }
    // A vertex with no triangle, or whose faces cancel out, has no direction to normalise and gets
    // up instead.
    for (auto& n : normals) n = n.sqrMagnitude() > 0 ? n.normalized() : Vector3::up();
    // Positions did not move, so the bounds stay as they are and only the version rises.
    ++version_;
}

// Merges vertices whose position, texture coordinate and colour are all exactly equal. Normals are
// not part of the key: corners of different faces merge too, and the old normals give way to
// averaged ones.
void Mesh::Weld() {
    using Key = VertexKey<9>;
    using Hash = VertexKeyHash<9>;
    // Colours count only when there is one per vertex; otherwise they are left out of the
    // comparison and the colour array ends up empty.
    bool hasColors = colors.size() == vertices.size();
    std::unordered_map<Key, uint32_t, Hash> seen;
    std::vector<uint32_t> remap(vertices.size());
    std::vector<Vector3> pos;
    std::vector<Vector2> tex;
    std::vector<Color> col;
    for (size_t i = 0; i < vertices.size(); ++i) {
        Vector2 t = i < uv.size() ? uv[i] : Vector2{};
        Color c = hasColors ? colors[i] : Color::white();
        // +0.0f folds -0 into 0 so that they weld
        Key k{{vertices[i].x + 0.0f, vertices[i].y + 0.0f, vertices[i].z + 0.0f, t.x + 0.0f, t.y + 0.0f, c.r, c.g, c.b, c.a}};
        // The value offered is the index the vertex would get if new. If the key is known, emplace
        // keeps the earlier index: with corners A, B, A, remap becomes 0, 1, 0.
        auto [it, fresh] = seen.emplace(k, static_cast<uint32_t>(pos.size()));
        if (fresh) {
            pos.push_back(vertices[i]);
            tex.push_back(t);
            if (hasColors) col.push_back(c);
        }
        remap[i] = it->second;
    }
    // The number and order of triangles stay the same, even if two corners of one now coincide.
    // Each index must be below the old vertex count.
    for (auto& t : triangles) t = remap[t];
    vertices = std::move(pos);
    uv = std::move(tex);
    colors = std::move(col);
    // The normals need the new vertices and indices, so this comes after the moves. MarkChanged
    // follows for the bounds.
    RecalculateNormals();
    MarkChanged();
}

// Adds three new vertices with one flat normal and shares nothing with earlier faces. Bounds and
// version are untouched, so finish a series of calls with Weld or MarkChanged. No colours are
// added either, so a mesh that had one per vertex no longer does.
void Mesh::AddTriangle(Vector3 a, Vector3 b, Vector3 c, Vector2 ua, Vector2 ub, Vector2 uc) {
    Vector3 n = Vector3::Cross(b - a, c - a).normalized();
    auto base = static_cast<uint32_t>(vertices.size());
    for (auto [p, t] : std::array<std::pair<Vector3, Vector2>, 3>{{{a, ua}, {b, ub}, {c, uc}}}) {
        vertices.push_back(p);
        normals.push_back(n);
        uv.push_back(t);
    }
    triangles.insert(triangles.end(), {base, base + 1, base + 2});
}

// The corners go around the outline and the quad is cut along a-c. The normal comes from a, b and
// c alone, so d should lie in their plane. With base 4 the indices are 4, 5, 6 and 4, 6, 7.
void Mesh::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ua, Vector2 ub, Vector2 uc, Vector2 ud) {
    Vector3 n = Vector3::Cross(b - a, c - a).normalized();
    auto base = static_cast<uint32_t>(vertices.size());
    for (auto [p, t] : std::array<std::pair<Vector3, Vector2>, 4>{{{a, ua}, {b, ub}, {c, uc}, {d, ud}}}) {
        vertices.push_back(p);
        normals.push_back(n);
        uv.push_back(t);
    }
    triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::shared_ptr<Mesh> Mesh::Box(Vector3 size) {
    auto m = std::make_shared<Mesh>("Cube");
    Vector3 h = size * 0.5f;
    // Turns a corner given as signs into a position, so the faces below are written for a cube
    // from -1 to 1 and stretched to the size.
    auto P = [&](float x, float y, float z) { return Vector3{x * h.x, y * h.y, z * h.z}; };
    // each face clockwise when seen from outside
    m->AddQuad(P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1)); // -z
    m->AddQuad(P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1));     // +z
    m->AddQuad(P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1)); // -x
    m->AddQuad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1));     // +x
    m->AddQuad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1));     // +y
    m->AddQuad(P(-1, -1, 1), P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1)); // -y
    m->Weld();
    return m;
}

std::shared_ptr<Mesh> Mesh::Wedge(Vector3 size) {
    auto m = std::make_shared<Mesh>("Wedge");
    Vector3 h = size * 0.5f;
    Vector3 bl{-h.x, -h.y, -h.z}, br{h.x, -h.y, -h.z};  // low edge (front, -z)
    Vector3 fl{-h.x, -h.y, h.z}, fr{h.x, -h.y, h.z};    // back bottom
    Vector3 tl{-h.x, h.y, h.z}, tr{h.x, h.y, h.z};      // back top
    m->AddQuad(bl, tl, tr, br);                          // the slope
    m->AddQuad(fr, tr, tl, fl);                          // +z wall
    m->AddQuad(fl, bl, br, fr);                          // bottom
    m->AddTriangle(bl, fl, tl);                          // -x side
    m->AddTriangle(br, tr, fr);                          // +x side
    m->Weld();
    return m;
}

namespace {
// Corner 0 lies on +z and the angle turns towards +x; with 4 segments, corner 1 is on +x.
Vector3 Ring(float radius, float y, int i, int segments) {
    float a = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
    return {std::sin(a) * radius, y, std::cos(a) * radius};
}

// texture coordinates wrapped around the y axis, then shared vertices: a round body
// drawn flat needs only one vertex per corner
void WrapAndWeld(Mesh& m, float height) {
    // Replaces whatever coordinates the corners had. +z gets u 0.5, +x 0.75 and -x 0.25, with the
    // seam at -z; v runs from 0 at the bottom to 1 at the top. As they depend on position alone,
    // corners at the same point always weld, even between a wall and a cap.
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        Vector3 p = m.vertices[i];
        float u = std::atan2(p.x, p.z) / (2 * Mathf::PI) + 0.5f;
        m.uv[i] = {u, height > 0 ? p.y / height + 0.5f : 0};
    }
    m.Weld();
}
} // namespace

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>("Cylinder");
    // Fewer than three sides would enclose no volume.
    segments = std::max(3, segments);
    float h = height * 0.5f;
    for (int i = 0; i < segments; ++i) {
        Vector3 b0 = Ring(radius, -h, i, segments), b1 = Ring(radius, -h, i + 1, segments);
        Vector3 t0 = Ring(radius, h, i, segments), t1 = Ring(radius, h, i + 1, segments);
        m->AddQuad(b1, t1, t0, b0);
        // the caps fan out from the ring's first corner: two triangles fewer than from the centre
        if (i > 0 && i + 1 < segments) {
            m->AddTriangle(Ring(radius, h, 0, segments), t0, t1);
            m->AddTriangle(Ring(radius, -h, 0, segments), b1, b0);
        }
    }
    WrapAndWeld(*m, height);
    return m;
}

std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>("Cone");
    segments = std::max(3, segments);
    float h = height * 0.5f;
    for (int i = 0; i < segments; ++i) {
        Vector3 b0 = Ring(radius, -h, i, segments), b1 = Ring(radius, -h, i + 1, segments);
        // The tip lies on the axis, where atan2(0, 0) gives 0, so its copies all get u 0.5 and
        // weld into one vertex.
        m->AddTriangle({0, h, 0}, b0, b1);
        if (i > 0 && i + 1 < segments) m->AddTriangle(Ring(radius, -h, 0, segments), b1, b0);
    }
    WrapAndWeld(*m, height);
    return m;
}

namespace {
// latitude bands between two heights of a sphere of `radius` centred at (0, yc, 0)
void AddBands(Mesh& m, float radius, float yc, float fromLat, float toLat, int bands, int segments) {
    for (int r = 0; r < bands; ++r) {
        float a0 = Mathf::LerpUnclamped(fromLat, toLat, static_cast<float>(r) / bands);
        float a1 = Mathf::LerpUnclamped(fromLat, toLat, static_cast<float>(r + 1) / bands);
        float y0 = yc + std::sin(a0) * radius, y1 = yc + std::sin(a1) * radius;
        float r0 = std::cos(a0) * radius, r1 = std::cos(a1) * radius;
        for (int i = 0; i < segments; ++i) {
            Vector3 p00 = Ring(r0, y0, i, segments), p01 = Ring(r0, y0, i + 1, segments);
            Vector3 p10 = Ring(r1, y1, i, segments), p11 = Ring(r1, y1, i + 1, segments);
            // At a pole the ring shrinks to nearly a point, so one side of the quad has no length
            // and a triangle is used. The cosine there is not exactly 0 in floats, hence the small
            // threshold. The second case closes the top, the last one the bottom.
            if (r0 > 1e-5f && r1 > 1e-5f) {
                m.AddQuad(p01, p11, p10, p00);
            } else if (r0 > 1e-5f) {
                m.AddTriangle(p01, p10, p00);
            } else {
                m.AddTriangle(p00, p11, p10);
            }
        }
    }
}
} // namespace

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    auto m = std::make_shared<Mesh>("Sphere");
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    AddBands(*m, radius, 0, -Mathf::PI / 2, Mathf::PI / 2, rings, segments);
    WrapAndWeld(*m, radius * 2);
    return m;
}

std::shared_ptr<Mesh> Mesh::Icosphere(float radius, int subdivisions) {
    auto m = std::make_shared<Mesh>("Sphere");
    // The golden ratio: the twelve corners of an icosahedron are the points (±1, ±t, 0) and their
    // rotations through the axes.
    const float t = (1 + std::sqrt(5.0f)) / 2;
    const Vector3 corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                 {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    // turned about z so that a corner sits on each pole: the sphere is exactly as tall as wide
    const float turn = std::atan2(1.0f, t), cs = std::cos(turn), sn = std::sin(turn);
    auto corner = [&](int i) {
        Vector3 p = corners[i].normalized();
        return Vector3{p.x * cs - p.y * sn, p.x * sn + p.y * cs, p.z};
    };
    // Triangles hold their corners by value while they are split. Neighbours compute the same
    // midpoint for a shared edge, and Weld joins the copies at the end.
    std::vector<std::array<Vector3, 3>> tris;
    for (const auto& f : faces) tris.push_back({corner(f[0]), corner(f[1]), corner(f[2])});
    // each subdivision cuts every triangle into four, the new corners pushed out onto the sphere
    for (int s = 0; s < std::clamp(subdivisions, 0, 5); ++s) {
        std::vector<std::array<Vector3, 3>> next;
        for (const auto& [a, b, c] : tris) {
            Vector3 ab = (a + b).normalized(), bc = (b + c).normalized(), ca = (c + a).normalized();
            next.push_back({a, ab, ca});
            next.push_back({ab, b, bc});
            next.push_back({ca, bc, c});
            next.push_back({ab, bc, ca});
        }
        tris.swap(next);
    }
    for (auto [a, b, c] : tris) {
        // clockwise seen from outside
        if (Vector3::Dot(Vector3::Cross(b - a, c - a), a + b + c) < 0) std::swap(b, c);
        // wrapped around the y axis like the other round bodies; a triangle across the
        // seam takes its corners' u past 1 rather than back across the whole texture
        Vector2 uv[3];
        Vector3 p[3] = {a, b, c};
        Vector3 mid = (a + b + c) / 3.0f;
        // The triangle's middle decides which side of the seam it belongs to. With centre 0.97, a
        // corner at 0.02 becomes 1.02; with centre 0.03, one at 0.98 becomes -0.02.
        float centre = std::atan2(mid.x, mid.z) / (2 * Mathf::PI) + 0.5f;
        for (int k = 0; k < 3; ++k) {
            // At a pole x and z are about 0 and give no usable angle, so the corner takes the u of
            // the triangle's middle.
            bool pole = std::abs(p[k].y) > 0.9999f;
            float u = pole ? centre : std::atan2(p[k].x, p[k].z) / (2 * Mathf::PI) + 0.5f;
            if (u - centre > 0.5f) u -= 1;
            if (centre - u > 0.5f) u += 1;
            // Here v follows latitude, not height: y 0.5 gives about 0.67. The clamp keeps a y
            // rounded just past 1 from making asin return NaN.
            uv[k] = {u, std::asin(std::clamp(p[k].y, -1.0f, 1.0f)) / Mathf::PI + 0.5f};
        }
        // The radius comes in only now, because the midpoints, the pole test and asin all rely on
        // a unit sphere.
        m->AddTriangle(a * radius, b * radius, c * radius, uv[0], uv[1], uv[2]);
    }
    // Plain Weld, because WrapAndWeld would overwrite the coordinates chosen above. Corners on the
    // seam or a pole stay separate where their u differs.
    m->Weld();
    return m;
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, int rings) {
    auto m = std::make_shared<Mesh>("Capsule");
    segments = std::max(3, segments);
    rings = std::max(1, rings);
    // Half the length of the straight part, as height includes both round ends: radius 0.5 and
    // height 2 give 0.5. A height up to twice the radius gives 0, which leaves a sphere without
    // side walls.
    float body = std::max(0.0f, height * 0.5f - radius);
    AddBands(*m, radius, -body, -Mathf::PI / 2, 0, rings, segments);
    for (int i = 0; i < segments; ++i) {
        Vector3 b0 = Ring(radius, -body, i, segments), b1 = Ring(radius, -body, i + 1, segments);
        Vector3 t0 = Ring(radius, body, i, segments), t1 = Ring(radius, body, i + 1, segments);
        if (body > 0) m->AddQuad(b1, t1, t0, b0);
    }
    AddBands(*m, radius, body, 0, Mathf::PI / 2, rings, segments);
    // A capsule is never shorter than its two round ends, so v is measured over the larger of the
    // two heights and stays within 0 to 1.
    WrapAndWeld(*m, std::max(height, radius * 2));
    return m;
}

// A flat grid at y 0, centred on the origin and facing up, with two triangles per cell. The
// texture spans the whole plane once, whatever the number of cells.
std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, int cells) {
    auto m = std::make_shared<Mesh>("Plane");
    cells = std::max(1, cells);
    float cw = width / cells, cd = depth / cells;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            float x0 = -width / 2 + i * cw, z0 = -depth / 2 + j * cd;
            Vector3 a{x0, 0, z0}, b{x0, 0, z0 + cd}, c{x0 + cw, 0, z0 + cd}, d{x0 + cw, 0, z0};
            float u0 = static_cast<float>(i) / cells, v0 = static_cast<float>(j) / cells;
            float u1 = static_cast<float>(i + 1) / cells, v1 = static_cast<float>(j + 1) / cells;
            m->AddTriangle(a, b, c, {u0, v0}, {u0, v1}, {u1, v1});
            m->AddTriangle(a, c, d, {u0, v0}, {u1, v1}, {u1, v0});
        }
    m->Weld();
    return m;
}

// Faces -z and keeps the flat normals from AddTriangle. It has six vertices, since it is not
// welded, so MarkChanged has to be called here for the bounds.
std::shared_ptr<Mesh> Mesh::Quad() {
    auto m = std::make_shared<Mesh>("Quad");
    m->AddTriangle({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0}, {0, 1}, {1, 1});
    m->AddTriangle({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0}, {1, 1}, {1, 0});
    m->MarkChanged();
    return m;
}

// Every caller gets the same mesh object, so an edit shows wherever that primitive is used.
// call_once makes threads that arrive during the first build wait for it.
std::shared_ptr<Mesh> PrimitiveMesh(PrimitiveType type) {
    static std::once_flag once;
    static std::array<std::shared_ptr<Mesh>, 8> meshes;
    std::call_once(once, [] {
        meshes[static_cast<int>(PrimitiveType::Cube)] = Mesh::Box();
        meshes[static_cast<int>(PrimitiveType::Wedge)] = Mesh::Wedge();
        meshes[static_cast<int>(PrimitiveType::Cylinder)] = Mesh::Cylinder(0.5f, 2, 12);
        meshes[static_cast<int>(PrimitiveType::Cone)] = Mesh::Cone(0.5f, 1, 12);
        meshes[static_cast<int>(PrimitiveType::Sphere)] = Mesh::Icosphere(0.5f, 2);
        meshes[static_cast<int>(PrimitiveType::Capsule)] = Mesh::Capsule(0.5f, 2, 12, 3);
        meshes[static_cast<int>(PrimitiveType::Plane)] = Mesh::Plane(10, 10, 1);
        // Round bodies need fewer sides the fewer pixels they cover: each step keeps the
        // sides of the outline some 15 to 25 pixels long. (A level takes over below its
        // parent's pixel size, measured across the bounds' diagonal.)
        auto chain = [](PrimitiveType t, std::initializer_list<std::pair<float, std::shared_ptr<Mesh>>> levels) {
            Mesh* parent = meshes[static_cast<int>(t)].get();
            for (const auto& [below, mesh] : levels) {
                parent->lowDetail = mesh;
                parent->lowDetailPixels = below;
                parent = mesh.get();
            }
        };
        chain(PrimitiveType::Cylinder, {{64, Mesh::Cylinder(0.5f, 2, 8)}, {28, Mesh::Cylinder(0.5f, 2, 5)}});
        chain(PrimitiveType::Cone, {{64, Mesh::Cone(0.5f, 1, 8)}, {28, Mesh::Cone(0.5f, 1, 5)}});
        // the last sphere is an octahedron: four sides round, two rings
        chain(PrimitiveType::Sphere, {{160, Mesh::Icosphere(0.5f, 1)}, {40, Mesh::Icosphere(0.5f, 0)}, {16, Mesh::Sphere(0.5f, 4, 2)}});
        chain(PrimitiveType::Capsule, {{64, Mesh::Capsule(0.5f, 2, 8, 2)}, {28, Mesh::Capsule(0.5f, 2, 5, 1)}});
        meshes[static_cast<int>(PrimitiveType::Quad)] = Mesh::Quad();
    });
    return meshes[static_cast<size_t>(type)];
}

} // namespace engine

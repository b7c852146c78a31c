#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A closed convex solid: every triangle winds clockwise seen from outside (its
// geometric normal points away from the centre), the faces add up to a closed
// surface, and the vertex normals point outward too.
TEST(Mesh, PrimitivesAreClosedFacetedAndFaceOutward) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        Vector3 size;
        // how far across x and z may fall short of `size` (an icosphere's widest points are not corners)
        float across = 1e-4f;
    } cases[] = {
        {"box", Mesh::Box({2, 1, 3}), {2, 1, 3}},
        {"wedge", Mesh::Wedge({1, 1, 2}), {1, 1, 2}},
        {"cylinder", Mesh::Cylinder(0.5f, 2, 12), {1, 2, 1}},
        {"cone", Mesh::Cone(0.5f, 1, 12), {1, 1, 1}},
        {"sphere", Mesh::Sphere(0.5f, 12, 8), {1, 1, 1}},
        {"capsule", Mesh::Capsule(0.5f, 2, 12, 3), {1, 2, 1}},
        {"icosahedron", Mesh::Icosphere(0.5f, 0), {1, 1, 1}, 0.15f},
        {"icosphere", Mesh::Icosphere(0.5f, 2), {1, 1, 1}, 0.03f},
    };
    for (auto& c : cases) {
        const Mesh& m = *c.mesh;
        ASSERT_EQ(m.vertices.size(), m.normals.size()) << c.name;
        ASSERT_EQ(m.triangles.size() % 3, 0u) << c.name;
        // a point strictly inside a convex solid
        Vector3 inside{};
        for (Vector3 v : m.vertices) inside += v / static_cast<float>(m.vertices.size());
        Vector3 areaSum{};
        for (size_t i = 0; i < m.triangles.size(); i += 3) {
            Vector3 a = m.vertices[m.triangles[i]], b = m.vertices[m.triangles[i + 1]], d = m.vertices[m.triangles[i + 2]];
            Vector3 cross = Vector3::Cross(b - a, d - a);
            if (cross.magnitude() < 1e-8f) continue;
            Vector3 centre = (a + b + d) / 3;
            EXPECT_GT(Vector3::Dot(centre - inside, cross), 0) << c.name << " faces inward at " << i / 3;
            areaSum += cross;
        }
        EXPECT_NEAR(areaSum.magnitude(), 0, 1e-3f) << c.name << " is not closed";
        for (size_t v = 0; v < m.vertices.size(); ++v)
            EXPECT_GT(Vector3::Dot(m.normals[v], m.vertices[v] - inside), 0) << c.name << " vertex " << v;
        Vector3 size = m.bounds().size();
        EXPECT_LE(size.x, c.size.x + 1e-4f) << c.name;
        EXPECT_GE(size.x, c.size.x - c.across) << c.name;
        EXPECT_NEAR(size.y, c.size.y, 1e-4f) << c.name;
        EXPECT_LE(size.z, c.size.z + 1e-4f) << c.name;
        EXPECT_GE(size.z, c.size.z - c.across) << c.name;
    }
}

TEST(Mesh, IcospheresHaveEvenTrianglesOnTheSphere) {
    for (int level : {0, 1, 2}) {
        auto m = Mesh::Icosphere(0.5f, level);
        EXPECT_EQ(m->triangleCount(), static_cast<size_t>(20 << (2 * level))) << level;
        float smallest = 1e9f, largest = 0;
        for (size_t i = 0; i < m->triangles.size(); i += 3) {
            const auto& v = m->vertices;
            float area = Vector3::Cross(v[m->triangles[i + 1]] - v[m->triangles[i]], v[m->triangles[i + 2]] - v[m->triangles[i]]).magnitude();
            smallest = std::min(smallest, area);
            largest = std::max(largest, area);
        }
        EXPECT_LT(largest / smallest, 1.5f) << "no slivers at the poles, level " << level;
        // wrapped texture coordinates: no triangle stretches back across the whole texture at the seam
        for (size_t i = 0; i < m->triangles.size(); i += 3) {
            float lo = 1e9f, hi = -1e9f;
            for (int k = 0; k < 3; ++k) {
                lo = std::min(lo, m->uv[m->triangles[i + k]].x);
                hi = std::max(hi, m->uv[m->triangles[i + k]].x);
            }
            EXPECT_LT(hi - lo, 0.5f) << "level " << level << " triangle " << i / 3;
        }
        for (const Vector3& p : m->vertices) EXPECT_NEAR(p.magnitude(), 0.5f, 1e-4f);
    }
}

} // namespace

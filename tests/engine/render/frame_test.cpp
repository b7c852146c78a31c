/*
 * Builds frames from small scenes and checks what ends up in them: which meshes survive culling,
 * how they are ordered, which lights are taken and which level of detail is drawn. The fixture
 * puts one camera at the origin looking along +z, and Box adds cubes in front of it. Build
 * collects the scene anew into a Frame on each call, so changes to transforms, meshes or materials
 * show in the next one. After Destroy the tests run a Tick before they build again.
 */
#include "engine/render/Render.h"
#include "engine/render/RenderWorld.h"
#include "tests/support/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class FrameTest : public testing_support::World {
protected:
    Camera* cam = nullptr;
    void SetUp() override {
        // The same size that Build passes on, so that the screen and the frame agree on the aspect
        // ratio.
        Input::SetScreenSize({1280, 720});
        GameObject* g = GameObject::Create("Main Camera");
        g->tag = "MainCamera";
        cam = g->AddComponent<Camera>();
        cam->farClipPlane = 100;
    }
    GameObject* Box(Vector3 at, std::shared_ptr<Material> m) {
        GameObject* g = CreatePrimitive(PrimitiveType::Cube, std::move(m));
        g->transform()->SetPosition(at);
        return g;
    }
    Frame Build() {
        Frame f;
        RenderWorld::Get().BuildFrame(1280, 720, f);
        return f;
    }
};

TEST_F(FrameTest, WorldBoundsHoldEveryCornerOfATurnedScaledMesh) {
    GameObject* g = Box({3, -2, 7}, std::make_shared<Material>());
    g->transform()->SetEulerAngles({30, 45, 10});
    g->transform()->SetLocalScale({2, 0.5f, 3});
    MeshBounds b = g->GetComponent<MeshRenderer>()->bounds();
    // the tightest box: every corner inside, and each face touched by one
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    // The bits of i choose the sign on each axis, which gives all eight corners of the unit cube:
    // i = 5 is (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i) {
        Vector3 c{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
        Vector3 w = g->transform()->TransformPoint(c);
        lo = Vector3::Min(lo, w);
        hi = Vector3::Max(hi, w);
    }
    for (int k = 0; k < 3; ++k) {
        // Near equality on both sides also rejects a box that is merely large enough, such as one
        // built around a bounding sphere.
        EXPECT_NEAR(b.min[k], lo[k], 1e-4f) << k;
        EXPECT_NEAR(b.max[k], hi[k], 1e-4f) << k;
    }
}

TEST_F(FrameTest, CullsBehindBeyondFarAndHiddenLayersAndOffObjects) {
    auto m = std::make_shared<Material>();
    Box({0, 0, 10}, m);                     // seen
    Box({0, 0, -10}, m);                    // behind
    Box({0, 0, 150}, m);                    // beyond the far plane
    Box({0, 0, 99.8f}, m);                  // straddles it: seen
    Box({0, 0, 20}, m)->layer = 5;          // hidden by the mask below
    Box({0, 0, 30}, m)->SetActive(false);   // inactive
    Box({0, 0, 40}, m)->GetComponent<MeshRenderer>()->SetEnabled(false);
    cam->cullingMask = ~(1u << 5);
    Frame f = Build();
    ASSERT_EQ(f.views.size(), 1u);
    // The cube at 10 and the one at 99.8, which reaches from 99.3 to 100.3 and so crosses the far
    // plane.
    EXPECT_EQ(f.views[0].opaque.size(), 2u);
    // Counts the cubes behind, beyond the far plane and on the masked layer. The inactive and the
    // disabled one are not counted at all.
    EXPECT_EQ(f.culled, 3);
}

TEST_F(FrameTest, OpaqueGroupsByMaterialTransparentDrawsBackToFront) {
    auto a = std::make_shared<Material>("A");
    auto b = std::make_shared<Material>("B");
    auto glass = std::make_shared<Material>("Glass", Color{1, 1, 1, 0.3f});
    glass->transparent = true;
    // The materials alternate with rising distance, so a list in order of creation or distance
    // would change material five times.
    for (int i = 0; i < 6; ++i) Box({static_cast<float>(i % 3), 0, 10.0f + i}, i % 2 ? a : b);
    // Created at 12, 30 and 20, in neither rising nor falling order, so the result must come from
    // sorting.
    Box({0, 0, 12}, glass);
    Box({0, 0, 30}, glass);
    Box({0, 0, 20}, glass);
    Frame f = Build();
    const FrameView& v = f.views[0];
    ASSERT_EQ(v.opaque.size(), 6u);
    // one change of material in the whole list: every A together, every B together
    int changes = 0;
    for (size_t i = 1; i < v.opaque.size(); ++i) changes += v.opaque[i].material != v.opaque[i - 1].material;
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(v.transparent.size(), 3u);
    EXPECT_GT(v.transparent[0].distance, v.transparent[1].distance);
    EXPECT_GT(v.transparent[1].distance, v.transparent[2].distance);
}

TEST_F(FrameTest, LightingTakesTheSunFogAndNearestPointLights) {
    GameObject* s = GameObject::Create("Sun");
    s->transform()->SetRotation(Quaternion::Euler(50, 30, 0));
    // The light's type is left at its default, which has to be the one that counts as the sun.
    Light* sun = s->AddComponent<Light>();
    sun->color = Color{1, 0.9f, 0.8f, 1};
    sun->intensity = 2;
    // Three lamps more than the limit, each 5 units further from the camera than the last.
    for (int i = 0; i < RenderWorld::kMaxPointLights + 3; ++i) {
        GameObject* p = GameObject::Create("Lamp");
        p->transform()->SetPosition({0, 0, 5.0f * (i + 1)});
        Light* l = p->AddComponent<Light>();
        l->type = LightType::Point;
    }
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor(Color::red());
    RenderSettings::SetFogEndDistance(80);
    Frame f = Build();
    EXPECT_TRUE(f.lighting.hasSun);
    EXPECT_NEAR(Vector3::Dot(f.lighting.sunDirection, s->transform()->forward()), 1, 1e-5f);
    // The colour already includes the intensity: red 1 × 2 = 2.
    EXPECT_FLOAT_EQ(f.lighting.sunColor.r, 2);
    EXPECT_TRUE(f.lighting.fog);
    EXPECT_EQ(f.lighting.fogColor, Color::red());
    EXPECT_FLOAT_EQ(f.lighting.fogEnd, 80);
    ASSERT_EQ(f.lighting.pointLights.size(), static_cast<size_t>(RenderWorld::kMaxPointLights));
    // The last light kept is the furthest within the limit; the three lamps beyond it are dropped.
    EXPECT_FLOAT_EQ(f.lighting.pointLights.back().position.z, 5.0f * RenderWorld::kMaxPointLights);
}

TEST_F(FrameTest, EachLevelOfDetailTakesOverBelowItsParentsPixelSize) {
    // a unit box spans sqrt(3) * 623.5 / distance pixels here (60 degrees over 720 rows);
    // at half the render scale it covers half as many pixels of the 3D target
    auto full = Mesh::Box(), mid = Mesh::Box(), coarse = Mesh::Box();
    // Each mesh holds the next coarser one and the size below which that one takes over: full
    // gives way under 100 pixels, mid under 20.
    full->lowDetail = mid;
    full->lowDetailPixels = 100;
    mid->lowDetail = coarse;
    mid->lowDetailPixels = 20;
    auto m = std::make_shared<Material>();
    struct Case {
        float distance, scale;
        const Mesh* atFull;
        const Mesh* atHalf;
    } cases[] = {{5, 1, full.get(), full.get()},      // 216 px, 108 at half scale
                 {20, 1, mid.get(), mid.get()},       // 54 px, 27
                 {80, 1, coarse.get(), coarse.get()}, // 13.5 px
                 {80, 10, full.get(), mid.get()}};    // 135 px, 67
    // The enlarged box stands 30 to the side, at a distance of sqrt(80² + 30²) = 85.4. The match
    // by distance below can then tell it from the other box at depth 80.
    auto at = [](const Case& c) { return Vector3{c.scale > 1 ? 30.0f : 0.0f, 0, c.distance}; };
    for (const Case& c : cases) {
        GameObject* g = GameObject::Create("Item");
        g->AddComponent<MeshFilter>()->SetSharedMesh(full);
        g->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        g->transform()->SetPosition(at(c));
        g->transform()->SetLocalScale({c.scale, c.scale, c.scale});
    }
    for (float renderScale : {1.0f, 0.5f}) {
        ScalableBufferManager::ResizeBuffers(renderScale, renderScale);
        Frame f = Build();
        // The scale is global, so it is restored right after the build, before a failing assertion
        // can leave the test.
        ScalableBufferManager::ResizeBuffers(1, 1);
        ASSERT_EQ(f.views[0].opaque.size(), std::size(cases));
        for (const DrawItem& d : f.views[0].opaque) {
            // Sorting may change the order of the draw items, so each is traced back to its case
            // by its distance.
            const Case* match = nullptr;
            for (const Case& c : cases)
                if (std::abs(d.distance - at(c).magnitude()) < 0.01f) match = &c;
            ASSERT_NE(match, nullptr) << d.distance;
            EXPECT_EQ(d.mesh, renderScale < 1 ? match->atHalf : match->atFull) << d.distance << " at scale " << renderScale;
        }
    }
}

TEST_F(FrameTest, RoundPrimitivesGetCoarserAtEveryLevel) {
    for (PrimitiveType t : {PrimitiveType::Sphere, PrimitiveType::Cylinder, PrimitiveType::Cone, PrimitiveType::Capsule}) {
        const Mesh* m = PrimitiveMesh(t).get();
        int levels = 0;
        // Walks down the chain from the finest mesh and counts the steps, so two levels mean at
        // least three meshes.
        for (; m->lowDetail; m = m->lowDetail.get(), ++levels) {
            EXPECT_LT(m->lowDetail->triangleCount(), m->triangleCount()) << m->name;
            EXPECT_TRUE(m->lowDetail->valid());
            if (m->lowDetail->lowDetail) {
                // The thresholds must fall along the chain. If the next one were as large or
                // larger, the mesh between them would have no range of sizes to be drawn at.
                EXPECT_LT(m->lowDetail->lowDetailPixels, m->lowDetailPixels);
            }
        }
        EXPECT_GE(levels, 2) << m->name;
    }
}

TEST_F(FrameTest, AMeshWithBrokenTrianglesIsSkippedWithOneWarning) {
    auto broken = std::make_shared<Mesh>("Broken");
    broken->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Index 7 points past the three vertices.
    broken->triangles = {0, 1, 7};
    // The arrays are plain fields that can be edited directly, so MarkChanged has to follow each
    // edit to announce it.
    broken->MarkChanged();
    GameObject* g = Box({0, 0, 10}, std::make_shared<Material>());
    g->GetComponent<MeshFilter>()->SetSharedMesh(broken);
    Log::Capture log;
    EXPECT_TRUE(Build().views[0].opaque.empty());
    EXPECT_TRUE(Build().views[0].opaque.empty());
    // The second build skips the mesh silently: the warning is given once, not every frame.
    EXPECT_EQ(log.Count("Broken"), 1);
    // mended, it is drawn
    broken->triangles = {0, 1, 2};
    broken->MarkChanged();
    EXPECT_EQ(Build().views[0].opaque.size(), 1u);
}

TEST_F(FrameTest, ASkinnedMeshFollowsItsRootBone) {
    GameObject* body = GameObject::Create("Zombie");
    GameObject* hips = GameObject::Create("Hips", body->transform());
    auto* skin = body->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMesh(PrimitiveMesh(PrimitiveType::Capsule));
    skin->SetSharedMaterial(std::make_shared<Material>("Skin"));
    skin->rootBone = hips->transform();
    body->transform()->SetPosition({0, 0, 10});
    hips->transform()->SetLocalPosition({2, 1, 0});
    Frame f = Build();
    ASSERT_EQ(f.views[0].opaque.size(), 1u);
    // Transforming the origin picks out the matrix's translation: the body's (0, 0, 10) plus the
    // bone's (2, 1, 0).
    glm::vec4 at = f.views[0].opaque[0].model * glm::vec4(0, 0, 0, 1);
    EXPECT_NEAR(at.x, 2, 1e-4f);
    EXPECT_NEAR(at.y, 1, 1e-4f);
    EXPECT_NEAR(at.z, 10, 1e-4f);
    // the bone swings out of view: the skin goes with it
    hips->transform()->SetLocalPosition({0, 0, -30});
    EXPECT_TRUE(Build().views[0].opaque.empty());
}

TEST_F(FrameTest, DestroyedRenderersAndCamerasLeaveTheFrame) {
    auto m = std::make_shared<Material>();
    GameObject* g = Box({0, 0, 10}, m);
    EXPECT_EQ(Build().views[0].opaque.size(), 1u);
    Destroy(g);
    Tick();
    EXPECT_TRUE(Build().views[0].opaque.empty());
    Destroy(cam->gameObject());
    Tick();
    // Without a camera there is no view at all, not an empty one, so views[0] may be read only
    // while a camera exists.
    EXPECT_TRUE(Build().views.empty());
}

} // namespace

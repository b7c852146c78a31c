/*
 * Checks the camera's projection in both directions, the choice and order of cameras, the limits
 * of the render scale and the snapshot of frame timings. CameraTest fixes the screen at 1280 x 720
 * before each test, so expected pixels can be worked out by hand from the camera's place and
 * angle. Render scale and timings are static and outlast a test: the scale test puts 1 back at its
 * end, and the timing test records its own frames before it looks.
 */
#include "engine/render/Render.h"
#include "tests/support/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class CameraTest : public testing_support::World {
protected:
    // The default tag makes the camera a candidate for Camera::main; any other keeps it out.
    Camera* MakeCamera(Vector3 pos, Quaternion rot, const std::string& tag = "MainCamera") {
        GameObject* g = GameObject::Create("Camera");
        g->tag = tag;
        g->transform()->SetPositionAndRotation(pos, rot);
        return g->AddComponent<Camera>();
    }
    void SetUp() override { Input::SetScreenSize({1280, 720}); }
};

void ExpectNear(Vector3 a, Vector3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, PointAheadLandsAtScreenCentreAndRightIsRight) {
    Camera* cam = MakeCamera({0, 2, -10}, Quaternion::identity());
    Vector3 centre = cam->WorldToScreenPoint({0, 2, 5});
    // The third value is the depth along the view axis in world units: from z -10 to z 5 is 15.
    ExpectNear(centre, {640, 360, 15}, 1e-3f);
    // x right, y up on screen for a camera looking along +z
    Vector3 right = cam->WorldToScreenPoint({1, 2, 5});
    Vector3 up = cam->WorldToScreenPoint({0, 3, 5});
    EXPECT_GT(right.x, 640);
    EXPECT_GT(up.y, 360);
    // the top edge of the view lies at fieldOfView / 2 above the axis
    float edge = 15 * std::tan(30 * Mathf::Deg2Rad);
    // Relies on a default field of view of 60 degrees: 15 * tan(30) is about 8.66 above the axis,
    // which lands on the top row edge, 720.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 2 + edge, 5}).y, 720, 0.05f);
}

TEST_F(CameraTest, ScreenPointRayAndWorldPointRoundTrip) {
    struct Case {
        Vector3 pos;
        Vector3 euler;
        float fov;
        Camera::ViewportRect rect;
    };
    // The third camera draws to the right half of the screen only, so the round trip also has to
    // take the viewport's offset and width into account.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 60, {}},
        {{3, 12, -40}, {25, -30, 0}, 45, {}},
        {{-5, 1, 7}, {-10, 170, 5}, 90, {0.5f, 0, 0.5f, 1}},
    };
    // In the camera's own space, all with z above 0 and so in front of it, whatever its position
    // and turn.
    const Vector3 points[] = {{0, 0, 20}, {4, -2, 9}, {-7, 3, 55}};
    for (const Case& c : cases) {
        Camera* cam = MakeCamera(c.pos, Quaternion::Euler(c.euler));
        cam->fieldOfView = c.fov;
        cam->rect = c.rect;
        for (Vector3 local : points) {
            Vector3 world = cam->transform()->TransformPoint(local);
            // The tolerances below grow with depth, as an error on the screen spreads with
            // distance: 0.018 at depth 9, 0.11 at depth 55.
            Vector3 s = cam->WorldToScreenPoint(world);
            // back from the screen point at the same depth
            ExpectNear(cam->ScreenToWorldPoint(s), world, 2e-3f * local.z);
            // and the ray through it passes through the point
            Ray ray = cam->ScreenPointToRay(s);
            Vector3 toPoint = world - ray.origin;
            // The dot product is the distance along the ray only if its direction has length 1.
            // The point at that distance is the nearest one on the ray, so meeting world there
            // means the ray runs through it.
            float along = Vector3::Dot(toPoint, ray.direction);
            EXPECT_GT(along, 0);
            ExpectNear(ray.GetPoint(along), world, 2e-3f * local.z);
            // and the ray starts on the near plane
            EXPECT_NEAR(cam->transform()->InverseTransformPoint(ray.origin).z, cam->nearClipPlane, 1e-3f);
        }
        Destroy(cam->gameObject());
        Tick();
    }
}

TEST_F(CameraTest, MainIsTheFirstActiveTaggedCameraAndOrderFollowsDepth) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Made first and active, so only its tag can keep it from being the main camera.
    Camera* other = MakeCamera({}, {}, "Untagged");
    Camera* a = MakeCamera({}, {});
    Camera* b = MakeCamera({}, {});
    EXPECT_EQ(Camera::main(), a);
    a->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), b);
    // Switching off the component counts as much as switching off the object.
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    a->gameObject()->SetActive(true);
    b->SetEnabled(true);
    // The depths are the reverse of the order of creation, so a list that merely kept that order
    // would fail. The untagged camera belongs to the list too.
    other->depth = 5;
    a->depth = 1;
    b->depth = -1;
    std::vector<Camera*> order = Camera::allCameras();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], b);
    EXPECT_EQ(order[1], a);
    EXPECT_EQ(order[2], other);
}

TEST_F(CameraTest, RenderScaleIsClampedAndIgnoresNonNumbers) {
    ScalableBufferManager::ResizeBuffers(0.5f, 0.75f);
    EXPECT_FLOAT_EQ(ScalableBufferManager::widthScaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(ScalableBufferManager::heightScaleFactor(), 0.75f);
    // Each factor is handled by itself: the non-number leaves the width at 0.5 while 3 is cut to 1
    // for the height.
    ScalableBufferManager::ResizeBuffers(NAN, 3);
    EXPECT_FLOAT_EQ(ScalableBufferManager::widthScaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(ScalableBufferManager::heightScaleFactor(), 1.0f);
    ScalableBufferManager::ResizeBuffers(-1, 0);
    EXPECT_FLOAT_EQ(ScalableBufferManager::widthScaleFactor(), ScalableBufferManager::kMinScale);
    // The factors are static, so full scale is put back for the tests that follow.
    ScalableBufferManager::ResizeBuffers(1, 1);
}

TEST(FrameTimingManager, ASnapshotHoldsTheNewestFramesFirst) {
    for (int i = 1; i <= 10; ++i) FrameTimingManager::Record({static_cast<double>(i), 0});
    FrameTiming t[3];
    FrameTimingManager::CaptureFrameTimings();
    // Recorded after the capture, so the newest frame of the snapshot is still 10, followed by 9
    // and 8.
    FrameTimingManager::Record({99, 0}); // after the snapshot: not in it
    ASSERT_EQ(FrameTimingManager::GetLatestTimings(3, t), 3u);
    EXPECT_EQ(t[0].cpuFrameTime, 10);
    EXPECT_EQ(t[2].cpuFrameTime, 8);
    // With a null buffer only the count comes back, and a request for 100 is cut to the number of
    // frames kept.
    EXPECT_EQ(FrameTimingManager::GetLatestTimings(100, nullptr), static_cast<uint32_t>(FrameTimingManager::kKept));
}

} // namespace

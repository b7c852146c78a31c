/*
 * Checks camera shake and dolly movement through the same frame loop, in two fixtures. The shake
 * tests watch the camera's local pose at two points of a frame: before game code runs, where the
 * shake must be gone, and at render time, where it must show. The dolly tests move a cart along a
 * square path by position and speed, and then let a follower ride that cart. One test needs no
 * scene and reads a shake preset from JSON.
 */
#include "engine/anim/CameraShaker.h"
#include "engine/anim/DollyPath.h"

#include "tests/support/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {

class ShakeTest : public testing_support::World {
protected:
    void SetUp() override {
        frameTime = 0.02f;
        // A fixed seed makes the shake repeat from run to run, which the lower bound on its size
        // relies on.
        Random::InitState(3);
        preset.strength = 1;
        preset.frequency = 8;
        // Fade in, sustain and fade out add up to 0.5 s, so one shake lasts 25 frames.
        preset.fadeIn = 0.1f;
        preset.sustain = 0.2f;
        preset.fadeOut = 0.2f;
        preset.positionInfluence = {0.5f, 0.5f, 0.5f};
        preset.rotationInfluence = {3, 3, 3};
        // what game code sees (before Update) and what the renderer sees
        runtime.AddHook(Phase::PreUpdate, [this] { seenByGame = cam->localPosition(); });
        runtime.AddHook(Phase::Render, [this] { seenByRenderer = cam->localPosition(); });
    }
    ShakePreset preset;
    // Null until a test creates its camera. Both hooks read through it, so it must be set before
    // the first Tick.
    Transform* cam = nullptr;
    Vector3 seenByGame, seenByRenderer;
};

TEST_F(ShakeTest, ShakeAddsToThePoseWithoutDrifting) {
    GameObject* rig = GameObject::Create("Rig");
    cam = GameObject::Create("Camera", rig->transform())->transform();
    cam->SetLocalPosition({0, 2, -5});
    auto* shaker = cam->gameObject()->AddComponent<CameraShaker>();
    CameraShaker::ShakeAll(preset);
    EXPECT_EQ(shaker->activeShakes(), 1);
    float largest = 0;
    // 25 frames span the whole shake.
    for (int i = 0; i < 25; ++i) {
        rig->transform()->Translate({0, 0, 0.3f}); // a moving parent changes nothing
        Tick();
        // Compared exactly: the offset of the last frame has to be taken back in full before game
        // code looks, or small errors would add up over the frames.
        EXPECT_EQ(seenByGame, Vector3(0, 2, -5)) << "frame " << i;
        largest = std::max(largest, Vector3::Distance(seenByRenderer, {0, 2, -5}));
    }
    EXPECT_GT(largest, 0.1f) << "the renderer saw a shake";
    // Each axis may move by at most 0.5, so the longest offset is the diagonal of that box, about
    // 0.87.
    EXPECT_LE(largest, 0.5f * std::sqrt(3.0f) + 1e-4f);
    Tick();
    EXPECT_EQ(shaker->activeShakes(), 0);
    EXPECT_EQ(cam->localPosition(), Vector3(0, 2, -5));
    EXPECT_NEAR(Quaternion::Angle(cam->localRotation(), Quaternion::identity()), 0, 1e-3f);
}

TEST_F(ShakeTest, ACameraPlacedBetweenFramesKeepsItsNewPose) {
    cam = GameObject::Create("Camera")->transform();
    cam->gameObject()->AddComponent<CameraShaker>()->Shake(preset);
    for (int i = 0; i < 20; ++i) {
        // game code teleports the camera while the shake is on it
        Vector3 placed{1, 1, static_cast<float>(i)};
        // The new z differs from frame to frame. A shaker that put back the pose it had saved
        // earlier would undo this placement, and the check below would see the previous z.
        cam->SetLocalPosition(placed);
        Tick();
        EXPECT_EQ(seenByGame, placed) << "frame " << i;
    }
}

TEST_F(ShakeTest, EnvelopeAndDisabledShakers) {
    struct Case {
        float t, value;
    };
    // With fades of 0.1 and 0.2 s around a 0.2 s hold, 0.05 is halfway up, 0.2 lies in the hold,
    // and 0.4 is halfway down between 0.3 and 0.5. Past the end the value stays 0.
    for (Case c : {Case{0, 0}, Case{0.05f, 0.5f}, Case{0.2f, 1}, Case{0.4f, 0.5f}, Case{0.5f, 0}, Case{9, 0}})
        EXPECT_NEAR(preset.Envelope(c.t), c.value, 1e-5f) << c.t;
    ShakePreset endless = preset;
    // A negative sustain means the hold has no end.
    endless.sustain = -1;
    EXPECT_EQ(endless.Envelope(1000), 1);

    cam = GameObject::Create("Camera")->transform();
    auto* off = GameObject::Create("Other")->AddComponent<CameraShaker>();
    off->SetEnabled(false);
    CameraShaker::ShakeAll(preset);
    EXPECT_EQ(off->activeShakes(), 0);
}

TEST(ShakePresetData, ReadsJsonAndRefusesBadValues) {
    auto p = ShakePreset::FromJson(nlohmann::json::parse(
        R"({"strength": 2, "frequency": 12, "fadeOut": 0.6, "positionInfluence": [0.1, 0.2, 0.3]})"));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->strength, 2);
    EXPECT_EQ(p->frequency, 12);
    EXPECT_FLOAT_EQ(p->fadeOut, 0.6f);
    EXPECT_FLOAT_EQ(p->fadeIn, ShakePreset{}.fadeIn) << "missing keys keep their defaults";
    EXPECT_EQ(p->positionInfluence, Vector3(0.1f, 0.2f, 0.3f));
    // Bad input gives an empty result and no exception: text for a number, two numbers for a
    // vector, or an array at the top.
    EXPECT_FALSE(ShakePreset::FromJson(nlohmann::json::parse(R"({"strength": "big"})")).has_value());
    EXPECT_FALSE(ShakePreset::FromJson(nlohmann::json::parse(R"({"rotationInfluence": [1, 2]})")).has_value());
    EXPECT_FALSE(ShakePreset::FromJson(nlohmann::json::parse("[1, 2, 3]")).has_value());
}

class DollyTest : public testing_support::World {
protected:
    void SetUp() override {
        frameTime = 0.02f;
        GameObject* g = GameObject::Create("Path");
        // Moved away from the origin so that mixing up local waypoints and world positions would
        // show.
        g->transform()->SetPosition({100, 0, 0});
        path = g->AddComponent<DollyPath>();
        path->waypoints = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
        cart = GameObject::Create("Cart")->AddComponent<DollyCart>();
        cart->path = path;
    }
    DollyPath* path = nullptr;
    DollyCart* cart = nullptr;
};

TEST_F(DollyTest, CartWrapsOnAClosedPathAndStopsAtTheEndsOfAnOpenOne) {
    path->looped = true;
    struct Case {
        float start, speed;
        int frames;
        float end;
    };
    // 0.02 s per frame
    const Case looped[] = {{3.9f, 1, 10, 0.1f}, {0.1f, -1, 10, 3.9f}, {2, 5, 50, 3}, {4, 0, 1, 0}, {-9, 0, 1, 3}};
    // Positions count waypoints, and four segments make the closed path wrap at 4. 3.9 plus 0.2 is
    // 4.1 and becomes 0.1; 2 plus 5 is 7 and becomes 3. The last two cases have no speed and show
    // that a start out of range is wrapped as well, -9 to 3.
    for (const Case& c : looped) {
        SCOPED_TRACE(c.start);
        cart->position = c.start;
        cart->speed = c.speed;
        Tick(c.frames);
        EXPECT_NEAR(cart->position, c.end, 1e-4f);
    }
    path->looped = false;
    // Without the closing segment the range is 0 to 3, and the cart is held at either end.
    const Case open[] = {{2.9f, 1, 10, 3}, {0.1f, -1, 10, 0}, {1, 1, 25, 1.5f}};
    for (const Case& c : open) {
        SCOPED_TRACE(c.start);
        cart->position = c.start;
        cart->speed = c.speed;
        Tick(c.frames);
        EXPECT_NEAR(cart->position, c.end, 1e-4f);
    }
}

TEST_F(DollyTest, SmoothPathPassesThroughItsWaypoints) {
    for (bool looped : {true, false}) {
        path->looped = looped;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(Vector3::Distance(path->EvaluatePosition(static_cast<float>(i)),
                                          path->waypoints[static_cast<size_t>(i)] + Vector3{100, 0, 0}),
                        0, 1e-4f);
    }
    path->looped = true;
    path->smooth = false;
    EXPECT_NEAR(Vector3::Distance(path->EvaluatePosition(0.5f), {105, 0, 0}), 0, 1e-4f);
    EXPECT_NEAR(path->PathLength(), 40, 1e-3f);
    // 1.5 is the middle of the second side, which runs along +z; the tangent has unit length.
    EXPECT_NEAR(Vector3::Distance(path->EvaluateTangent(1.5f), {0, 0, 1}), 0, 1e-4f);
    // the smooth curve bulges past the corners, so it is longer than the polygon's inside
    path->smooth = true;
    EXPECT_GT(path->PathLength(), 35);
}

TEST_F(DollyTest, FollowerRidesTheCartAndLooksAtTheTarget) {
    path->looped = true;
    cart->position = 0;
    cart->speed = 0.5f;
    GameObject* target = GameObject::Create("Car");
    target->transform()->SetPosition({105, 0, 5});
    auto* cam = GameObject::Create("Camera")->AddComponent<DollyFollower>();
    cam->follow = cart->transform();
    cam->followOffset = {0, 2, 0};
    cam->lookAt = target->transform();
    // The cart must move before the follower reads it. A follower one frame behind would miss by
    // far more than the 1e-4 allowed below.
    Tick(30);
    Transform* t = cam->transform();
    EXPECT_NEAR(Vector3::Distance(t->position(), cart->transform()->position() + Vector3{0, 2, 0}), 0, 1e-4f);
    Vector3 toTarget = (target->transform()->position() - t->position()).normalized();
    EXPECT_GT(Vector3::Dot(t->forward(), toTarget), 0.9999f);
    Destroy(target);
    Tick(2); // a target that is gone is simply not looked at
    // The reference tests as empty once its object is destroyed, so the follower has something to
    // check before aiming.
    EXPECT_FALSE(cam->lookAt);
}

} // namespace

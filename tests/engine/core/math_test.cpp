#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace engine;

TEST(Math, SignedAngleIsPositiveFromForwardTowardRight) {
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90, 1e-4);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90, 1e-4);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::back(), Vector3::up()), 180, 1e-4);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), {1, 0, 1}, Vector3::up()), 45, 1e-4);
}

TEST(Math, EulerAppliesZThenXThenY) {
    // z 90 then x 90: +x goes to +y (z turn), then stays +y? No: x turn moves +y to +z.
    // Worked by hand: Rz(90) maps +x to +y; Rx(90) maps +y to +z; Ry(90) maps +z to +x.
    Quaternion q = Quaternion::Euler(90, 90, 90);
    Vector3 v = q * Vector3::right();
    EXPECT_NEAR(v.x, 1, 1e-5);
    EXPECT_NEAR(v.y, 0, 1e-5);
    EXPECT_NEAR(v.z, 0, 1e-5);
    // a yaw of 90 turns forward to the right
    Vector3 f = Quaternion::Euler(0, 90, 0) * Vector3::forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    // a positive pitch tips forward downward
    Vector3 p = Quaternion::Euler(30, 0, 0) * Vector3::forward();
    EXPECT_LT(p.y, 0);
    // round trip through eulerAngles
    Vector3 e = Quaternion::Euler(10, 200, 30).eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 200, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
}

TEST(Math, LookRotationAndRotateTowards) {
    Quaternion q = Quaternion::LookRotation({1, 0, 0});
    Vector3 f = q * Vector3::forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    Vector3 u = q * Vector3::up();
    EXPECT_NEAR(u.y, 1, 1e-5);
    Quaternion step = Quaternion::RotateTowards(Quaternion::identity(), q, 30);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), step), 30, 1e-2);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::RotateTowards(Quaternion::identity(), q, 200), q), 0, 1e-2);
}

TEST(Math, RoundingHelpers) {
    struct Case {
        float v;
        int round, ceil, floor;
    };
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // beyond an int the result is held at its ends rather than undefined
    for (Case c : {Case{2.5f, 2, 3, 2}, {3.5f, 4, 4, 3}, {-2.5f, -2, -2, -3}, {0.49f, 0, 1, 0}, {-0.2f, 0, 0, -1},
                   {3e38f, kMax, kMax, kMax}, {-3e38f, kMin, kMin, kMin}, {INFINITY, kMax, kMax, kMax},
                   {2147483648.0f, kMax, kMax, kMax}, {-2147483648.0f, kMin, kMin, kMin}, {NAN, 0, 0, 0}}) {
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.round) << c.v;
        EXPECT_EQ(Mathf::CeilToInt(c.v), c.ceil) << c.v;
        EXPECT_EQ(Mathf::FloorToInt(c.v), c.floor) << c.v;
    }
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1);
}

TEST(Random, RangesHitTheirEndsAndASeedRepeats) {
    Random::InitState(42);
    int lo = 0, hi = 0;
    bool sawTop = false, sawBottom = false;
    for (int i = 0; i < 200000; ++i) {
        int n = Random::Range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3) << "integer ranges exclude the upper end";
        lo += n == 0;
        hi += n == 2;
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        float v = Random::value();
        sawTop |= v == 1.0f;
        sawBottom |= v == 0.0f;
        ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f);
    }
    EXPECT_GT(lo, 60000);
    EXPECT_GT(hi, 60000);
    (void)sawTop;
    (void)sawBottom;
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);

    Random::InitState(7);
    float a = Random::value();
    int b = Random::Range(0, 1000);
    Random::InitState(7);
    EXPECT_EQ(Random::value(), a);
    EXPECT_EQ(Random::Range(0, 1000), b);
}

TEST(Random, TheEffectsStreamIsSeededAlongsideAndLeavesGameplayAlone) {
    // the gameplay stream of a seed is what it always was, however much the effects draw
    Random::InitState(9);
    std::vector<uint32_t> plain;
    for (int i = 0; i < 8; ++i) plain.push_back(Random::NextUInt());
    Random::InitState(9);
    std::vector<uint32_t> stirred;
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < i * 3 + 1; ++k) Random::Effects().value();
        stirred.push_back(Random::NextUInt());
    }
    EXPECT_EQ(plain, stirred);

    // the effects stream is a function of the seed too, and not a copy of the gameplay one
    Random::InitState(9);
    const Random::State effects = Random::GetEffectsState();
    const uint32_t e = Random::Effects().NextUInt();
    EXPECT_NE(e, plain[0]);
    Random::InitState(9);
    EXPECT_EQ(Random::Effects().NextUInt(), e);
    Random::InitState(10);
    EXPECT_NE(Random::GetEffectsState(), effects);

    // a saved effects state replays its stream
    Random::SetEffectsState(effects);
    EXPECT_EQ(Random::Effects().NextUInt(), e);
}

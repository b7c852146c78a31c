// The dead line's pace, reach and damage, the dead bar, and the stuck detector.

#include "game/run/DeadLine.h"

#include <gtest/gtest.h>

#include <cmath>

using game::DeadLine;

namespace {

constexpr float kPace20 = 20.0f / 3.6f; // 5.556 m/s

/// where the line stands after `seconds` of running with the vehicle held at z = 0
float LineAfter(float seconds, float bodyZ = 0) {
    float line = -50;
    const float dt = 1.0f / 60.0f;
    for (float t = dt; t <= seconds + 1e-4f; t += dt)
        line = DeadLine::Advance(line, DeadLine::Target(DeadLine::Pace(kPace20, t, 6), bodyZ, 50));
    return line;
}

} // namespace

TEST(DeadLineTiming, GraceThenPaceCatchesAStandingVehicleAtFifteenSeconds) {
    struct Case {
        float seconds, line;
    } cases[] = {{1, -50}, {5.9f, -50}, {6, -50}, {10, -50 + 4 * kPace20}, {14.9f, -0.556f}, {15, 0}};
    for (const Case& c : cases) EXPECT_NEAR(LineAfter(c.seconds), c.line, 0.1f) << c.seconds << " s";
    EXPECT_GT(LineAfter(15.1f), 0) << "past the vehicle after 15 s";
}

TEST(DeadLineTiming, TrailsTheFarthestPointAndNeverMovesBack) {
    // driven to z = 300 early on, then backing up: the line keeps its 250
    float line = DeadLine::Advance(-50, DeadLine::Target(DeadLine::Pace(kPace20, 20, 6), 300, 50));
    EXPECT_FLOAT_EQ(line, 250);
    EXPECT_FLOAT_EQ(DeadLine::Advance(line, DeadLine::Target(DeadLine::Pace(kPace20, 21, 6), 240, 50)), 250);
}

TEST(DeadLineDamage, GrowsWithTheSquareOfTheDistanceAndSoundsHeavierPastRoot200) {
    const float base = 300;
    struct Case {
        float behind;
        float share; // of the base health
        const char* sound;
    } cases[] = {
        {10, 0.05f, "far_effect/impact_metal"},
        {20, 0.20f, "far_effect/vehicle_crash"},
        {14.1f, 0.0005f * 14.1f * 14.1f, "far_effect/impact_metal"},
        {14.2f, 0.0005f * 14.2f * 14.2f, "far_effect/vehicle_crash"},
    };
    for (const Case& c : cases) {
        float damage = DeadLine::Damage(250, 250 - c.behind, base);
        EXPECT_NEAR(damage, c.share * base, 1e-3f) << c.behind;
        EXPECT_EQ(DeadLine::Sound(damage, base), c.sound) << c.behind;
    }
    EXPECT_EQ(DeadLine::Damage(250, 250, base), 0) << "on the line is not behind it";
    EXPECT_EQ(DeadLine::Damage(250, 260, base), 0);
}

TEST(DeadBar, ShowsThePaceLessTheBufferAsAShareOfTheStage) {
    EXPECT_NEAR(DeadLine::DeadBarFill(DeadLine::Pace(kPace20, 30, 6), 50, 400), 0.208f, 1e-3f);
    EXPECT_EQ(DeadLine::DeadBarFill(DeadLine::Pace(kPace20, 3, 6), 50, 400), 0) << "held at 0 during the grace";
    EXPECT_EQ(DeadLine::DeadBarFill(DeadLine::Pace(kPace20, 500, 6), 50, 400), 1) << "held at 1";
    EXPECT_EQ(DeadLine::DeadBarFill(100, 50, 0), 0) << "a stage without length";
}

TEST(StuckDetector, FullStickWithoutMovingShowsTheButtonAndOnlyALightTouchClearsIt) {
    const float dt = 1.0f / 60.0f;
    float f = 0;
    for (int i = 0; i < 21; ++i) f = DeadLine::BlockingFactor(f, 0.95f, 0.1f, 1, dt); // 0.35 s against a wall
    EXPECT_GE(f, DeadLine::kShowReset);
    const float held = f;
    f = DeadLine::BlockingFactor(f, 0, 0, 1, dt);
    EXPECT_FLOAT_EQ(f, held) << "a released stick keeps the button";
    f = DeadLine::BlockingFactor(f, 0.5f, 0, 1, dt);
    EXPECT_EQ(f, 0) << "a light touch hides it";
    f = DeadLine::BlockingFactor(0.5f, 1, 3, 1, dt);
    EXPECT_EQ(f, 0) << "full stick while moving";
}

TEST(StuckDetector, LyingTiltedAndStillCountsAloneAndTwiceAsFastWithTheStick) {
    const float dt = 0.1f;
    struct Case {
        float stick, speed, upY, after;
    } cases[] = {
        {0, 0, 0.5f, 0.3f},    // on its side, stick released
        {0, 0.6f, 0.5f, 0},    // tilted but still rolling
        {0, 0, 0.7f, 0},       // leaning less than the limit
        {1, 0, 0.5f, 0.6f},    // both hold
        {0.5f, 0, 0.5f, 0.3f}, // a light touch clears, the tilt still counts
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DeadLine::BlockingFactor(0, c.stick, c.speed, c.upY, dt), c.after, 1e-5f)
            << "stick " << c.stick << " speed " << c.speed << " up " << c.upY;
}

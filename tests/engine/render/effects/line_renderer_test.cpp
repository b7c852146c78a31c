/*
 * Checks how a line's points become the vertices of a ribbon that faces the viewer, and which
 * effect components the static collectors hand out. The ribbon tests give BuildRibbon a viewer
 * position and read its output in pairs, two vertices per line point. The last test changes the
 * scene between two rounds of CollectEnabled and ticks a frame before the second, so that the
 * destroyed object is gone.
 */
#include "engine/render/effects/LineRenderer.h"
#include "engine/render/effects/ParticleSystem.h"

#include "tests/support/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

using LineTest = testing_support::World;

TEST_F(LineTest, TwoPointTrailRibbon) {
    auto* line = GameObject::Create("Trail")->AddComponent<LineRenderer>();
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {0, 0, 10});
    line->startWidth = 0.2f;
    line->endWidth = 0.1f;
    line->startColor = Color::white();
    line->endColor = Color::clear();
    std::vector<LineVertex> v;
    // The line runs along z and the viewer is above its middle, so the whole width has to spread
    // along x.
    line->BuildRibbon({0, 5, 5}, v); // seen from above
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(Vector3::Distance(v[0].position, v[1].position), 0.2f, 1e-5f);
    EXPECT_NEAR(Vector3::Distance(v[2].position, v[3].position), 0.1f, 1e-5f);
    EXPECT_NEAR(std::abs(v[0].position.x - v[1].position.x), 0.2f, 1e-5f) << "spread across, facing the viewer";
    EXPECT_EQ(v[0].color, Color::white());
    EXPECT_EQ(v[3].color, Color::clear());
    EXPECT_FLOAT_EQ(line->Length(), 10);
}

TEST_F(LineTest, WidthAndColourAlongTheLengthAndLocalSpace) {
    auto* line = GameObject::Create("L")->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 0}, {0, 0, 1}, {0, 0, 4}});
    line->startWidth = 1;
    line->endWidth = 0;
    // A quarter of the way along, the width is 1 - 0.25 = 0.75, doubled to 1.5; going by point
    // index would give 1 instead.
    line->widthMultiplier = 2;
    std::vector<LineVertex> v;
    line->BuildRibbon({0, 10, 0}, v);
    ASSERT_EQ(v.size(), 6u);
    // the middle point lies a quarter of the way along the length
    EXPECT_NEAR(Vector3::Distance(v[2].position, v[3].position), 1.5f, 1e-5f);

    line->useWorldSpace = false;
    line->transform()->SetPosition({3, 0, 0});
    line->BuildRibbon({0, 10, 0}, v);
    // The midpoint of a pair lies on the line itself, so the width cancels out and the transform's
    // shift of 3 remains.
    EXPECT_NEAR((v[0].position + v[1].position).x / 2, 3, 1e-5f);
}

TEST_F(LineTest, PositionCountAndBadIndices) {
    auto* line = GameObject::Create("L")->AddComponent<LineRenderer>();
    EXPECT_EQ(line->positionCount(), 2);
    line->SetPositionCount(3);
    EXPECT_EQ(line->GetPosition(2), line->GetPosition(1));
    Log::Capture log;
    line->SetPosition(5, {1, 1, 1});
    EXPECT_EQ(log.Count("out of"), 1);
    EXPECT_EQ(line->positionCount(), 3);
    line->SetPositionCount(1);
    // Starts with a stale vertex, so an empty result shows that a line of one point still clears
    // the output.
    std::vector<LineVertex> v{LineVertex{}};
    line->BuildRibbon({}, v);
    EXPECT_TRUE(v.empty());
}

} // namespace

TEST_F(LineTest, TheRendererSeesEnabledLinesAndSystemsOnly) {
    auto* a = GameObject::Create("a")->AddComponent<LineRenderer>();
    auto* b = GameObject::Create("b")->AddComponent<LineRenderer>();
    GameObject* c = GameObject::Create("c");
    c->AddComponent<LineRenderer>();
    c->SetActive(false);
    auto* sparks = GameObject::Create("sparks")->AddComponent<ParticleSystem>();
    auto* off = GameObject::Create("off")->AddComponent<ParticleSystem>();
    off->SetEnabled(false);

    std::vector<LineRenderer*> lines;
    std::vector<ParticleSystem*> systems;
    LineRenderer::CollectEnabled(lines);
    ParticleSystem::CollectEnabled(systems);
    EXPECT_EQ(lines, (std::vector<LineRenderer*>{a, b}));
    EXPECT_EQ(systems, (std::vector<ParticleSystem*>{sparks}));

    b->SetEnabled(false);
    Destroy(a->gameObject());
    c->SetActive(true);
    Tick();
    LineRenderer::CollectEnabled(lines);
    // b is disabled and a destroyed, which leaves the reactivated c.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->gameObject(), c);
}

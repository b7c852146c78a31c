/*
 * Checks what particles and lines add to a frame, once as drawn pixels and once as data. The
 * drawing test places effects at known world points, projects those points through the main camera
 * and compares the pixels there. The light test needs no window: it builds a frame directly and
 * looks at its point lights. Both install the effects pass before anything is drawn or built.
 */
#include "tests/engine/platform/GLFixture.h"

#include "engine/render/RenderWorld.h"
#include "engine/render/effects/LineRenderer.h"
#include "engine/render/effects/ParticleSystem.h"
#include "engine/render/passes/EffectsPass.h"

using namespace engine;
using testing_support::ColorNear;

namespace {

// particles that stand still where they are born, for a known picture
ParticleSystem* StillCloud(Vector3 at, Color color, int count, float size) {
    auto* ps = GameObject::Create("Cloud")->AddComponent<ParticleSystem>();
    // Stopping and clearing come first, so that nothing emitted earlier adds to the exact count
    // asked for below.
    ps->Stop();
    ps->Clear();
    ps->transform()->SetPosition(at);
    ps->main.startLifetime = 100;
    ps->main.startSpeed = 0;
    ps->main.startSize = size;
    ps->main.startColor = color;
    // Particles in world space stay where they were born, so the position is set before Emit. With
    // no speed, no shape and a lifetime of 100 they remain at that point.
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->emission.rateOverTime = 0;
    ps->shape.enabled = false;
    ps->Emit(count);
    return ps;
}

class EffectsDraw : public testing_support::GLWorld {
protected:
    void SetUp() override {
        GLWorld::SetUp();
        // A skip in the base SetUp does not end this one, and without a window there is nothing to
        // draw.
        if (IsSkipped()) return;
        MakeCamera(Color::black());
        EffectsPass::Install();
    }
};

TEST_F(EffectsDraw, ParticlesAreCameraFacingPuffsAndLinesAreRibbons) {
    ParticleSystem* ps = StillCloud({-2, 0, 10}, Color::red(), 1, 2);
    ps->gameObject()->AddComponent<ParticleSystemRenderer>()->texture = Texture2D::White();
    LineRenderer* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->SetPositions({{1, -2, 10}, {1, 2, 10}});
    line->startWidth = line->endWidth = 0.5f;
    line->startColor = line->endColor = Color::green();
    Draw();
    Camera* cam = Camera::main();
    EXPECT_TRUE(ColorNear(At(cam->WorldToScreenPoint({-2, 0, 10})), Color::red()));
    // The particle spans x -3 to -1 and y -1 to 1. This point is 1.13 m from its centre, outside
    // an inscribed circle, so it shows that the full square is drawn.
    EXPECT_TRUE(ColorNear(At(cam->WorldToScreenPoint({-2.8f, 0.8f, 10})), Color::red())) << "a 2 m square";
    EXPECT_TRUE(ColorNear(At(cam->WorldToScreenPoint({-3.2f, 0, 10})), Color::black()));
    EXPECT_TRUE(ColorNear(At(cam->WorldToScreenPoint({1, 1.5f, 10})), Color::green()));
    // The ribbon covers x 0.75 to 1.25, so 1.4 is just outside.
    EXPECT_TRUE(ColorNear(At(cam->WorldToScreenPoint({1.4f, 0, 10})), Color::black())) << "0.5 m wide";

    // the default puff is soft: full at the centre, fading to nothing at the rim
    ps->GetComponent<ParticleSystemRenderer>()->texture = nullptr;
    Draw();
    Color centre = At(cam->WorldToScreenPoint({-2, 0, 10}));
    Color halfway = At(cam->WorldToScreenPoint({-2.5f, 0, 10}));
    EXPECT_GT(centre.r, 0.9f);
    EXPECT_GT(halfway.r, 0.2f);
    EXPECT_LT(halfway.r, 0.8f);

    // hidden behind an opaque box
    auto grey = std::make_shared<Material>("Grey", Color::gray());
    grey->lit = false;
    // The box's near face is at z 5.5, where the line of sight to the particle passes x -1.1, well
    // inside the box's span of -3.5 to -0.5.
    Box({-2, 0, 6}, grey, {3, 3, 1});
    Draw();
    EXPECT_TRUE(ColorNear(At(cam->WorldToScreenPoint({-2, 0, 10})), Color::gray()));
}

using EffectsLights = testing_support::World;

TEST_F(EffectsLights, ParticleLightsJoinThePointLightsOfTheFrame) {
    Input::SetScreenSize({1280, 720});
    GameObject* cam = GameObject::Create("Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    EffectsPass::Install();
    ParticleSystem* ps = StillCloud({0, 0, 5}, Color::red(), 4, 1);
    ps->lights.enabled = true;
    // A ratio of 1 gives each of the four particles a light, which makes the count below exact.
    ps->lights.ratio = 1;
    ps->lights.intensity = 2;
    ps->lights.range = 3;
    Frame f;
    RenderWorld::Get().BuildFrame(1280, 720, f);
    ASSERT_EQ(f.lighting.pointLights.size(), 4u);
    EXPECT_NEAR(f.lighting.pointLights[0].position.z, 5, 1e-4f);
    EXPECT_GT(f.lighting.pointLights[0].color.r, 0);
    ps->lights.enabled = false;
    // The same frame is filled again, so the lights of the first build must be gone from it.
    RenderWorld::Get().BuildFrame(1280, 720, f);
    EXPECT_TRUE(f.lighting.pointLights.empty());
}

} // namespace

/*
 * Starts tweens on canvas groups, images, lights and materials, ticks the world frame by frame and
 * reads the values back from the targets themselves. Time passes only through Tick, so the frame
 * counts decide how far a tween has run. The cases cover the way to the end value, a property the
 * material lacks, and an owner destroyed midway.
 */
#include "engine/anim/targets/TweenTargets.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/support/World.h"

using namespace engine;
using testing_support::World;

class TweenTargetsTest : public World {};

TEST_F(TweenTargetsTest, FadesWidgetsAndGroupsOverTheirDuration) {
    GameObject* panel = GameObject::Create("panel");
    auto* group = panel->AddComponent<ui::CanvasGroup>();
    group->SetAlpha(0);
    auto* image = panel->AddComponent<ui::Image>();
    image->color = Color::yellow();

    TweenTargets::Fade(group, 1, 1)->SetEase(Ease::Linear);
    TweenTargets::Color(image, Color::clear(), 1)->SetEase(Ease::Linear);
    // At 60 frames a second, 30 ticks are half of the one second, so both alphas, one rising and
    // one falling, pass 0.5. The tolerance allows just under two frames of offset.
    Tick(30);
    EXPECT_NEAR(group->alpha(), 0.5f, 0.03f);
    EXPECT_NEAR(image->color.a, 0.5f, 0.03f);
    // Makes 61 ticks in all, one more than the duration needs.
    Tick(31);
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_EQ(image->color, Color::clear());
}

TEST_F(TweenTargetsTest, MaterialPropertyByNameAndLights) {
    GameObject* lamp = GameObject::Create("lamp");
    auto* light = lamp->AddComponent<Light>();
    Material glow("glow", Color::white());
    glow.SetColor("_EmissionColor", Color::black());

    TweenTargets::MaterialColor(lamp, &glow, "_EmissionColor", Color::red(), 0.5f);
    TweenTargets::LightIntensity(light, 0, 0.5f);
    Tick(40);
    EXPECT_EQ(glow.GetColor("_EmissionColor"), Color::red());
    EXPECT_FLOAT_EQ(light->intensity, 0);

    Log::Capture capture;
    TweenTargets::MaterialColor(lamp, &glow, "_Nope", Color::red(), 0.5f);
    TweenTargets::MaterialColor(lamp, &glow, "_Nope", Color::red(), 0.5f);
    Tick(40);
    EXPECT_EQ(capture.Count("_Nope"), 1) << "a missing property is reported once";
}

TEST_F(TweenTargetsTest, TweenEndsSilentlyWithItsOwner) {
    GameObject* lamp = GameObject::Create("lamp");
    Material glow("glow", Color::white());
    glow.SetColor("_EmissionColor", Color::black());
    bool completed = false;
    TweenTargets::MaterialColor(lamp, &glow, "_EmissionColor", Color::red(), 1)->OnComplete([&] { completed = true; });
    Tick(10);
    // The owner goes after 10 of 60 frames. The 60 ticks that follow would carry a living tween
    // past its end, so a late completion would show.
    Destroy(lamp);
    Tick(60);
    EXPECT_FALSE(completed);
    EXPECT_NE(glow.GetColor("_EmissionColor"), Color::red());
}

// The HUD's resource bars: fill, the alert pulse and sound below the alert value.

#include "game/vehicle/Bar.h"

#include "engine/audio/synth/Recipes.h"
#include "engine/audio/synth/Synth.h"
#include "engine/ui/Image.h"
#include "tests/support/World.h"

namespace vehicle_test {
namespace {

using namespace engine;

// Each test sets the bar's value, lets frames pass and reads what the bar did to its fill, its own
// colour and height, and the beep. One frame lasts one physics step of 0.02 s, so pulse times turn
// into tick counts: 15 ticks make 0.3 s. The bar is handed its fill image and beep but not the
// image on its own object, whose colour it still drives.
class Bars : public testing_support::World {
protected:
    game::Bar* bar = nullptr;
    ui::Image* own = nullptr;
    ui::Image* fill = nullptr;
    AudioSource* beep = nullptr;
    const Color normal{0.2f, 0.9f, 0.3f, 1};

    void SetUp() override {
        frameTime = Time::fixedDeltaTime;
        GameObject* g = GameObject::Create("Health Bar");
        g->transform()->SetLocalScale({1, 1, 1});
        own = g->AddComponent<ui::Image>();
        own->color = normal;
        fill = GameObject::Create("Fill", g->transform())->AddComponent<ui::Image>();
        beep = g->AddComponent<AudioSource>();
        beep->clip = synth::Render(synth::ErrorBuzz());
        beep->loop = true;
        // Silent until told to play, so a playing beep proves that the bar started it.
        beep->playOnAwake = false;
        bar = g->AddComponent<game::Bar>();
        bar->alertValue = 0.3f;
        bar->fillImage = fill;
        bar->alert = beep;
        bar->alertColor = Color::red();
        Tick();
    }
};

TEST_F(Bars, BelowTheAlertValueTheBarPulsesAndSoundsUntilTheValueIsBack) {
    bar->value = 0.6f;
    Tick();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.6f);
    EXPECT_FALSE(bar->isAlerting);

    bar->SetValue(0.29f);
    Tick();
    EXPECT_TRUE(bar->isAlerting);
    EXPECT_TRUE(beep->isPlaying());
    Tick(14); // 0.3 s: at the far end of the pulse
    EXPECT_NEAR(own->color.g, Color::red().g, 0.05f);
    EXPECT_NEAR(bar->transform()->localScale().y, 1.5f, 0.05f);
    Tick(15); // and back
    EXPECT_NEAR(own->color.g, normal.g, 0.05f);
    EXPECT_NEAR(bar->transform()->localScale().y, 1, 0.05f);
    // Seven ticks are 0.14 s into the second pulse, about halfway up its 0.3 s rise.
    Tick(7);
    EXPECT_GT(bar->transform()->localScale().y, 1.1f) << "it keeps pulsing";

    // Exactly the alert value: the alert needs a value strictly below 0.3, so it ends here.
    bar->value = 0.3f;
    Tick();
    EXPECT_FALSE(bar->isAlerting);
    EXPECT_FALSE(beep->isPlaying());
    EXPECT_EQ(own->color, normal);
    Tick(20);
    EXPECT_FLOAT_EQ(bar->transform()->localScale().y, 1) << "eased back to its own height";
    EXPECT_EQ(own->color, normal);
}

TEST_F(Bars, AtTheEndOfARunTheAlertStopsAtOnceAndAnEmptyBarShowsEmpty) {
    bar->value = 0.1f;
    Tick(14); // pulsing, near its largest
    ASSERT_TRUE(bar->isAlerting);
    ASSERT_GT(bar->transform()->localScale().y, 1.3f);
    bar->StopAlert();
    EXPECT_FALSE(bar->isAlerting);
    EXPECT_FALSE(beep->isPlaying());
    EXPECT_EQ(own->color, normal);
    EXPECT_FLOAT_EQ(bar->transform()->localScale().y, 1) << "not frozen enlarged";
    // Both values lie below the alert value of 0.3, yet neither may bring the alert back, and the
    // negative one must show as 0.
    for (float v : {0.0f, -0.2f}) {
        bar->value = v;
        Tick(20);
        EXPECT_FLOAT_EQ(fill->fillAmount(), 0) << v;
        EXPECT_FALSE(bar->isAlerting) << "it alerts no more";
        EXPECT_FLOAT_EQ(bar->transform()->localScale().y, 1);
    }
}

TEST_F(Bars, ABarWithoutAnAlertValueIsNotDriven) {
    bar->alertValue = 0;
    // A fill set by hand that differs from the value 0.1, so a bar that still wrote its value
    // would be noticed.
    fill->SetFillAmount(1);
    bar->value = 0.1f;
    Tick(5);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
    EXPECT_FALSE(bar->isAlerting);
    EXPECT_FALSE(beep->isPlaying());
}

} // namespace
} // namespace vehicle_test

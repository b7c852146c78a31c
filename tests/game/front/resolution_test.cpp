/*
 * Checks how the render scale is chosen, by slider, by measured frame rate and by key presses, and
 * that it arrives in ScalableBufferManager. The slider tests feed mouse positions or frame times
 * to a ResolutionSlider and then compare the slider's value with the scale factors. Those factors
 * are shared by the whole process, so the tests put them back to 1. Frame statistics are either
 * written directly into the component or built up through Measure.
 */
#include "game/front/DynamicResolutionTest.h"
#include "game/front/ResolutionSlider.h"

#include "engine/render/Screen.h"
#include "engine/ui/UI.h"
#include "tests/engine/ui/UiWorld.h"

namespace {

using namespace engine;
using namespace engine::ui;
using game::DynamicResolutionTest;
using game::ResolutionSlider;

class ResolutionTest : public ui_test::UiWorld {
protected:
    Slider* slider = nullptr;
    ResolutionSlider* res = nullptr;

    ResolutionTest() {
        ScalableBufferManager::ResizeBuffers(1, 1);
        // The bar runs from x 100 to x 500, so a pointer at 100 + 400 * t sits at fraction t of
        // the track.
        RectTransform* bar = Rect("Resolution", root(), {0, 0}, {100, 100}, {400, 40});
        bar->gameObject()->AddComponent<Image>();
        slider = bar->gameObject()->AddComponent<Slider>();
        // Set before ResolutionSlider is added, so that its limits meet a value that is already
        // too low.
        slider->SetValue(0.2f);
        res = bar->gameObject()->AddComponent<ResolutionSlider>();
    }
    ~ResolutionTest() override { ScalableBufferManager::ResizeBuffers(1, 1); }

    /// a measured history: the average and the current rate set directly
    void Measured(float average, float current, int samples = 600) {
        // The average is kept as a sum and a count, so an average of 60 over 600 samples is stored
        // as 36000 and 600.
        res->fpsSum = average * samples;
        res->fpsSample = samples;
        res->fps = current;
    }
};

TEST_F(ResolutionTest, TheSliderStaysBetweenHalfAndFullAndAppliesItsValueWhenTheFingerLifts) {
    EXPECT_EQ(slider->minValue(), 0.5f);
    EXPECT_EQ(slider->maxValue(), 1.0f);
    EXPECT_EQ(slider->value(), 0.5f) << "a value below half is raised to it";
    EXPECT_EQ(ScalableBufferManager::widthScaleFactor(), 0.5f) << "applied when enabled";

    // Press, drag and release are three separate calls. The range is 0.5 to 1, so fraction 0.8
    // gives 0.5 + 0.5 * 0.8 = 0.9.
    Mouse({100 + 400 * 0.5f, 120}, true);
    Mouse({100 + 400 * 0.8f, 120}, true);
    EXPECT_NEAR(slider->value(), 0.9f, 1e-4f);
    EXPECT_EQ(ScalableBufferManager::widthScaleFactor(), 0.5f) << "not while dragging";
    Mouse({100 + 400 * 0.8f, 120}, false);
    EXPECT_NEAR(ScalableBufferManager::widthScaleFactor(), 0.9f, 1e-4f);
    EXPECT_NEAR(ScalableBufferManager::heightScaleFactor(), 0.9f, 1e-4f);
    Mouse({100, 120}, true);
    // Dragged past the left end of the bar, which has to stop at the minimum.
    Mouse({0, 120}, true);
    Mouse({0, 120}, false);
    EXPECT_EQ(slider->value(), 0.5f);
}

TEST_F(ResolutionTest, TheSuggestionFollowsTheMeasuredRateWithinItsFloorAndFull) {
    // Where average and current agree, the suggestion is the rate times 0.015: 45 gives 0.675,
    // while 30 gives 0.45 and is raised to the floor of 0.5 or 0.7. Results above 1 are cut to 1.
    struct Case {
        float average, current, minSuggest, expected;
    } cases[] = {
        {60, 60, 0.5f, 0.9f},  {45, 45, 0.5f, 0.675f}, {30, 30, 0.5f, 0.5f}, {10, 10, 0.5f, 0.5f},
        {120, 60, 0.5f, 1.0f}, {30, 30, 0.7f, 0.7f},   {60, 60, 0.95f, 0.95f},
    };
    for (const Case& c : cases) {
        res->minSuggest = c.minSuggest;
        Measured(c.average, c.current);
        EXPECT_NEAR(res->SuggestResolution(), c.expected, 1e-4f) << c.average << " / " << c.current;
        EXPECT_NEAR(slider->value(), c.expected, 1e-4f);
        EXPECT_NEAR(ScalableBufferManager::widthScaleFactor(), c.expected, 1e-4f);
    }
    // nothing measured yet: no average to go by, the slider keeps its value
    slider->SetValue(0.8f);
    // minSuggest is still 0.95 from the last row, so getting 0.8 back shows that the floor is not
    // applied without samples, and that 0 / 0 never reaches the slider.
    res->fpsSum = 0;
    res->fpsSample = 0;
    res->fps = 0;
    EXPECT_NEAR(res->SuggestResolution(), 0.8f, 1e-6f);
}

TEST_F(ResolutionTest, TheFrameRateIsSmoothedAndTheAverageStopsGrowingPast72000) {
    ResolutionSlider m;
    m.Measure(0.02f);
    EXPECT_NEAR(m.fps, 50, 1e-3f) << "the first frame as it is, not a tenth of it";
    // The smoothed frame time moves from 0.02 by a tenth of the 0.01 difference, to 0.021.
    m.Measure(0.03f);
    EXPECT_NEAR(m.deltaTime, 0.021f, 1e-6f) << "then a tenth of the way to each new frame";
    for (int i = 0; i < 400; ++i) m.Measure(1 / 60.0f);
    EXPECT_NEAR(m.fps, 60, 1e-2f);
    ResolutionSlider steady;
    for (int i = 0; i < 120; ++i) steady.Measure(1 / 60.0f);
    EXPECT_NEAR(steady.fpsSum / steady.fpsSample, 60, 1e-2f) << "a steady 60 averages 60 from the start";

    while (m.fpsSum <= ResolutionSlider::kSampleLimit) m.Measure(1 / 60.0f);
    // The limit is compared with the sum of rates, not with the number of frames: at 60 per second
    // it is reached after about 1200 frames. Sum and count must stop together, or the average
    // would drift.
    const float sum = m.fpsSum;
    const int samples = m.fpsSample;
    for (int i = 0; i < 200; ++i) m.Measure(1 / 30.0f);
    EXPECT_NEAR(m.fps, 30, 0.1f) << "the current rate still follows";
    EXPECT_EQ(m.fpsSum, sum);
    EXPECT_EQ(m.fpsSample, samples);
    // A frame of zero length must not turn the rate into infinity or NaN.
    m.Measure(0);
    EXPECT_TRUE(std::isfinite(m.fps));
}

TEST_F(ResolutionTest, TheSliderMeasuresTheFramesWhileActive) {
    Tick(30);
    // Exactly one sample per frame, and none from the set-up before it.
    EXPECT_EQ(res->fpsSample, 30);
    res->SetEnabled(false);
    Tick(10);
    EXPECT_EQ(res->fpsSample, 30);
}

// A world without a ResolutionSlider, which would write the same scale factors as the component
// under test.
class DynamicResolutionTestTest : public ui_test::UiWorld {};

TEST_F(DynamicResolutionTestTest, KeysStepTheScaleWithinItsBoundsAndTheTextShowsIt) {
    ScalableBufferManager::ResizeBuffers(1, 1);
    RectTransform* rt = Rect("Diagnostics", root(), {0, 0}, {0, 0}, {400, 200});
    Text* text = rt->gameObject()->AddComponent<Text>();
    GameObject* g = GameObject::Create("DynamicResolution");
    auto* d = g->AddComponent<DynamicResolutionTest>();
    d->screenText = text;
    auto press = [&](Key k) { PressKey(k); };
    Tick();
    EXPECT_NE(text->text.find("Scale: 1.000x1.000\nResolution: 1280x720\n"), std::string::npos) << text->text;
    // A press moves the scale by 0.1, so five reach 0.5 and the other three push against the lower
    // bound. At half scale 1280x720 becomes 640x360.
    for (int i = 0; i < 8; ++i) press(Key::F4);
    EXPECT_FLOAT_EQ(d->m_widthScale, 0.5f);
    EXPECT_FLOAT_EQ(ScalableBufferManager::widthScaleFactor(), 0.5f);
    EXPECT_NE(text->text.find("Resolution: 640x360\nScaleFactor: 0.500x0.500\nGPU: "), std::string::npos) << text->text;
    press(Key::F5);
    EXPECT_NEAR(ScalableBufferManager::heightScaleFactor(), 0.6f, 1e-5f);
    // Four presses lead from 0.6 to 1; the rest test the upper bound.
    for (int i = 0; i < 8; ++i) press(Key::F5);
    EXPECT_FLOAT_EQ(d->m_heightScale, 1.0f);

    FrameTimingManager::Record({.cpuFrameTime = 4.25, .gpuFrameTime = 2.5});
    Tick();
    EXPECT_NE(text->text.find("GPU: 2.500 CPU: 4.250"), std::string::npos) << text->text;
    ScalableBufferManager::ResizeBuffers(1, 1);
}

} // namespace

// A text whose transform scales it (a panel popping in) is drawn at every scale from
// a bounded set of glyph atlases, at the size the scale gives, and not at all at zero.

#include "engine/render/Font.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/passes/UIPass.h"
#include "engine/ui/DrawList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {

ui::UIDrawItem Title(float scale, float canvasScale = 1) {
    ui::UIDrawItem item;
    item.kind = ui::DrawKind::Text;
    item.pixelScale = scale * canvasScale;
    item.canvasScale = canvasScale;
    item.screenRect = {100, 100, 400 * scale * canvasScale, 60 * scale * canvasScale};
    item.color = Color::white();
    item.runs = {{"WRECKED", true, 36}};
    item.fontSize = 36;
    item.alignment = ui::TextAnchor::MiddleCenter;
    return item;
}

/// the height of the drawn glyphs' box, pixels
float InkHeight(const ui::UIDrawItem& item) {
    std::vector<OverlayBatch> batches;
    UIPass::Build({item}, batches);
    float lo = INFINITY, hi = -INFINITY;
    for (const auto& b : batches)
        for (const auto& v : b.vertices) {
            lo = std::min(lo, v.position.y);
            hi = std::max(hi, v.position.y);
        }
    return hi > lo ? hi - lo : 0;
}

TEST(TextScale, APopInTweenMakesFewAtlasesAndTheGlyphsFollowTheScale) {
    const float rest = InkHeight(Title(1));
    ASSERT_GT(rest, 20);
    const size_t before = FontAtlas::CachedCount();
    // 0 to 1 with an overshoot to 1.1, as an OutBack scale tween over 0.3 s draws it
    for (int frame = 0; frame <= 18; ++frame) {
        const float t = frame / 18.0f, c = 1.70158f;
        const float s = 1 + (c + 1) * std::pow(t - 1, 3.0f) + c * std::pow(t - 1, 2.0f);
        const float height = InkHeight(Title(s));
        if (s <= 0) {
            EXPECT_EQ(height, 0) << "nothing drawn at scale " << s;
            continue;
        }
        EXPECT_NEAR(height, rest * s, 1 + rest * s * 0.08f) << "at scale " << s;
    }
    EXPECT_LE(FontAtlas::CachedCount() - before, 1u) << "only the step above rest for the overshoot";

    // at rest on a larger canvas the text has its exact size, as before
    const float big = InkHeight(Title(1, 1.5f));
    EXPECT_NEAR(big, rest * 1.5f, 2);
}

} // namespace

// The replay player's strip: buttons as wide as their labels need, in any language.

#include "app/ReplayStrip.h"

#include "engine/render/Font.h"

#include <gtest/gtest.h>

using namespace deadline::app;
using engine::ui::Rect;

namespace {

/// how wide the glyphs of `label` are when drawn in a box `width` pixels wide at k pixels
/// per unit, and on how many lines they land
struct Ink {
    float width = 0;
    int lines = 0;
};
Ink Drawn(const std::string& label, int size, float width, float k) {
    engine::TextBlock block;
    block.spans.push_back({label, true, size * k});
    std::vector<engine::GlyphQuad> quads;
    engine::LayoutText(block, width, 100 * k, quads);
    Ink ink;
    if (quads.empty()) return ink;
    float lo = quads[0].min.x, hi = quads[0].max.x, bottom = quads[0].min.y;
    for (const auto& q : quads) {
        lo = std::min(lo, q.min.x), hi = std::max(hi, q.max.x);
        bottom = std::min(bottom, q.min.y);
    }
    // a glyph that starts a line's height above the lowest one: the label broke in two
    ink.lines = 1;
    for (const auto& q : quads)
        if (q.min.y > bottom + size * k) ink.lines = 2;
    ink.width = hi - lo;
    return ink;
}

} // namespace

TEST(ReplayStrip, EachButtonHoldsItsLabelOnOneLine) {
    ASSERT_GT(StripTextWidth("LEAVE", 14), 0) << "no font to measure with";
    const std::vector<StripSlot> slots = {
        {{"|<"}, 40},
        {{"PAUSE", "WEITER", "NOCHMAL"}, 84},
        {{"FOLGEKAMERA", "FREIE KAMERA"}, 60},
        {{"AUSBLENDEN"}, 40},
        {{"ZURÜCK"}, 40},
    };
    for (float k : {1.0f, 1.5f}) {
        SCOPED_TRACE(k);
        const StripLayout s = LayOutStrip(slots, 100, 86, 8, 38, 1920, k);
        ASSERT_EQ(s.slots.size(), slots.size());
        EXPECT_FLOAT_EQ(s.slots[0].width, 40 * k) << "a short label keeps the minimum width";
        for (size_t i = 0; i < slots.size(); ++i)
            for (const std::string& label : slots[i].labels) {
                SCOPED_TRACE(label);
                const Ink ink = Drawn(label, 14, s.slots[i].width, k);
                EXPECT_EQ(ink.lines, 1);
                EXPECT_LT(ink.width, s.slots[i].width - 8 * k) << "the label has room on both sides";
            }
        // a label longer than the minimum width widens its button past it
        EXPECT_GT(s.slots[3].width, 40 * k);
        EXPECT_GT(s.slots[2].width, 60 * k);
        // the buttons follow one another without overlapping, all inside the strip
        for (size_t i = 1; i < s.slots.size(); ++i) EXPECT_GE(s.slots[i].x, s.slots[i - 1].xMax());
        EXPECT_GE(s.slots.front().x, s.bar.x);
        EXPECT_LE(s.slots.back().xMax(), s.bar.xMax());
    }
}

TEST(ReplayStrip, TheStripGrowsWithItsButtonsAndGivesSpareRoomToTheLast) {
    const std::vector<StripSlot> slots = {{{"A"}, 50}, {{"B"}, 50}};
    // wide enough: the last button takes the room left, the strip is centred
    StripLayout roomy = LayOutStrip(slots, 650, 86, 8, 38, 1280, 1);
    EXPECT_FLOAT_EQ(roomy.bar.width, 650);
    EXPECT_FLOAT_EQ(roomy.bar.x, (1280 - 650) / 2.0f);
    EXPECT_FLOAT_EQ(roomy.slots[0].width, 50);
    EXPECT_FLOAT_EQ(roomy.slots.back().xMax(), roomy.bar.xMax() - kStripMargin);

    // centred in the room between what stands beside it, or on the screen when that room is too small
    StripLayout beside = LayOutStrip(slots, 650, 86, 8, 38, 1280, 1, 300, 1150);
    EXPECT_FLOAT_EQ(beside.bar.center().x, 725);
    StripLayout cramped = LayOutStrip(slots, 650, 86, 8, 38, 1280, 1, 300, 900);
    EXPECT_FLOAT_EQ(cramped.bar.center().x, 640);

    // a long label makes the strip wider than its minimum; on a narrow screen it starts at the left edge
    const std::vector<StripSlot> wide = {{{std::string(60, 'W')}, 50}};
    StripLayout grown = LayOutStrip(wide, 100, 86, 8, 38, 400, 1);
    EXPECT_GT(grown.bar.width, 400);
    EXPECT_FLOAT_EQ(grown.bar.x, 0);
    EXPECT_GE(grown.slots[0].width, StripTextWidth(std::string(60, 'W'), 14));
}

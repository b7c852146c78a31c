#pragma once
// Where the glyphs of a text land when it is laid out in its rectangle, for tests that
// check that texts fit their boxes in every language.

#include "engine/render/Font.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <vector>

namespace text_fit {

using namespace engine;
using namespace engine::ui;

/// the box the glyphs of `t` cover when laid out in its rectangle, relative to its lower left corner
inline Rect InkOf(const Text& t, const Rect& r) {
    TextBlock block;
    block.font = t.font;
    block.lineSpacing = t.lineSpacing;
    for (const TextRun& run : t.runs()) block.spans.push_back({run.text, run.bold, static_cast<float>(run.size)});
    const int a = static_cast<int>(t.alignment);
    block.hAlign = static_cast<TextHAlign>(a % 3);
    block.vAlign = static_cast<TextVAlign>(a / 3);
    std::vector<GlyphQuad> quads;
    LayoutText(block, r.width, r.height, quads);
    if (quads.empty()) return {};
    Vector2 lo = quads[0].min, hi = quads[0].max;
    for (const GlyphQuad& q : quads) {
        lo = {std::min(lo.x, q.min.x), std::min(lo.y, q.min.y)};
        hi = {std::max(hi.x, q.max.x), std::max(hi.y, q.max.y)};
    }
    return Rect::MinMax(lo, hi);
}

} // namespace text_fit

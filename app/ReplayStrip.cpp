/*
 * Works out the strip in layout units and scales it to pixels at the end. Slot widths come from
 * their labels, the bar's width from the slots, and the bar's position from the room left beside
 * it.
 */
#include "app/ReplayStrip.h"

#include "engine/render/Font.h"

#include <algorithm>

namespace deadline::app {

float StripTextWidth(const std::string& text, int size, bool bold) {
    // measured at four times the size: the rounding of one glyph's advance stays small
    constexpr float kFine = 4;
    const auto atlas = engine::FontAtlas::Get("DejaVuSans", bold, size * kFine);
    return atlas ? atlas->Measure(text) / kFine : 0;
}

StripLayout LayOutStrip(const std::vector<StripSlot>& slots, float minWidth, float height, float rowY, float rowHeight,
                        int width, float k, float left, float right) {
    std::vector<float> widths;
    float row = 0;
    for (const StripSlot& s : slots) {
        float w = s.minWidth;
        for (const std::string& label : s.labels) w = std::max(w, StripTextWidth(label, s.fontSize) + 2 * kStripLabelPad);
        widths.push_back(w);
        row += w;
    }
    if (!slots.empty()) row += kStripGap * static_cast<float>(slots.size() - 1);
    const float barW = std::max(minWidth, row + 2 * kStripMargin);
    // Two slots of 40 make a row of 86; a minimum width of 200 then leaves 200 - 20 - 86 = 94 for
    // the last slot, which becomes 134. When the row itself sets the bar's width, the spare is 0.
    if (!widths.empty()) widths.back() += barW - 2 * kStripMargin - row;

    StripLayout out;
    if (right < 0) right = static_cast<float>(width);
    const float centre = right - left >= barW * k ? (left + right) * 0.5f : width * 0.5f;
    out.bar = {std::max(0.0f, centre - barW * k * 0.5f), 6 * k, barW * k, height * k};
    float x = out.bar.x + kStripMargin * k;
    for (float w : widths) {
        out.slots.push_back({x, out.bar.y + rowY * k, w * k, rowHeight * k});
        x += (w + kStripGap) * k;
    }
    return out;
}

} // namespace deadline::app

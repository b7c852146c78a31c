#pragma once
// Where the replay player's strip puts its buttons: a row at the bottom of the picture,
// each button as wide as its label needs in the language shown (the widest of the labels
// it can take, so that the row keeps still while they change), never narrower than its
// own minimum. The strip is at least `minWidth` wide and grows with its buttons; spare
// room goes to the last one.

#include "engine/ui/Rect.h"

#include <string>
#include <vector>

namespace deadline::app {

/// layout units (the 1280 x 720 layout) one line of the strip's font takes
float StripTextWidth(const std::string& text, int size, bool bold = true);

struct StripSlot {
    /// every label the slot may show; it is as wide as the widest
    std::vector<std::string> labels;
    /// layout units
    float minWidth = 40;
    int fontSize = 14;
};

struct StripLayout {
    /// screen pixels, origin bottom left
    engine::ui::Rect bar;
    std::vector<engine::ui::Rect> slots;
};

/// room around a label inside its button, and between buttons (layout units)
constexpr float kStripLabelPad = 12;
constexpr float kStripGap = 6;
constexpr float kStripMargin = 10;

/// The strip on a screen `width` pixels wide at `k` pixels per layout unit, its row of
/// slots `rowY` units above the strip's bottom, each `rowHeight` units high. It is centred
/// between `left` and `right` (pixels: what the game shows beside it), or on the screen
/// when it is wider than that room; a strip wider than the screen starts at its left edge.
StripLayout LayOutStrip(const std::vector<StripSlot>& slots, float minWidth, float height, float rowY, float rowHeight,
                        int width, float k, float left = 0, float right = -1);

} // namespace deadline::app

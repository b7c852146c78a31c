#pragma once
// The UI pass: the canvases' draw list turned into the renderer's screen overlay.
// Images (whole, or filled horizontally, vertically or radially), raw images and
// texts (runs of the rich-text tags, laid out with the DejaVu fonts).

#include "engine/render/RenderWorld.h"
#include "engine/ui/DrawList.h"

#include <vector>

namespace engine {

class UIPass {
public:
    /// draws the live runtime's UI from now on, and lets UI that follows world points
    /// project them through the main camera (once per runtime; headless runs too)
    static void Install();
    /// appends the triangles of `items` (back to front) to `out`
    static void Build(const std::vector<ui::UIDrawItem>& items, std::vector<OverlayBatch>& out);
};

} // namespace engine

#pragma once
// What the renderer draws of the UI: a flat list of items, back to front, each
// with everything needed to draw it (no need to touch the widgets).
//
//   std::vector<ui::UIDrawItem> items;
//   ui::Canvas::CollectAllDrawLists(items);   // lays the canvases out first
//
// Items whose final alpha is 0 are left out. Screen pixels have their origin at the
// bottom left. A renderer with a camera also sets EventSystem::worldToScreen, so that
// UI pinned to world points (floating numbers) can follow them.

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::ui {

class Graphic;

/// A picture drawn by an Image: `key` names an image the renderer resolves (a file
/// under assets/ or a generated picture); `uv` is the part of it to show (0..1).
struct Sprite {
    std::string key;
    Rect uv{0, 0, 1, 1};
    bool empty() const { return key.empty(); }
    bool operator==(const Sprite&) const = default;
};

/// A texture shown by a RawImage. The renderer owns what `id` stands for (0 is none);
/// `key` names a file or picture when the texture was not made in code.
struct TextureHandle {
    uint64_t id = 0;
    std::string key;
    bool empty() const { return id == 0 && key.empty(); }
    bool operator==(const TextureHandle&) const = default;
};

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
/// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right,
/// 2 top, 3 left (the edge or corner the fill starts from).
using FillOrigin = int;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };

/// A stretch of text with one style. `size` is in canvas units.
struct TextRun {
    std::string text;
    bool bold = false;
    int size = 14;
    bool operator==(const TextRun&) const = default;
};

enum class DrawKind { Image, RawImage, Text };

struct UIDrawItem {
    DrawKind kind = DrawKind::Image;
    /// the widget this came from; valid until the end of the frame
    const Graphic* source = nullptr;
    /// sortingOrder of the root canvas
    int canvasOrder = 0;

    /// screen pixels: the bounding box, and the corners (lower left, upper left,
    /// upper right, lower right) for a turned or scaled rectangle
    Rect screenRect;
    std::array<Vector3, 4> corners{};
    /// screen pixels per canvas unit at this graphic (canvas scale times local scales)
    float pixelScale = 1;
    /// screen pixels per canvas unit of the root canvas itself: pixelScale at rest
    float canvasScale = 1;
    /// the graphic's colour times its state tint, alpha multiplied by the canvas groups above it
    Color color;
    /// a mask above clips the item to clipRect (screen pixels)
    bool clipped = false;
    Rect clipRect;

    // Image
    Sprite sprite;
    bool filled = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = 0;
    bool fillClockwise = true;
    /// 0..1 of the picture shown (1 when not filled)
    float fillAmount = 1;

    // RawImage
    TextureHandle texture;
    Rect uvRect{0, 0, 1, 1};

    // Text
    std::vector<TextRun> runs;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string font;
    float lineSpacing = 1;
};

} // namespace engine::ui

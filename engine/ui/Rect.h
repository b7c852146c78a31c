#pragma once
// An axis-aligned rectangle of the UI: canvas units or screen pixels, y up.

#include "engine/core/Math.h"

#include <algorithm>

namespace engine::ui {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static constexpr Rect MinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }

    /// minimum edges inside, maximum edges outside, so that touching widgets never both contain a point
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    /// the common part; zero-sized when they do not meet
    static Rect Intersect(const Rect& a, const Rect& b) {
        Vector2 lo{std::max(a.x, b.x), std::max(a.y, b.y)};
        Vector2 hi{std::min(a.xMax(), b.xMax()), std::min(a.yMax(), b.yMax())};
        return MinMax(lo, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)});
    }
    constexpr bool operator==(const Rect&) const = default;
};

} // namespace engine::ui

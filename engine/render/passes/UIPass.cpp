#include "engine/render/passes/UIPass.h"

#include "engine/render/Font.h"
#include "engine/render/Textures.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

struct Installed : RuntimeSystem {
    int id = 0;
};

// A point of a picture: where on screen, where in the texture.
struct Point {
    Vector2 pos, uv;
};

class Emitter {
public:
    explicit Emitter(std::vector<OverlayBatch>& out) : out_(out) {}

    // Starts the pictures of `item`. Plain rectangles (no texture) may join a batch
    // drawn from a glyph page, through the page's white spot, and the other way round
    // a batch of plain rectangles takes the page over: texts and bars between them
    // then cost one draw.
    void Begin(std::shared_ptr<Texture2D> tex, const ui::UIDrawItem& item) {
        white_.reset();
        color_ = item.color;
        clip_ = item.clipped ? &item.clipRect : nullptr;
        if (!out_.empty()) {
            OverlayBatch& b = out_.back();
            if (b.texture == tex) return;
            if (!tex && (white_ = FontAtlas::WhiteSpot(b.texture.get()))) return;
            if (!b.texture) {
                if (auto w = FontAtlas::WhiteSpot(tex.get())) {
                    b.texture = std::move(tex);
                    for (OverlayVertex& v : b.vertices) v.uv = *w;
                    return;
                }
            }
        }
        OverlayBatch b;
        b.texture = std::move(tex);
        out_.push_back(std::move(b));
    }

    void Triangle(Point a, Point b, Point c) {
        if (!clip_) {
            Push(a), Push(b), Push(c);
            return;
        }
        // cut the triangle by the clip rectangle's four edges, then fan it out again
        std::vector<Point> poly{a, b, c}, next;
        const ui::Rect& r = *clip_;
        auto cut = [&](auto inside, auto cross) {
            next.clear();
            for (size_t i = 0; i < poly.size(); ++i) {
                Point p = poly[i], q = poly[(i + 1) % poly.size()];
                bool pin = inside(p), qin = inside(q);
                if (pin) next.push_back(p);
                if (pin != qin) next.push_back(cross(p, q));
            }
            poly.swap(next);
        };
        auto lerp = [](Point p, Point q, float t) { return Point{p.pos + (q.pos - p.pos) * t, p.uv + (q.uv - p.uv) * t}; };
        cut([&](Point p) { return p.pos.x >= r.x; }, [&](Point p, Point q) { return lerp(p, q, (r.x - p.pos.x) / (q.pos.x - p.pos.x)); });
        cut([&](Point p) { return p.pos.x <= r.xMax(); }, [&](Point p, Point q) { return lerp(p, q, (r.xMax() - p.pos.x) / (q.pos.x - p.pos.x)); });
        cut([&](Point p) { return p.pos.y >= r.y; }, [&](Point p, Point q) { return lerp(p, q, (r.y - p.pos.y) / (q.pos.y - p.pos.y)); });
        cut([&](Point p) { return p.pos.y <= r.yMax(); }, [&](Point p, Point q) { return lerp(p, q, (r.yMax() - p.pos.y) / (q.pos.y - p.pos.y)); });
        for (size_t i = 1; i + 1 < poly.size(); ++i) Push(poly[0]), Push(poly[i]), Push(poly[i + 1]);
    }

    void Quad(Point ll, Point ul, Point ur, Point lr) {
        Triangle(ll, ul, ur);
        Triangle(ll, ur, lr);
    }

private:
    void Push(Point p) { out_.back().vertices.push_back({p.pos, white_ ? *white_ : p.uv, color_}); }
    std::vector<OverlayBatch>& out_;
    Color color_;
    const ui::Rect* clip_ = nullptr;
    // texture coordinates of white in the batch's page, for a plain rectangle drawn from it
    std::optional<Vector2> white_;
};

// Maps the unit square of a rectangle (u right, v up) onto its screen corners and a
// part of its texture.
struct Square {
    Vector2 ll, ul, lr;
    ui::Rect uv;
    Point At(float u, float v) const {
        Vector2 pos = ll + (lr - ll) * u + (ul - ll) * v;
        return {pos, {uv.x + uv.width * u, uv.y + uv.height * v}};
    }
};

Square FrameOf(const ui::UIDrawItem& item, ui::Rect uv) {
    auto v2 = [](Vector3 v) { return Vector2{v.x, v.y}; };
    return {v2(item.corners[0]), v2(item.corners[1]), v2(item.corners[3]), uv};
}

// where a ray from `pivot` at `angle` (radians, 0 = +u, counter-clockwise) leaves the unit square
Vector2 Exit(Vector2 pivot, float angle) {
    Vector2 d{std::cos(angle), std::sin(angle)};
    float t = 1e9f;
    if (d.x > 1e-7f) t = std::min(t, (1 - pivot.x) / d.x);
    if (d.x < -1e-7f) t = std::min(t, -pivot.x / d.x);
    if (d.y > 1e-7f) t = std::min(t, (1 - pivot.y) / d.y);
    if (d.y < -1e-7f) t = std::min(t, -pivot.y / d.y);
    return {Mathf::Clamp01(pivot.x + d.x * t), Mathf::Clamp01(pivot.y + d.y * t)};
}

// the filled sector of a radial fill: from `start` over `sweep` radians (negative: clockwise)
void Sector(Emitter& e, const Square& f, Vector2 pivot, float start, float sweep) {
    if (std::abs(sweep) < 1e-6f) return;
    float end = start + sweep;
    std::vector<float> angles{start};
    // the square's corners seen from the pivot lie on the outline: the fan must pass them
    std::vector<float> corners;
    for (Vector2 c : {Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 1}}) {
        Vector2 d = c - pivot;
        if (d.sqrMagnitude() < 1e-12f) continue;
        float a = std::atan2(d.y, d.x);
        // every turn of the corner's angle that falls inside the sweep
        for (int k = -2; k <= 2; ++k) {
            float ak = a + 2 * Mathf::PI * k;
            if ((sweep > 0 && ak > start && ak < end) || (sweep < 0 && ak < start && ak > end)) corners.push_back(ak);
        }
    }
    std::sort(corners.begin(), corners.end());
    if (sweep < 0) std::reverse(corners.begin(), corners.end());
    angles.insert(angles.end(), corners.begin(), corners.end());
    angles.push_back(end);
    Point p = f.At(pivot.x, pivot.y);
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        Vector2 a = Exit(pivot, angles[i]), b = Exit(pivot, angles[i + 1]);
        e.Triangle(p, f.At(a.x, a.y), f.At(b.x, b.y));
    }
}

void DrawImage(Emitter& e, const ui::UIDrawItem& item, const Square& f) {
    float fill = Mathf::Clamp01(item.fillAmount);
    if (!item.filled || fill >= 1) {
        e.Quad(f.At(0, 0), f.At(0, 1), f.At(1, 1), f.At(1, 0));
        return;
    }
    if (fill <= 0) return;
    const int origin = item.fillOrigin;
    const float pi = Mathf::PI;
    // clockwise on screen (y up) is the negative turn
    const float dir = item.fillClockwise ? -1.0f : 1.0f;
    switch (item.fillMethod) {
    case ui::FillMethod::Horizontal: {
        float u0 = origin == 1 ? 1 - fill : 0, u1 = origin == 1 ? 1 : fill;
        e.Quad(f.At(u0, 0), f.At(u0, 1), f.At(u1, 1), f.At(u1, 0));
        break;
    }
    case ui::FillMethod::Vertical: {
        float v0 = origin == 1 ? 1 - fill : 0, v1 = origin == 1 ? 1 : fill;
        e.Quad(f.At(0, v0), f.At(0, v1), f.At(1, v1), f.At(1, v0));
        break;
    }
    case ui::FillMethod::Radial90: {
        // origins: 0 lower left, 1 upper left, 2 upper right, 3 lower right; the sweep
        // covers the quarter turn inside the square from that corner
        static const Vector2 pivots[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float lows[] = {0, -pi / 2, pi, pi / 2};
        Vector2 pivot = pivots[std::clamp(origin, 0, 3)];
        float low = lows[std::clamp(origin, 0, 3)];
        float start = dir < 0 ? low + pi / 2 : low;
        Sector(e, f, pivot, start, dir * fill * pi / 2);
        break;
    }
    case ui::FillMethod::Radial180: {
        // origins: 0 bottom, 1 left, 2 top, 3 right; pivot at the middle of that edge
        static const Vector2 pivots[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static const float lows[] = {0, -pi / 2, pi, pi / 2};
        Vector2 pivot = pivots[std::clamp(origin, 0, 3)];
        float low = lows[std::clamp(origin, 0, 3)];
        float start = dir < 0 ? low + pi : low;
        Sector(e, f, pivot, start, dir * fill * pi);
        break;
    }
    case ui::FillMethod::Radial360: {
        // origins: 0 bottom, 1 right, 2 top, 3 left: the direction the fill starts in
        static const float starts[] = {-pi / 2, 0, pi / 2, pi};
        Sector(e, f, {0.5f, 0.5f}, starts[std::clamp(origin, 0, 3)], dir * fill * 2 * pi);
        break;
    }
    }
}

// The pixels per canvas unit whose glyph atlas draws a text. At rest that is the
// text's own scale: sharp glyphs of its exact size. A text scaled by its transform
// (a panel popping in) would otherwise make an atlas for every pixel size it passes
// through, each kept for good: shrunk, it takes the atlas it has at rest; grown, the
// next step of a coarse ladder above it.
float AtlasScale(float scale, float canvasScale) {
    const float rest = canvasScale > 0 ? canvasScale : 1;
    const float local = scale / rest;
    if (!std::isfinite(local) || std::abs(local - 1) < 1e-3f) return scale;
    if (local < 1) return rest;
    constexpr float kStep = 1.25f;
    return rest * std::pow(kStep, std::ceil(std::log(local) / std::log(kStep) - 1e-4f));
}

void DrawText(Emitter& e, const ui::UIDrawItem& item, std::vector<GlyphQuad>& quads) {
    // scaled to nothing (a panel about to pop in): nothing to see
    if (!(item.pixelScale > 0)) return;
    TextBlock block;
    block.font = item.font.empty() ? "DejaVuSans" : item.font;
    block.lineSpacing = item.lineSpacing;
    const float scale = item.pixelScale;
    const float atlasScale = AtlasScale(scale, item.canvasScale);
    // glyphs of the atlas's size, drawn this much larger or smaller
    const float k = scale / atlasScale;
    for (const auto& run : item.runs) block.spans.push_back({run.text, run.bold, run.size * atlasScale});
    int a = static_cast<int>(item.alignment);
    block.hAlign = static_cast<TextHAlign>(a % 3);
    block.vAlign = static_cast<TextVAlign>(a / 3);
    const ui::Rect& r = item.screenRect;
    quads.clear();
    LayoutText(block, r.width / k, r.height / k, quads);
    for (const GlyphQuad& q : quads) {
        e.Begin(*q.page, item);
        Vector2 lo{r.x + q.min.x * k, r.y + q.min.y * k}, hi{r.x + q.max.x * k, r.y + q.max.y * k};
        e.Quad({lo, q.uvMin}, {{lo.x, hi.y}, {q.uvMin.x, q.uvMax.y}}, {hi, q.uvMax}, {{hi.x, lo.y}, {q.uvMax.x, q.uvMin.y}});
    }
}

} // namespace

void UIPass::Build(const std::vector<ui::UIDrawItem>& items, std::vector<OverlayBatch>& out) {
    Emitter e(out);
    std::vector<GlyphQuad> quads;
    for (const ui::UIDrawItem& item : items) {
        switch (item.kind) {
        case ui::DrawKind::Image: {
            std::shared_ptr<Texture2D> tex = item.sprite.empty() ? nullptr : Textures::Find(item.sprite.key);
            e.Begin(tex, item);
            DrawImage(e, item, FrameOf(item, item.sprite.empty() ? ui::Rect{0, 0, 1, 1} : item.sprite.uv));
            break;
        }
        case ui::DrawKind::RawImage: {
            std::shared_ptr<Texture2D> tex = item.texture.id ? Textures::FromHandle(item.texture.id) : nullptr;
            if (!tex && !item.texture.key.empty()) tex = Textures::Find(item.texture.key);
            e.Begin(tex, item);
            Square f = FrameOf(item, item.uvRect);
            e.Quad(f.At(0, 0), f.At(0, 1), f.At(1, 1), f.At(1, 0));
            break;
        }
        case ui::DrawKind::Text: DrawText(e, item, quads); break;
        }
    }
    // a text that drew nothing may leave an empty batch behind
    std::erase_if(out, [](const OverlayBatch& b) { return b.vertices.empty(); });
}

void UIPass::Install() {
    Installed& state = Runtime::Get().System<Installed>();
    if (state.id) return;
    // UI pinned to world points (floating numbers) follows them through the main camera
    ui::EventSystem::Get().worldToScreen = [](Vector3 world) -> std::optional<Vector2> {
        Camera* cam = Camera::main();
        if (!cam) return std::nullopt;
        Vector3 s = cam->WorldToScreenPoint(world);
        if (!(s.z > 0)) return std::nullopt;
        return Vector2{s.x, s.y};
    };
    state.id = RenderWorld::Get().AddOverlaySource([](int, int, std::vector<OverlayBatch>& out) {
        std::vector<ui::UIDrawItem> items;
        ui::Canvas::CollectAllDrawLists(items);
        Build(items, out);
    });
}

} // namespace engine

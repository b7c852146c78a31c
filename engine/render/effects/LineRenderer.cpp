/*
 * Keeps a polyline and turns it into a camera-facing ribbon of coloured vertices. Enabled lines
 * register themselves in a runtime system, from which CollectEnabled hands the drawing side a
 * sorted list. BuildRibbon takes points through WorldPoint, so its output is in world space
 * whichever space the points are stored in, and Length gives it the total by which width and
 * colour are spread.
 */
#include "engine/render/effects/LineRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {

namespace {
/// the enabled lines, so that the renderer need not search the scene for them
class LineWorld final : public RuntimeSystem {
public:
    std::vector<Ref<LineRenderer>> lines;
};
} // namespace

void LineRenderer::OnEnable() { Runtime::Get().System<LineWorld>().lines.emplace_back(this); }

void LineRenderer::OnDisable() {
    // Looks the system up without asking for a new one, and sweeps out references to dead lines on
    // the way.
    if (auto* w = Runtime::Get().FindSystem<LineWorld>())
        std::erase_if(w->lines, [this](const Ref<LineRenderer>& r) { return !r || r.get() == this; });
}

void LineRenderer::CollectEnabled(std::vector<LineRenderer*>& out) {
    out.clear();
    if (!Runtime::Exists()) return;
    if (auto* w = Runtime::Get().FindSystem<LineWorld>())
        for (const auto& r : w->lines)
            if (LineRenderer* l = r.get()) out.push_back(l);
    // Sorting by id makes the order independent of when lines were enabled or re-enabled.
    std::sort(out.begin(), out.end(),
              [](const LineRenderer* a, const LineRenderer* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void LineRenderer::SetPositionCount(int count) {
    count = std::max(0, count);
    // Copied before the resize, which may move the points. Growing A, B to four gives A, B, B, B.
    Vector3 fill = positions_.empty() ? Vector3{} : positions_.back();
    positions_.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) {
        Log::Warning("LineRenderer on {}: position {} out of 0..{}", GetName(), index, positionCount() - 1);
        return;
    }
    positions_[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<size_t>(index)];
}

float LineRenderer::WidthAt(float t) const {
    return Mathf::Lerp(startWidth, endWidth, t) * widthMultiplier;
}

Color LineRenderer::ColorAt(float t) const { return Color::Lerp(startColor, endColor, Mathf::Clamp01(t)); }

Vector3 LineRenderer::WorldPoint(int i) const {
    Vector3 p = positions_[static_cast<size_t>(i)];
    return useWorldSpace ? p : transform()->TransformPoint(p);
}

float LineRenderer::Length() const {
    float len = 0;
    for (int i = 1; i < positionCount(); ++i) len += Vector3::Distance(WorldPoint(i - 1), WorldPoint(i));
    // Two points have no closing side, as it would only retrace the first. For (0,0,0), (3,0,0),
    // (3,4,0) the open length is 7 and the closed one 12.
    if (loop && positionCount() > 2) len += Vector3::Distance(WorldPoint(positionCount() - 1), WorldPoint(0));
    return len;
}

void LineRenderer::BuildRibbon(Vector3 viewPoint, std::vector<LineVertex>& out) const {
    out.clear();
    const int n = positionCount();
    if (n < 2) return;
    // A closed line visits its first point again at the end, so 4 points give 5 stops and 10
    // vertices; the modulo in `at` maps the extra index back to 0.
    const int count = loop && n > 2 ? n + 1 : n;
    auto at = [&](int i) { return WorldPoint(i % n); };
    const float total = Length();
    float run = 0;
    for (int i = 0; i < count; ++i) {
        Vector3 p = at(i);
        if (i > 0) run += Vector3::Distance(at(i - 1), p);
        // direction along the line at this point: the mean of the two segments
        Vector3 along = (at(std::min(i + 1, count - 1)) - at(std::max(i - 1, 0))).normalized();
        // Perpendicular to both the line and the view direction, which turns the flat side to the
        // viewer. The product vanishes when the line points straight at the viewer, so the world's
        // up is tried next, and a fixed right for a line that is vertical as well.
        Vector3 across = Vector3::Cross(along, (viewPoint - p).normalized()).normalized();
        if (across.sqrMagnitude() < 1e-8f) across = Vector3::Cross(along, Vector3::up()).normalized();
        if (across.sqrMagnitude() < 1e-8f) across = Vector3::right();
        // Distance decides the fraction, not the index: points at 0, 1 and 4 along a line get 0,
        // 0.25 and 1. If the points coincide the total is 0 and the index is used instead.
        float t = total > 0 ? run / total : static_cast<float>(i) / static_cast<float>(count - 1);
        float half = WidthAt(t) * 0.5f;
        Color c = ColorAt(t);
        out.push_back({p - across * half, c});
        out.push_back({p + across * half, c});
    }
}

} // namespace engine

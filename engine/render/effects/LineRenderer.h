#pragma once
// LineRenderer: a polyline with a width and colour that run from its start to its
// end (bullet trails, aiming lines). The renderer draws the ribbon that BuildRibbon
// gives; this is the model.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

struct LineVertex {
    Vector3 position; // world
    Color color;
};

class LineRenderer : public Behaviour {
public:
    /// world space (true) or the object's own space
    bool useWorldSpace = true;
    /// metres at the first and the last point, times widthMultiplier
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    float widthMultiplier = 1;
    Color startColor = Color::white();
    Color endColor = Color::white();
    /// joins the last point back to the first
    bool loop = false;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    /// grows with copies of the last point (or the origin), or drops the tail
    void SetPositionCount(int count);
    void SetPosition(int index, Vector3 position);
    void SetPositions(const std::vector<Vector3>& positions) { positions_ = positions; }
    Vector3 GetPosition(int index) const;
    const std::vector<Vector3>& positions() const { return positions_; }

    /// width and colour at fraction t (0 first point, 1 last) of the line's length
    float WidthAt(float t) const;
    Color ColorAt(float t) const;
    /// total length in metres along the points
    float Length() const;
    /// two vertices per point, spread across the line and facing `viewPoint`
    /// (world); the output is cleared first. Fewer than two points give nothing.
    void BuildRibbon(Vector3 viewPoint, std::vector<LineVertex>& out) const;

    void OnEnable() override;
    void OnDisable() override;
    /// every enabled line of the live runtime, oldest first; `out` is cleared first
    static void CollectEnabled(std::vector<LineRenderer*>& out);

private:
    Vector3 WorldPoint(int i) const;
    std::vector<Vector3> positions_{Vector3{0, 0, 0}, Vector3{0, 0, 1}};
};

} // namespace engine

#pragma once
// RectTransform: the layout rectangle that sits next to a UI object's Transform.
//
// The rectangle hangs from two anchors, fractions of the parent's rectangle
// (anchorMin, anchorMax). Equal anchors pin a point and sizeDelta is the size;
// spread anchors stretch with the parent and sizeDelta is what the rectangle adds
// to the anchored span. anchoredPosition places the pivot relative to the anchor
// reference point (the pivot-weighted point of the anchor span).
//
// The Transform stays the truth for position: anchoredPosition is read from and
// written to its local position, so tweens and drags that move the Transform move
// the rectangle. When anchors, pivot or the parent's size change, the local
// position is shifted so that anchoredPosition keeps its value. Moving to another
// parent keeps the screen place when the world pose was kept, and the anchored
// position when the local pose was (as Instantiate under a parent does).
//
// Units: a root Canvas sits at the screen centre scaled by its scale factor, so
// local values are canvas units and world values are screen pixels (y up,
// origin bottom left).

#include "engine/core/Engine.h"
#include "engine/ui/ComponentKind.h"
#include "engine/ui/Rect.h"

#include <array>
#include <string>

namespace engine::ui {

class Canvas;

enum class Axis { Horizontal = 0, Vertical = 1 };

inline constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

class RectTransform final : public Component {
public:
    RectTransform() { NoteUiStructureChange(); }
    ~RectTransform() override { NoteUiStructureChange(); }

    Vector2 anchorMin();
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax();
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    /// fractions of the own rectangle; (0.5, 0.5) is the centre (default)
    Vector2 pivot();
    void SetPivot(Vector2 v);
    /// canvas units added to the anchored span (default 100 x 100)
    Vector2 sizeDelta();
    void SetSizeDelta(Vector2 v);
    /// the pivot's place relative to the anchor reference point, canvas units
    Vector2 anchoredPosition();
    void SetAnchoredPosition(Vector2 v);
    /// lower-left corner relative to the lower-left anchor
    Vector2 offsetMin();
    void SetOffsetMin(Vector2 v);
    /// upper-right corner relative to the upper-right anchor
    Vector2 offsetMax();
    void SetOffsetMax(Vector2 v);
    /// both offsets zero: the rectangle fills its anchors
    void FillAnchors();
    /// anchors at the parent's corners and both offsets zero
    void StretchToParent();
    /// keeps the anchors and sets the size along one axis
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    /// canvas units, relative to the pivot (x, y is the lower-left corner)
    Rect rect();
    Vector2 size() { return rect().size(); }
    /// world corners: lower left, upper left, upper right, lower right
    std::array<Vector3, 4> GetWorldCorners();
    /// the bounding box of the world corners: screen pixels for a screen-space canvas
    Rect screenRect();
    /// the same box in canvas units, origin at the canvas's lower-left corner
    Rect canvasRect();
    /// true when the screen point lies on the (possibly scaled or turned) rectangle
    bool ContainsScreenPoint(Vector2 screen);
    /// a screen point in this rectangle's local space (canvas units, pivot at origin)
    Vector2 ScreenToLocalPoint(Vector2 screen);

    /// the root canvas above (or on) this object; null outside any canvas
    Canvas* rootCanvas() const;

    // ---- used by Canvas and layout controllers ----
    /// a layout controller on this object starts (+1) or stops (-1) running
    void CountLayoutController(int delta) {
        layoutControllers_ += delta;
        NoteUiStructureChange();
    }
    bool hasLayoutController() const { return layoutControllers_ > 0; }
    /// a root canvas sizes its own rectangle from the screen
    void DriveSize(Vector2 size);
    /// brings this rectangle (and its ancestors) up to date after outside changes
    void Sync();
    /// While one lives, rectangles trust their last layout (a canvas walking a tree it
    /// has just laid out); nothing may change the layout meanwhile.
    struct TrustLayout {
        TrustLayout();
        ~TrustLayout();
        TrustLayout(const TrustLayout&) = delete;
        TrustLayout& operator=(const TrustLayout&) = delete;
    };

private:
    friend class Canvas;
    RectTransform* ParentRect() const;
    void Recalculate() { Recalculate(ParentRect()); }
    /// `parent`: the rectangle of the Transform's parent (null when it has none)
    void Recalculate(RectTransform* parent);

    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    bool driven_ = false;
    int layoutControllers_ = 0;
    Vector2 drivenSize_{};

    // what the last layout applied: the anchor reference point inside the parent it
    // was computed for, and the resulting size
    bool laidOut_ = false;
    const Transform* refParent_ = nullptr;
    Vector2 ref_{};
    Vector3 lastLocal_{};
    Vector2 size_{};
    Vector2 appliedPivot_{0.5f, 0.5f};
    /// grows whenever the size or the pivot the rectangle was laid out with changes
    uint32_t shapeChanges_ = 0;
    /// the rectangle above and the transform's version at the last layout
    const RectTransform* laidOutParent_ = nullptr;
    uint64_t laidOutVersion_ = 0;
};

/// The RectTransform of `g`, or null; cheaper than GetComponent (the layout asks often).
inline RectTransform* FindRect(const GameObject* g) {
    for (auto& c : g->components())
        if ((KindOf(*c) & kKindRect) && !c->IsDestroyPending()) return static_cast<RectTransform*>(c.get());
    return nullptr;
}

/// Creates a UI object: a GameObject with a RectTransform, under `parent` when given.
RectTransform* CreateRect(std::string name, Transform* parent = nullptr);
inline RectTransform* CreateRect(std::string name, RectTransform* parent) {
    return CreateRect(std::move(name), parent ? parent->transform() : nullptr);
}

} // namespace engine::ui

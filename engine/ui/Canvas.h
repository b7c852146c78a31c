#pragma once
// Canvas: the root of a screen-space UI tree.
//
// A root canvas (one with no canvas above it) covers the screen: its rectangle is
// the screen size divided by the scale factor, centred on the screen, and its
// Transform is scaled by the scale factor, so that everything below works in
// canvas units and lands on screen pixels. A canvas below another canvas is an
// ordinary rectangle of its parent's tree.

#include "engine/core/Engine.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/RectTransform.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine::ui {

class Graphic;
struct RaycastResult;

enum class CanvasScaleMode {
    /// scale factor = constantScaleFactor
    ConstantPixelSize,
    /// scale factor follows the screen against referenceResolution (see matchWidthOrHeight)
    ScaleWithScreenSize,
};

/// What the canvas groups above a graphic allow.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class Canvas final : public Behaviour {
public:
    Canvas();
    ~Canvas() override;

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    /// canvas units of the screen the layout was made for
    Vector2 referenceResolution{1280, 720};
    /// 0 matches the width, 1 the height, between blends them logarithmically
    float matchWidthOrHeight = 0;
    float constantScaleFactor = 1;
    /// higher draws later (on top) and is hit first
    int sortingOrder = 0;

    /// screen pixels per canvas unit (a canvas below another one answers its root's)
    float scaleFactor() const;
    RectTransform* rectTransform();
    bool isRootCanvas() const;

    /// Lays the tree out against the current screen: the root rectangle, layout groups,
    /// and any rectangle changed from outside. Cheap when nothing changed: a root canvas
    /// keeps its tree as a flat list from the last layout and looks over it for what
    /// moved (objects added, removed, re-parented, reordered, switched on or off; moved
    /// transforms) instead of walking and laying out the whole tree again.
    void UpdateLayout();
    /// Appends this canvas's visible graphics, back to front.
    void CollectDrawList(std::vector<UIDrawItem>& out);
    /// Lays the tree out, then visits the active, enabled graphics in draw order with the
    /// state of their groups and the clip rectangle of their masks (screen pixels; null
    /// when unclipped). `fn` must not change the layout.
    void VisitGraphics(const std::function<void(Graphic*, const GroupState&, const Rect* clip)>& fn);

    /// every enabled root canvas, back to front (sortingOrder, then the order they came in)
    static std::vector<Canvas*> RootCanvases();
    /// the whole UI of the runtime, back to front
    static void CollectAllDrawLists(std::vector<UIDrawItem>& out);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Cache;
    /// VisitGraphics without laying out first: for a caller that has just laid this canvas out
    void VisitLaidOut(const std::function<void(Graphic*, const GroupState&, const Rect* clip)>& fn);
    /// calls fn(item, state, clip) for every graphic to visit, in draw order (back to front
    /// when `backToFront`, otherwise front to back)
    template <class F>
    void ForEachItem(bool backToFront, F&& fn);
    /// appends the raycast targets under `screen`, topmost first (laid out before when `layOut`)
    void Raycast(Vector2 screen, bool layOut, std::vector<RaycastResult>& out);
    /// `parent`: the rectangle above `t` (null when there is none)
    static void LayoutTree(Transform* t, RectTransform* parent);
    static void RunLayoutControllers(GameObject* g);
    /// brings the kept tree up to date; false when it no longer matches the objects
    bool RefreshLayout();
    /// lays the whole tree out and keeps it anew
    void RebuildLayout();
    RectTransform* rt_ = nullptr;
    uint64_t enableSeq_ = 0;
    std::unique_ptr<Cache> cache_;
    // the last scale factor of a root canvas and what it was worked out from
    mutable float factor_ = 1;
    mutable Vector2 factorScreen_{-1, -1};
    mutable Vector2 factorReference_{};
    mutable float factorMatch_ = 0;
    friend class EventSystem;
};

} // namespace engine::ui

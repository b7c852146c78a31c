#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ComponentKind.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine::ui {
namespace {

void Visit(Transform* t, GroupState state, std::optional<Rect> clip, bool isRoot,
           const std::function<void(Graphic*, const GroupState&, const Rect*)>& fn) {
    GameObject* g = t->gameObject();
    if (!g->activeInHierarchy()) return;
    // the groups on an object apply to its graphics whatever the component order
    RectTransform* rt = nullptr;
    bool masked = false;
    bool hasGraphic = false;
    for (auto& c : g->components()) {
        Component* comp = c.get();
        if (comp->IsDestroyPending()) continue;
        const uint8_t kind = KindOf(*comp);
        if (kind & kKindRect) {
            rt = static_cast<RectTransform*>(comp);
        } else if (kind & kKindGroup) {
            auto* cg = static_cast<CanvasGroup*>(comp);
            if (!cg->enabled()) continue;
            if (cg->ignoreParentGroups) state = GroupState{};
            state.alpha *= cg->alpha();
            state.interactable = state.interactable && cg->interactable;
            state.blocksRaycasts = state.blocksRaycasts && cg->blocksRaycasts;
        } else if (kind & kKindMask) {
            masked = masked || static_cast<RectMask*>(comp)->enabled();
        } else if (kind & kKindCanvas) {
            if (!isRoot && !static_cast<Canvas*>(comp)->enabled()) return;
        } else if (kind & kKindGraphic) {
            hasGraphic = true;
        }
    }
    if (rt && masked) {
        Rect r = rt->screenRect();
        clip = clip ? Rect::Intersect(*clip, r) : r;
    }
    if (rt && hasGraphic)
        for (auto& c : g->components()) {
            if (!(KindOf(*c) & kKindGraphic)) continue;
            auto* gr = static_cast<Graphic*>(c.get());
            if (gr->enabled() && !gr->IsDestroyPending()) fn(gr, state, clip ? &*clip : nullptr);
        }
    for (Transform* child : t->children()) Visit(child, state, clip, false, fn);
}

} // namespace

void Canvas::LayoutTree(Transform* t, RectTransform* parent) {
    GameObject* g = t->gameObject();
    RectTransform* rt = FindRect(g);
    if (rt) rt->Recalculate(parent);
    if (rt && rt->hasLayoutController() && g->activeInHierarchy())
        for (auto& c : g->components()) {
            const uint8_t kind = KindOf(*c);
            if (!(kind & kKindLayout) || c->IsDestroyPending()) continue;
            if ((kind & kKindBehaviour) && !static_cast<Behaviour*>(c.get())->enabled()) continue;
            dynamic_cast<ILayoutController*>(c.get())->SetLayout();
        }
    for (Transform* child : t->children()) LayoutTree(child, rt);
}

float Canvas::scaleFactor() const {
    if (!isRootCanvas()) {
        auto* rt = GetComponent<RectTransform>();
        Canvas* root = rt ? rt->rootCanvas() : nullptr;
        return root && root != this ? root->scaleFactor() : 1.0f;
    }
    if (scaleMode == CanvasScaleMode::ConstantPixelSize)
        return constantScaleFactor > 0 && std::isfinite(constantScaleFactor) ? constantScaleFactor : 1.0f;
    const Vector2 screen = Input::screenSize();
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    return std::exp2(Mathf::LerpUnclamped(logW, logH, Mathf::Clamp01(matchWidthOrHeight)));
}

RectTransform* Canvas::rectTransform() {
    if (!rt_) rt_ = GetComponent<RectTransform>();
    if (!rt_) rt_ = gameObject()->AddComponent<RectTransform>();
    return rt_;
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Awake() { UpdateLayout(); }

void Canvas::OnEnable() {
    enableSeq_ = EventSystem::Get().NextCanvasSeq();
    EventSystem::Get().Register(this);
    UpdateLayout();
}

void Canvas::OnDisable() {
    if (auto* es = EventSystem::Find()) es->Unregister(this);
}

void Canvas::UpdateLayout() {
    RectTransform* rt = rectTransform();
    if (isRootCanvas()) {
        const float f = scaleFactor();
        const Vector2 screen = Input::screenSize();
        Transform* t = transform();
        const Vector3 pos{screen.x * 0.5f, screen.y * 0.5f, 0};
        const Vector3 scale{f, f, 1};
        // world units are screen pixels even when the canvas hangs below another object
        if (t->position() != pos) t->SetPosition(pos);
        if (t->localScale() != scale) t->SetLocalScale(scale);
        if (t->localRotation() != Quaternion::identity()) t->SetLocalRotation(Quaternion::identity());
        rt->DriveSize(screen / f);
    }
    LayoutTree(transform(), rt->ParentRect());
}

void Canvas::VisitGraphics(const std::function<void(Graphic*, const GroupState&, const Rect*)>& fn) {
    UpdateLayout();
    VisitLaidOut(fn);
}

void Canvas::VisitLaidOut(const std::function<void(Graphic*, const GroupState&, const Rect*)>& fn) {
    RectTransform::TrustLayout trust;
    Visit(transform(), GroupState{}, std::nullopt, true, fn);
}

void Canvas::CollectDrawList(std::vector<UIDrawItem>& out) {
    const int order = sortingOrder;
    const float canvasScale = std::abs(transform()->lossyScale().y);
    VisitGraphics([&](Graphic* g, const GroupState& state, const Rect* clip) {
        const Color tinted = g->color * g->stateTint;
        const float alpha = tinted.a * state.alpha;
        if (!(alpha > 0)) return;
        RectTransform* rt = g->rectTransform();
        UIDrawItem item;
        item.source = g;
        item.canvasOrder = order;
        item.corners = rt->GetWorldCorners();
        Vector2 lo{item.corners[0].x, item.corners[0].y}, hi = lo;
        for (const Vector3& p : item.corners) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        item.screenRect = Rect::MinMax(lo, hi);
        item.pixelScale = std::abs(g->transform()->lossyScale().y);
        item.canvasScale = canvasScale;
        item.color = tinted;
        item.color.a = alpha;
        if (clip) {
            item.clipped = true;
            item.clipRect = *clip;
        }
        g->FillDrawItem(item);
        out.push_back(std::move(item));
    });
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : EventSystem::Get().canvases())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableSeq_ < b->enableSeq_;
    });
    return out;
}

void Canvas::CollectAllDrawLists(std::vector<UIDrawItem>& out) {
    auto roots = RootCanvases();
    for (Canvas* c : roots) c->CollectDrawList(out);

    // the keyboard and controller focus: a frame around the focused widget, over everything
    EventSystem& es = EventSystem::Get();
    Selectable* f = es.focused();
    if (!f || roots.empty()) return;
    auto c = f->rectTransform()->GetWorldCorners();
    Vector2 lo{c[0].x, c[0].y}, hi = lo;
    for (const Vector3& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const float w = es.focusWidth * std::abs(f->transform()->lossyScale().y);
    lo -= Vector2{w, w};
    hi += Vector2{w, w};
    const Rect sides[] = {Rect::MinMax(lo, {hi.x, lo.y + w}), Rect::MinMax({lo.x, hi.y - w}, hi),
                          Rect::MinMax({lo.x, lo.y + w}, {lo.x + w, hi.y - w}), Rect::MinMax({hi.x - w, lo.y + w}, {hi.x, hi.y - w})};
    for (const Rect& r : sides) {
        UIDrawItem item;
        item.canvasOrder = roots.back()->sortingOrder;
        item.screenRect = r;
        item.corners = {Vector3{r.x, r.y, 0}, Vector3{r.x, r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
                        Vector3{r.xMax(), r.y, 0}};
        item.color = es.focusColor;
        out.push_back(std::move(item));
    }
}

} // namespace engine::ui

#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ComponentKind.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <glm/mat4x4.hpp>

namespace engine::ui {

// What a canvas keeps of its tree between layouts.
//
// `nodes` holds every object of the tree, inactive ones too (the layout reaches them),
// parents before children, each with what the next look compares: its place among its
// parent's children, its number of children, its active flag, its rectangle and its
// transform's version. A place, a count or a flag that differs means the tree changed
// shape, and so does a component the cache points at being made or going away
// (uiStructureGeneration): the tree is laid out whole and kept anew. A version that
// moved (the object or one above it moved, turned, scaled or changed parent) has the
// rectangle recalculated, as a whole layout would do; an unchanged one would recalculate
// to the same values. Layout controllers run at every look, as in a whole layout.
//
// `slots` are the visible objects with groups, masks or (below the root) a canvas, and
// `items` the graphics of visible objects in draw order, each with the nearest slot
// above it. Whether they count (enabled, destroyed, the groups' values, the masks'
// rectangles) is read at every visit.
struct Canvas::Cache {
    struct Node {
        Transform* t;
        /// the parent's transform (null for the root) and its rectangle
        Transform* parent;
        RectTransform* parentRect;
        RectTransform* rt;
        uint64_t version;
        uint32_t sibling;
        uint32_t children;
        bool activeSelf;
        bool controls;
    };
    struct Slot {
        GameObject* g;
        int parent;
        bool root;
    };
    struct SlotState {
        GroupState state;
        bool hidden = false;
        bool clipped = false;
        Rect clip;
    };
    struct Item {
        Graphic* graphic;
        Transform* t;
        RectTransform* rt;
        int slot;
        // the hit-test shape, good while the transform's version and the rectangle's shape stay
        bool shapeKnown = false;
        bool hittable = false;
        bool bounded = false;
        uint32_t shapeChanges = 0;
        uint64_t version = 0;
        Rect local;
        /// the screen box of the corners, widened well beyond rounding: nothing outside it is hit
        Rect bounds;
    };

    uint64_t generation = 0;
    std::vector<Node> nodes;
    std::vector<Slot> slots;
    std::vector<Item> items;
    std::vector<SlotState> states;

    void Build(Transform* t, Transform* parent, RectTransform* parentRect, uint32_t sibling, int slot, bool visible);
    void ComputeStates();
    bool Hit(Item& item, Vector2 screen);
};

void Canvas::Cache::Build(Transform* t, Transform* parent, RectTransform* parentRect, uint32_t sibling, int slot,
                          bool visible) {
    GameObject* g = t->gameObject();
    RectTransform* found = FindRect(g);
    nodes.push_back({t, parent, parentRect, found, t->version(), sibling, static_cast<uint32_t>(t->children().size()),
                     g->activeSelf(), found && found->hasLayoutController()});
    const bool isRoot = parent == nullptr;
    // the root's own flag is read at every visit; below it, an object shows by its flags
    visible = visible && (isRoot || g->activeSelf());
    if (visible) {
        RectTransform* rt = nullptr;
        bool needsSlot = false;
        bool hasGraphic = false;
        for (auto& c : g->components()) {
            Component* comp = c.get();
            if (comp->IsDestroyPending()) continue;
            const uint8_t kind = KindOf(*comp);
            if (kind & kKindRect) rt = static_cast<RectTransform*>(comp);
            else if (kind & (kKindGroup | kKindMask)) needsSlot = true;
            else if (kind & kKindCanvas) needsSlot = needsSlot || !isRoot;
            else if (kind & kKindGraphic) hasGraphic = true;
        }
        if (needsSlot) {
            slots.push_back({g, slot, isRoot});
            slot = static_cast<int>(slots.size()) - 1;
        }
        if (rt && hasGraphic)
            for (auto& c : g->components()) {
                if (!(KindOf(*c) & kKindGraphic) || c->IsDestroyPending()) continue;
                auto* gr = static_cast<Graphic*>(c.get());
                items.push_back({gr, gr->transform(), gr->rectTransform(), slot});
            }
    }
    const auto& children = t->children();
    for (uint32_t k = 0; k < children.size(); ++k) Build(children[k], t, found, k, slot, visible);
}

// the groups on an object apply to its graphics whatever the component order
void Canvas::Cache::ComputeStates() {
    states.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& s = slots[i];
        SlotState st = s.parent >= 0 ? states[static_cast<size_t>(s.parent)] : SlotState{};
        if (!st.hidden) {
            RectTransform* rt = nullptr;
            bool masked = false;
            for (auto& c : s.g->components()) {
                Component* comp = c.get();
                if (comp->IsDestroyPending()) continue;
                const uint8_t kind = KindOf(*comp);
                if (kind & kKindRect) {
                    rt = static_cast<RectTransform*>(comp);
                } else if (kind & kKindGroup) {
                    auto* cg = static_cast<CanvasGroup*>(comp);
                    if (!cg->enabled()) continue;
                    if (cg->ignoreParentGroups) st.state = GroupState{};
                    st.state.alpha *= cg->alpha();
                    st.state.interactable = st.state.interactable && cg->interactable;
                    st.state.blocksRaycasts = st.state.blocksRaycasts && cg->blocksRaycasts;
                } else if (kind & kKindMask) {
                    masked = masked || static_cast<RectMask*>(comp)->enabled();
                } else if (kind & kKindCanvas) {
                    // a switched-off canvas below the root hides its whole tree
                    if (!s.root && !static_cast<Canvas*>(comp)->enabled()) {
                        st.hidden = true;
                        break;
                    }
                }
            }
            if (!st.hidden && rt && masked) {
                const Rect r = rt->screenRect();
                st.clip = st.clipped ? Rect::Intersect(st.clip, r) : r;
                st.clipped = true;
            }
        }
        states[i] = st;
    }
}

// The same test as RectTransform::ContainsScreenPoint, through the transform's kept world
// inverse; a point well outside the rectangle's screen box is turned away first.
bool Canvas::Cache::Hit(Item& it, Vector2 screen) {
    const uint64_t version = it.t->version();
    if (!it.shapeKnown || version != it.version || it.rt->shapeChanges_ != it.shapeChanges) {
        it.shapeKnown = true;
        it.version = version;
        it.shapeChanges = it.rt->shapeChanges_;
        it.local = it.rt->rect();
        const Vector3 s = it.t->lossyScale();
        it.hittable = it.local.width > 0 && it.local.height > 0 && s.x != 0 && s.y != 0 && std::isfinite(s.x) &&
                      std::isfinite(s.y);
        it.bounded = false;
        if (it.hittable) {
            const glm::mat4& m = it.t->localToWorldMatrix();
            // the box holds every hit only while the local z axis keeps off the screen plane
            if (m[2][0] == 0 && m[2][1] == 0) {
                const Rect& r = it.local;
                const Vector3 corners[] = {it.t->TransformPoint({r.x, r.y, 0}), it.t->TransformPoint({r.x, r.yMax(), 0}),
                                           it.t->TransformPoint({r.xMax(), r.yMax(), 0}),
                                           it.t->TransformPoint({r.xMax(), r.y, 0})};
                Vector2 lo{corners[0].x, corners[0].y}, hi = lo;
                for (const Vector3& p : corners) {
                    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
                }
                const float reach = std::max({std::abs(lo.x), std::abs(lo.y), std::abs(hi.x), std::abs(hi.y)});
                const float margin = 1 + reach * 1e-3f;
                it.bounds = Rect::MinMax(lo - Vector2{margin, margin}, hi + Vector2{margin, margin});
                it.bounded = std::isfinite(it.bounds.x) && std::isfinite(it.bounds.y) && std::isfinite(it.bounds.width) &&
                             std::isfinite(it.bounds.height);
            }
        }
    }
    if (!it.hittable) return false;
    if (it.bounded && !(screen.x >= it.bounds.x && screen.x <= it.bounds.xMax() && screen.y >= it.bounds.y &&
                        screen.y <= it.bounds.yMax()) &&
        std::isfinite(screen.x) && std::isfinite(screen.y))
        return false;
    const glm::vec4 p = it.t->worldToLocalMatrix() * glm::vec4(glm::vec3(screen.x, screen.y, 0.0f), 1.0f);
    return it.local.Contains({p.x, p.y});
}

/// runs the enabled layout controllers of an object that is active in the hierarchy
void Canvas::RunLayoutControllers(GameObject* g) {
    if (!g->activeInHierarchy()) return;
    for (auto& c : g->components()) {
        const uint8_t kind = KindOf(*c);
        if (!(kind & kKindLayout) || c->IsDestroyPending()) continue;
        if ((kind & kKindBehaviour) && !static_cast<Behaviour*>(c.get())->enabled()) continue;
        c->As<ILayoutController>()->SetLayout();
    }
}

Canvas::Canvas() { NoteUiStructureChange(); }
Canvas::~Canvas() { NoteUiStructureChange(); }

void Canvas::LayoutTree(Transform* t, RectTransform* parent) {
    GameObject* g = t->gameObject();
    RectTransform* rt = FindRect(g);
    if (rt) rt->Recalculate(parent);
    if (rt && rt->hasLayoutController()) RunLayoutControllers(g);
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
    // asked at every layout and by every number that follows a point: worked out again
    // only when the screen or the reference changed
    if (screen == factorScreen_ && referenceResolution == factorReference_ && matchWidthOrHeight == factorMatch_)
        return factor_;
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    factor_ = std::exp2(Mathf::LerpUnclamped(logW, logH, Mathf::Clamp01(matchWidthOrHeight)));
    factorScreen_ = screen;
    factorReference_ = referenceResolution;
    factorMatch_ = matchWidthOrHeight;
    return factor_;
}

RectTransform* Canvas::rectTransform() {
    if (!rt_) rt_ = GetComponent<RectTransform>();
    if (!rt_) rt_ = gameObject()->AddComponent<RectTransform>();
    return rt_;
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if ((KindOf(*c) & kKindCanvas) && !c->IsDestroyPending()) return false;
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
    if (!RefreshLayout()) RebuildLayout();
}

bool Canvas::RefreshLayout() {
    if (!cache_ || cache_->generation != uiStructureGeneration) return false;
    std::vector<Cache::Node>& nodes = cache_->nodes;
    if (nodes.empty() || nodes[0].t != transform()) return false;
    nodes[0].parentRect = rt_ ? rt_->ParentRect() : nullptr;
    for (Cache::Node *n = nodes.data(), *end = n + nodes.size(); n != end; ++n) {
        // the parent's children were counted already, so the place is there to look at
        if (n->parent && n->parent->children()[n->sibling] != n->t) return false;
        Transform* t = n->t;
        if (t->children().size() != n->children) return false;
        GameObject* g = t->gameObject();
        if (g->activeSelf() != n->activeSelf) return false;
        RectTransform* rt = n->rt;
        if (!rt) continue;
        if (rt->IsDestroyPending()) return false;
        if (t->version() != n->version) {
            rt->Recalculate(n->parentRect);
            n->version = t->version();
        }
        if (n->controls) RunLayoutControllers(g);
    }
    return true;
}

void Canvas::RebuildLayout() {
    LayoutTree(transform(), rectTransform()->ParentRect());
    if (!cache_) cache_ = std::make_unique<Cache>();
    Cache& c = *cache_;
    c.generation = uiStructureGeneration;
    c.nodes.clear();
    c.slots.clear();
    c.items.clear();
    c.Build(transform(), nullptr, nullptr, 0, -1, true);
}

template <class F>
void Canvas::ForEachItem(bool backToFront, F&& fn) {
    if (!cache_) UpdateLayout();
    if (!gameObject()->activeInHierarchy()) return;
    RectTransform::TrustLayout trust;
    Cache& c = *cache_;
    c.ComputeStates();
    const GroupState none;
    const size_t count = c.items.size();
    for (size_t k = 0; k < count && k < c.items.size(); ++k) {
        Cache::Item& it = c.items[backToFront ? k : count - 1 - k];
        const Cache::SlotState* s = it.slot >= 0 ? &c.states[static_cast<size_t>(it.slot)] : nullptr;
        if (s && s->hidden) continue;
        Graphic* g = it.graphic;
        if (!g->enabled() || g->IsDestroyPending()) continue;
        fn(it, s ? s->state : none, s && s->clipped ? &s->clip : nullptr);
    }
}

void Canvas::VisitGraphics(const std::function<void(Graphic*, const GroupState&, const Rect*)>& fn) {
    UpdateLayout();
    VisitLaidOut(fn);
}

void Canvas::VisitLaidOut(const std::function<void(Graphic*, const GroupState&, const Rect*)>& fn) {
    ForEachItem(true, [&](Cache::Item& it, const GroupState& state, const Rect* clip) { fn(it.graphic, state, clip); });
}

void Canvas::Raycast(Vector2 screen, bool layOut, std::vector<RaycastResult>& out) {
    if (layOut || !cache_) UpdateLayout();
    if (!gameObject()->activeInHierarchy()) return;
    RectTransform::TrustLayout trust;
    Cache& c = *cache_;
    bool statesKnown = false;
    // front to back; the groups above only for what the pointer is on
    for (size_t k = c.items.size(); k-- > 0;) {
        Cache::Item& it = c.items[k];
        Graphic* g = it.graphic;
        if (!g->raycastTarget || !g->enabled() || g->IsDestroyPending()) continue;
        if (!c.Hit(it, screen)) continue;
        if (it.slot >= 0) {
            if (!statesKnown) {
                c.ComputeStates();
                statesKnown = true;
            }
            const Cache::SlotState& s = c.states[static_cast<size_t>(it.slot)];
            if (s.hidden || !s.state.blocksRaycasts) continue;
            if (s.clipped && !s.clip.Contains(screen)) continue;
        }
        out.push_back({g->gameObject(), g, this});
    }
}

void Canvas::CollectDrawList(std::vector<UIDrawItem>& out) {
    const int order = sortingOrder;
    const float canvasScale = std::abs(transform()->lossyScale().y);
    UpdateLayout();
    ForEachItem(true, [&](Cache::Item& it, const GroupState& state, const Rect* clip) {
        Graphic* g = it.graphic;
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
    for (const Ref<Canvas>& r : EventSystem::Get().canvases_) {
        Canvas* c = r.get();
        if (c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    }
    // a handful of canvases: an insertion sort, stable
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            const Canvas* a = out[j - 1];
            const Canvas* b = out[j];
            const bool before = b->sortingOrder != a->sortingOrder ? b->sortingOrder < a->sortingOrder
                                                                   : b->enableSeq_ < a->enableSeq_;
            if (!before) break;
            std::swap(out[j - 1], out[j]);
        }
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

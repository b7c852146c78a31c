/*
 * Works out a rectangle's size from its parent's size, its anchors and its size delta, and keeps
 * the Transform's local position in step. Sync runs on demand, ancestors first, and calls
 * Recalculate only when something may have changed. Recalculate hands a new size or pivot down to
 * the child rectangles at once. The anchor, pivot and size setters sync, write their fields and
 * recalculate, while values that depend on the layout sync before they are read.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

RectTransform* RectTransform::ParentRect() const {
    Transform* p = transform()->parent();
    return p ? FindRect(p->gameObject()) : nullptr;
}

namespace {
// Shared by all rectangles; a count, not a flag, so that nested TrustLayout guards end only with
// the outermost.
int trustDepth = 0;
} // namespace

RectTransform::TrustLayout::TrustLayout() { ++trustDepth; }
RectTransform::TrustLayout::~TrustLayout() { --trustDepth; }

void RectTransform::Sync() {
    // A rectangle never laid out goes on even under trust, as its size and reference point hold
    // nothing yet.
    if (trustDepth > 0 && laidOut_) return;
    RectTransform* p = ParentRect();
    // The parent's size and pivot are inputs here. Its update may also lay this rectangle out, so
    // the check below comes after it.
    if (p) p->Sync();
    // Not moved, turned or re-parented (the version), the same rectangle above, and every
    // change of that one's size handed down at once: laying it out again would change nothing.
    if (laidOut_ && p == laidOutParent_ && transform()->version() == laidOutVersion_) return;
    Recalculate(p);
}

void RectTransform::Recalculate(RectTransform* p) {
    Transform* t = transform();
    const Transform* parentT = t->parent();
    const Vector2 ps = p ? p->size_ : Vector2{};
    // The parent's lower-left corner in its own space, where the pivot is the origin: 200 x 100
    // with a centred pivot gives (-100, -50).
    const Vector2 pmin = p ? -Scale(p->appliedPivot_, p->size_) : Vector2{};

    // A parent 200 wide, anchors 0.25 to 0.75 and a size delta of 10 give 200 * 0.5 + 10 = 110.
    Vector2 newSize = driven_ ? drivenSize_ : Scale(ps, anchorMax_ - anchorMin_) + sizeDelta_;
    if (!driven_) {
        // With that parent and those anchors, a pivot of 0 puts the reference point at x = -100 +
        // 200 * 0.25 = -50.
        Vector2 newRef = pmin + Scale(ps, anchorMin_ + Scale(anchorMax_ - anchorMin_, pivot_));
        if (!laidOut_) {
            // until first laid out, the local position counts as anchoredPosition
            Vector3 lp = t->localPosition();
            t->SetLocalPosition({lp.x + newRef.x, lp.y + newRef.y, lp.z});
        } else if (parentT != refParent_ && t->localPosition() != lastLocal_) {
            // re-parented keeping the world pose: the anchored position follows from it
        } else if (newRef != ref_) {
            // anchors, pivot or the parent's size moved (or a re-parent kept the local
            // pose): the anchored position stays
            Vector3 lp = t->localPosition();
            // Shifting by the change of the reference point keeps local minus ref_ the same. With
            // both anchors at 1, a parent growing from 200 to 300 moves the point from 100 to 150,
            // and the position by 50.
            t->SetLocalPosition({lp.x + newRef.x - ref_.x, lp.y + newRef.y - ref_.y, lp.z});
        }
        ref_ = newRef;
    }
    refParent_ = parentT;
    // Read after the position is written, like the version below, so that this method's own move
    // is not taken for an outside one.
    lastLocal_ = t->localPosition();
    laidOutParent_ = p;
    laidOutVersion_ = t->version();
    const bool first = !laidOut_;
    laidOut_ = true;
    // Children depend on this size and pivot only, so a mere move stops here. The new values must
    // be stored before the loop, because the children read them.
    if (first || newSize != size_ || appliedPivot_ != pivot_) {
        size_ = newSize;
        appliedPivot_ = pivot_;
        ++shapeChanges_;
        for (Transform* c : t->children())
            if (auto* rc = FindRect(c->gameObject())) rc->Recalculate(IsDestroyPending() ? rc->ParentRect() : this);
    }
}

Vector2 RectTransform::anchorMin() { return anchorMin_; }
Vector2 RectTransform::anchorMax() { return anchorMax_; }
Vector2 RectTransform::pivot() { return pivot_; }
Vector2 RectTransform::sizeDelta() { return sizeDelta_; }

void RectTransform::SetAnchorMin(Vector2 v) {
    // Settles outside moves and re-parenting against the old anchors first; otherwise Recalculate
    // would mix them with the shift this change causes.
    Sync();
    anchorMin_ = v;
    Recalculate();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    Sync();
    anchorMax_ = v;
    Recalculate();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    Sync();
    anchorMin_ = min;
    anchorMax_ = max;
    Recalculate();
}

void RectTransform::SetPivot(Vector2 v) {
    Sync();
    pivot_ = v;
    Recalculate();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    Sync();
    sizeDelta_ = v;
    Recalculate();
}

Vector2 RectTransform::anchoredPosition() {
    Sync();
    Vector3 lp = transform()->localPosition();
    return Vector2{lp.x, lp.y} - ref_;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    Sync();
    const Vector3 lp = transform()->localPosition();
    const Vector3 want{ref_.x + v.x, ref_.y + v.y, lp.z};
    // layouts set the same place every frame; leave the Transform's change marks alone then
    if (want != lp) transform()->SetLocalPosition(want);
    // Remembered so that a later re-parent can tell a position changed elsewhere from the one set
    // here.
    lastLocal_ = want;
}

Vector2 RectTransform::offsetMin() { return anchoredPosition() - Scale(sizeDelta_, pivot_); }
Vector2 RectTransform::offsetMax() { return anchoredPosition() + Scale(sizeDelta_, Vector2::one() - pivot_); }

// Moves the lower-left corner and leaves the upper-right one. With size delta 100, pivot 0.5 and
// position 0, a new minimum of -30 gives offset 20, size delta 80 and position 10, so the maximum
// stays at 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 ap = anchoredPosition();
    Vector2 offset = v - (ap - Scale(sizeDelta_, pivot_));
    sizeDelta_ -= offset;
    Recalculate();
    SetAnchoredPosition(ap + Scale(offset, Vector2::one() - pivot_));
}

// The mirror case: the lower-left corner stays, so the position moves by the pivot's share of the
// growth.
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 ap = anchoredPosition();
    Vector2 offset = v - (ap + Scale(sizeDelta_, Vector2::one() - pivot_));
    sizeDelta_ += offset;
    Recalculate();
    SetAnchoredPosition(ap + Scale(offset, pivot_));
}

void RectTransform::FillAnchors() {
    SetOffsetMin({0, 0});
    SetOffsetMax({0, 0});
}

void RectTransform::StretchToParent() {
    SetAnchors({0, 0}, {1, 1});
    FillAnchors();
}

// The size delta makes up what the anchors do not span: 120 wanted over a span of 100 stores 20.
// The anchored position stays, so the rectangle grows around its pivot.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Sync();
    RectTransform* p = ParentRect();
    const int i = static_cast<int>(axis);
    const float parentSpan = p ? (i == 0 ? p->size_.x : p->size_.y) : 0.0f;
    const float anchored = (i == 0 ? anchorMax_.x - anchorMin_.x : anchorMax_.y - anchorMin_.y) * parentSpan;
    (i == 0 ? sizeDelta_.x : sizeDelta_.y) = size - anchored;
    Recalculate();
}

Rect RectTransform::rect() {
    Sync();
    return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
    Rect r = rect();
    Transform* t = transform();
    return {t->TransformPoint({r.x, r.y, 0}), t->TransformPoint({r.x, r.yMax(), 0}),
            t->TransformPoint({r.xMax(), r.yMax(), 0}), t->TransformPoint({r.xMax(), r.y, 0})};
}

Rect RectTransform::screenRect() {
    auto c = GetWorldCorners();
    Vector2 lo{c[0].x, c[0].y}, hi = lo;
    for (const Vector3& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect::MinMax(lo, hi);
}

Rect RectTransform::canvasRect() {
    Rect s = screenRect();
    Canvas* c = rootCanvas();
    if (!c) return s;
    const Rect root = c->rectTransform()->screenRect();
    const float f = c->scaleFactor();
    // A box at 300 pixels, with the canvas corner at 100 and a factor of 2, lies at 100 canvas
    // units.
    return {(s.x - root.x) / f, (s.y - root.y) / f, s.width / f, s.height / f};
}

Vector2 RectTransform::ScreenToLocalPoint(Vector2 screen) {
    Sync();
    Vector3 p = transform()->InverseTransformPoint({screen.x, screen.y, 0});
    return {p.x, p.y};
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) {
    Rect r = rect();
    if (r.width <= 0 || r.height <= 0) return false;
    Vector3 s = transform()->lossyScale();
    // A scale of zero flattens the rectangle, and no screen point can then be turned back into
    // local space.
    if (s.x == 0 || s.y == 0 || !std::isfinite(s.x) || !std::isfinite(s.y)) return false;
    return r.Contains(ScreenToLocalPoint(screen));
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    // Walks to the top without stopping at the first hit, so the outermost canvas wins over nested
    // ones.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

void RectTransform::DriveSize(Vector2 size) {
    // the canvas drives its size at every layout: the same size again changes nothing (a
    // move of the canvas itself is its layout's to notice)
    if (driven_ && laidOut_ && drivenSize_ == size && pivot_ == Vector2{0.5f, 0.5f} && appliedPivot_ == pivot_) return;
    // From here Recalculate takes the size from drivenSize_ and leaves the local position alone.
    driven_ = true;
    drivenSize_ = size;
    pivot_ = {0.5f, 0.5f};
    Recalculate();
}

RectTransform* CreateRect(std::string name, Transform* parent) {
    GameObject* g = GameObject::Create(std::move(name), parent);
    return g->AddComponent<RectTransform>();
}

} // namespace engine::ui

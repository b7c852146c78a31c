/*
 * Holds a tree of local poses and works out world poses from them on demand. A pose change is
 * written to the local values and ends in LocalPoseChanged, which drops the cached world results
 * of the whole subtree. The next read rebuilds them through the parent chain and sets a bit in
 * valid_ for each kind of result. World setters convert into the parent's space first, so the
 * local pose stays the only source. Hierarchy changes also keep the runtime's scene membership and
 * active state in step.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

// A transform whose world pose and version nobody has read since it was last marked has
// its whole subtree still marked (reading a descendant's world pose composes its ancestors'
// first, and reading its version observes them), so the walk stops there: an animated
// skeleton setting every bone costs one visit per bone, not one per bone and ancestor.
void Transform::MarkDirty() {
    if (valid_ == 0 && !observed_) return;
    valid_ = 0;
    observed_ = false;
    hasChanged_ = true;
    ++version_;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::LocalPoseChanged() {
    // Only this transform's local matrix is stale. The children's local matrices don't depend on
    // it, so MarkDirty drops just their world results.
    localValid_ = false;
    MarkDirty();
}

void Transform::Observe() const {
    // Can stop at the first observed transform, because its ancestors are observed already:
    // marking clears the flag downwards, never on a child's ancestors.
    for (const Transform* t = this; t && !t->observed_; t = t->parent_) t->observed_ = true;
}

bool Transform::hasChanged() const {
    Observe();
    return hasChanged_;
}

void Transform::ClearChanged() {
    // Observing makes the next change pass the early return in MarkDirty; otherwise hasChanged_
    // could stay false after a move.
    Observe();
    hasChanged_ = false;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    LocalPoseChanged();
}
void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    LocalPoseChanged();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    LocalPoseChanged();
}
void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
    localPosition_ = p;
    localRotation_ = q.normalized();
    LocalPoseChanged();
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (!(valid_ & kWorldMatrix)) {
        if (!localValid_) {
            // Applied right to left: scale, rotation, translation. With scale 2, no rotation and
            // position (5,0,0), the point (1,0,0) lands on (7,0,0).
            local_ = glm::translate(glm::mat4(1.0f), localPosition_.glm()) * glm::mat4_cast(localRotation_.glm()) *
                     glm::scale(glm::mat4(1.0f), localScale_.glm());
            localValid_ = true;
        }
        // The recursion validates every ancestor before this transform, which the early stop in
        // MarkDirty relies on.
        world_ = parent_ ? parent_->localToWorldMatrix() * local_ : local_;
        valid_ |= kWorldMatrix;
    }
    return world_;
}

const glm::mat4& Transform::worldToLocalMatrix() const {
    if (!(valid_ & kWorldInverse)) {
        worldInverse_ = glm::inverse(localToWorldMatrix());
        valid_ |= kWorldInverse;
    }
    return worldInverse_;
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    const glm::mat4& m = localToWorldMatrix();
    // glm indexes columns first, and the fourth column holds the translation.
    return {m[3][0], m[3][1], m[3][2]};
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    LocalPoseChanged();
}

Quaternion Transform::rotation() const {
    if (!parent_) {
        // a root keeps no copy, but its next change must still reach the children's copies
        valid_ |= kWorldRotation;
        return localRotation_;
    }
    if (!(valid_ & kWorldRotation)) {
        worldRotation_ = parent_->rotation() * localRotation_;
        valid_ |= kWorldRotation;
    }
    return worldRotation_;
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    LocalPoseChanged();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    // Both parts are converted before the single LocalPoseChanged, so the subtree is walked once
    // rather than twice.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    LocalPoseChanged();
}

Vector3 Transform::lossyScale() const {
    if (!parent_) {
        valid_ |= kWorldScale;
        return localScale_;
    }
    if (!(valid_ & kWorldScale)) {
        // Multiplies per axis and ignores rotation: parent (2,1,1) and local (3,1,1) give (6,1,1).
        worldScale_ = Vector3::Scale(parent_->lossyScale(), localScale_);
        valid_ |= kWorldScale;
    }
    return worldScale_;
}

void Transform::Translate(Vector3 v, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(v) : v));
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
    Quaternion q = Quaternion::Euler(eulerDeg);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float deg, Space space) {
    // Here a Self axis is first taken to world space, so both cases can multiply on the left.
    Quaternion q = Quaternion::AngleAxis(deg, space == Space::Self ? TransformDirection(axis) : axis);
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    Vector3 d = worldPoint - position();
    // A point nearer than 1e-6 units gives no usable direction, so the rotation is kept.
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::LookAt(const Transform* target, Vector3 worldUp) {
    if (target) LookAt(target->position(), worldUp);
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // w = 1 lets the translation count; the vector versions below use w = 0, so only rotation and
    // scale act.
    glm::vec4 r = localToWorldMatrix() * glm::vec4(p.glm(), 1.0f);
    return {r.x, r.y, r.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    glm::vec4 r = worldToLocalMatrix() * glm::vec4(p.glm(), 1.0f);
    return {r.x, r.y, r.z};
}

Vector3 Transform::TransformVector(Vector3 v) const {
    glm::vec4 r = localToWorldMatrix() * glm::vec4(v.glm(), 0.0f);
    return {r.x, r.y, r.z};
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
    glm::vec4 r = worldToLocalMatrix() * glm::vec4(v.glm(), 0.0f);
    return {r.x, r.y, r.z};
}

// ---- hierarchy --------------------------------------------------------------

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // A cycle would keep the walks up parent_ and down children_ from ever ending.
    if (newParent && (newParent == this || newParent->IsChildOf(this))) {
        Log::Error("Cannot parent {} under its own descendant {}", GetName(), newParent->GetName());
        return;
    }
    // Read before relinking, since these go through the old parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    }
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
        localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * wr : wr).normalized();
        if (parent_) {
            Vector3 ps = parent_->lossyScale();
            // Undoes the parent's scale per axis: world 6 under parent 2 gives local 3. Where the
            // parent's scale is 0, the world value is taken as it is, to avoid dividing by zero.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z};
        } else {
            localScale_ = ws;
        }
    }
    // Needed even when the local values were left alone, because the new parent alone changes the
    // world pose.
    LocalPoseChanged();

    GameObject* g = gameObject();
    // The object follows its new parent's scene, but not when either of them is a template.
    if (newParent && !g->isTemplate() && !newParent->gameObject()->isTemplate())
        Runtime::Get().MoveToScene(g, newParent->gameObject()->scene());
    bool before = g->activeInHierarchy();
    // A detached object counts as having an active parent, so its own state decides. The runtime
    // is told only if the result flipped.
    g->UpdateActiveInHierarchy(newParent ? newParent->gameObject()->activeInHierarchy() : true);
    if (before != g->activeInHierarchy()) Runtime::Get().OnActiveChanged(g);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform child out of bounds: {} has {} children, asked for {}", GetName(), childCount(), index);
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

// Walks one path part at a time, taking the first direct child with that name. "Arm/Hand" looks
// for "Arm" here, then for "Hand" under it. An empty path or a missing part gives null; a trailing
// slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->GetName() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        // A root has no sibling list, so its index is its place among the scene's root objects, or
        // 0 without a scene.
        auto roots = gameObject()->scene() ? gameObject()->scene()->GetRootGameObjects() : std::vector<GameObject*>{};
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == gameObject()) return static_cast<int>(i);
        return 0;
    }
    auto& ch = parent_->children_;
    return static_cast<int>(std::find(ch.begin(), ch.end(), this) - ch.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& ch = parent_->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    // Clamped after the removal, so the size itself is a valid index and means the end: with three
    // children, index 5 becomes 2.
    index = std::clamp(index, 0, static_cast<int>(ch.size()));
    ch.insert(ch.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// A transform counts as a child of itself; SetParent's cycle check also goes through here.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::DetachChildren() {
    // SetParent removes each child from children_, so the loop needs a copy. The children become
    // roots and keep their world pose.
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr, true);
}

} // namespace engine

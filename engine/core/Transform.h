#pragma once
// Transform: position, rotation and scale of a GameObject, and its place in the hierarchy.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <glm/mat4x4.hpp>

#include <string_view>
#include <vector>

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
public:
    // local pose
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q);

    // world pose
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
    /// world scale, ignoring any skew
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    /// turns the object so that its forward points along `dir`
    void SetForward(Vector3 dir) { SetRotation(Quaternion::LookRotation(dir, Vector3::up())); }

    void Translate(Vector3 v, Space space = Space::Self);
    void Rotate(Vector3 eulerDeg, Space space = Space::Self);
    void Rotate(Vector3 axis, float deg, Space space = Space::Self);
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform* target, Vector3 worldUp = Vector3::up());

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const;
    Vector3 InverseTransformVector(Vector3 v) const;
    const glm::mat4& localToWorldMatrix() const;
    const glm::mat4& worldToLocalMatrix() const;

    // hierarchy
    Transform* parent() const { return parent_; }
    /// worldPositionStays: keep the world pose (true) or the local one (false)
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    /// child by name or by path of names ("ModuleList/Weapon"); null when absent
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;
    void DetachChildren();
    const std::vector<Transform*>& children() const { return children_; }

    /// set by every pose change of this transform or an ancestor; whoever reads it clears it
    bool hasChanged() const;
    void ClearChanged();
    /// grows with every pose change of this transform or an ancestor
    uint64_t version() const {
        if (!observed_) Observe();
        return version_;
    }

private:
    friend class GameObject;
    friend class Runtime;
    friend class Animator;
    /// SetLocalRotation for a rotation that is already the result of normalized()
    void SetNormalizedLocalRotation(Quaternion q) {
        localRotation_ = q;
        LocalPoseChanged();
    }
    void MarkDirty();
    /// this transform's own local pose changed
    void LocalPoseChanged();
    /// notes that this transform's pose or version was read, and so its ancestors' too
    void Observe() const;

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // world pose caches, each composed when first read after a pose change
    enum : uint8_t { kWorldMatrix = 1, kWorldInverse = 2, kWorldRotation = 4, kWorldScale = 8 };
    mutable glm::mat4 local_{1.0f};
    mutable bool localValid_ = false;
    mutable glm::mat4 world_{1.0f};
    mutable glm::mat4 worldInverse_{1.0f};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1, 1, 1};
    /// which caches hold; a cache that holds here holds at every ancestor too
    mutable uint8_t valid_ = 0;
    uint64_t version_ = 0;
    /// read since it was last marked dirty; a transform not observed has its subtree marked
    mutable bool observed_ = false;
    bool hasChanged_ = true;
};

} // namespace engine

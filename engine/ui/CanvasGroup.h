#pragma once
// CanvasGroup: fades and switches a whole subtree. Nested groups multiply their
// alpha and AND their flags, unless a group ignores the groups above it.

#include "engine/core/Engine.h"
#include "engine/ui/ComponentKind.h"

namespace engine::ui {

class CanvasGroup final : public Behaviour {
public:
    CanvasGroup() { NoteUiStructureChange(); }
    ~CanvasGroup() override { NoteUiStructureChange(); }

    /// 0..1 (default 1)
    float alpha() const { return alpha_; }
    /// held within 0..1; a value that is not a number counts as 0
    void SetAlpha(float a);
    /// false: the widgets below take no input (they still catch the pointer)
    bool interactable = true;
    /// false: the pointer passes through the graphics below to whatever lies under them
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

private:
    float alpha_ = 1;
};

/// RectMask: clips the graphics below to this object's rectangle, for drawing and
/// for the pointer.
class RectMask final : public Behaviour {
public:
    RectMask() { NoteUiStructureChange(); }
    ~RectMask() override { NoteUiStructureChange(); }
};

struct GroupState;
/// The combined state of the groups on `g` and above it.
GroupState GroupStateOf(const GameObject* g);

} // namespace engine::ui

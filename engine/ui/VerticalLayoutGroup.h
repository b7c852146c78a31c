#pragma once
// Lists laid out by their parent.

#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

/// VerticalLayoutGroup: stacks the active children from the top, in sibling order.
class VerticalLayoutGroup : public Behaviour, public ILayoutController {
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    /// canvas units between children
    float spacing = 0;
    /// children take the group's width less the padding; otherwise they keep theirs
    bool childControlWidth = true;
    /// the group's own height grows or shrinks to hold every child (a scroll list's content)
    bool fitHeightToContent = false;

    void SetLayout() override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine::ui

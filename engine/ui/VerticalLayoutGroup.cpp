/*
 * Stacks the active children downwards from the top padding, with y as the running distance from
 * the group's top edge. Enabling and disabling keep the RectTransform's count of layout
 * controllers balanced.
 */
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine::ui {

void VerticalLayoutGroup::OnEnable() {
    auto* self = GetComponent<RectTransform>();
    if (!self) self = gameObject()->AddComponent<RectTransform>();
    self->CountLayoutController(+1);
}

void VerticalLayoutGroup::OnDisable() {
    if (auto* self = GetComponent<RectTransform>()) self->CountLayoutController(-1);
}

void VerticalLayoutGroup::SetLayout() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    float y = paddingTop;
    int placed = 0;
    for (Transform* c : transform()->children()) {
        GameObject* g = c->gameObject();
        auto* rt = g->GetComponent<RectTransform>();
        if (!rt || !g->activeSelf() || g->IsDestroyPending()) continue;
        // Spacing is added only between placed children, so skipped ones leave no gap.
        if (placed++ > 0) y += spacing;
        const Vector2 pivot = rt->pivot();
        const float h = rt->rect().height;
        if (childControlWidth) {
            rt->SetAnchors({0, 1}, {1, 1});
            // The anchors span the parent, so the size is relative to its width. Paddings 10 and
            // 30 with pivot x 0.5 give a width 40 smaller and an x of 10 - 20 = -10.
            rt->SetSizeDelta({-(paddingLeft + paddingRight), h});
            rt->SetAnchoredPosition({paddingLeft - pivot.x * (paddingLeft + paddingRight), -y - (1 - pivot.y) * h});
        } else {
            const float w = rt->rect().width;
            rt->SetAnchors({0, 1}, {0, 1});
            rt->SetSizeDelta({w, h});
            rt->SetAnchoredPosition({paddingLeft + pivot.x * w, -y - (1 - pivot.y) * h});
        }
        y += h;
    }
    if (fitHeightToContent) self->SetSizeWithCurrentAnchors(Axis::Vertical, y + paddingBottom);
}

} // namespace engine::ui

/*
 * Keeps a group's alpha within range and folds the enabled groups on an object and its ancestors
 * into one GroupState, climbing from the object towards the root.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentKind.h"

#include <cmath>

namespace engine::ui {

void CanvasGroup::SetAlpha(float a) { alpha_ = std::isnan(a) ? 0.0f : Mathf::Clamp01(a); }

GroupState GroupStateOf(const GameObject* g) {
    GroupState s;
    for (Transform* t = g->transform(); t; t = t->parent()) {
        bool stop = false;
        for (auto& c : t->gameObject()->components()) {
            auto* cg = c->As<CanvasGroup>();
            if (!cg || c->IsDestroyPending()) continue;
            if (!cg->enabled()) continue;
            s.alpha *= cg->alpha();
            s.interactable = s.interactable && cg->interactable;
            s.blocksRaycasts = s.blocksRaycasts && cg->blocksRaycasts;
            // Only noted here, so the ignoring group still counts itself: 0.5 under a parent of
            // 0.5 gives 0.5.
            stop = stop || cg->ignoreParentGroups;
        }
        if (stop) break;
    }
    return s;
}

} // namespace engine::ui

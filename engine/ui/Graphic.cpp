/*
 * Finds the object's rectangle on first request and keeps the pointer for later calls.
 */
#include "engine/ui/Graphic.h"

namespace engine::ui {

RectTransform* Graphic::rectTransform() {
    if (!rt_) rt_ = GetComponent<RectTransform>();
    if (!rt_) rt_ = gameObject()->AddComponent<RectTransform>();
    return rt_;
}

} // namespace engine::ui

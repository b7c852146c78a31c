#pragma once
// The two rectangles every UI builder starts from (1280 x 720 canvas units).

#include "engine/core/Engine.h"
#include "engine/ui/UI.h"

#include <string>

namespace content::scenes {

/// a rectangle anchored (and pivoted) at `anchor` of its parent, `pos` from there
engine::ui::RectTransform* Box(const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                               engine::Vector2 pos, engine::Vector2 size);
/// a rectangle filling its parent
engine::ui::RectTransform* Stretch(const std::string& name, engine::Transform* parent);

} // namespace content::scenes

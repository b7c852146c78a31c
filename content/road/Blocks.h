#pragma once
// The one building block of the road pieces and their scenery: a primitive with a
// material, placed in its parent's space.

#include "engine/core/Engine.h"
#include "engine/render/Render.h"

#include <memory>

namespace content::road {

inline engine::GameObject* Block(engine::Transform* parent, const char* name, engine::PrimitiveType type,
                                 const std::shared_ptr<engine::Material>& m, engine::Vector3 pos,
                                 engine::Vector3 scale, engine::Vector3 euler = {}) {
    engine::GameObject* g = engine::CreatePrimitive(type, m, parent);
    g->name = name;
    g->transform()->SetLocalPosition(pos);
    g->transform()->SetLocalScale(scale);
    g->transform()->SetLocalEulerAngles(euler);
    return g;
}

} // namespace content::road

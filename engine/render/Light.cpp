/*
 * An enabled light registers itself with the RenderWorld; disabling it takes it out again.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderWorld.h"

namespace engine {

void Light::OnEnable() { RenderWorld::Get().Add(this); }
void Light::OnDisable() { RenderWorld::Get().Remove(this); }

} // namespace engine

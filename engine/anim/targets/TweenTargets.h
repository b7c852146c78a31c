#pragma once
// Tweens of the colours and opacities of widgets, materials and lights: thin
// wrappers over Tween's getter/setter forms, kept apart from engine_anim so that
// the tween core depends on nothing but the runtime.
//
//   TweenTargets::Fade(panelGroup, 1, 1);                        // a canvas group's alpha
//   TweenTargets::Color(highLight, Color::clear(), 1)->From(Color::yellow());
//   TweenTargets::MaterialColor(renderer, renderer->material(), "_EmissionColor", red, 0.2f);
//
// The owner of a material tween is the object that holds the material (its
// renderer): when that dies, the tween ends silently. A material that lacks the
// named property reports it once and gets a tween that does nothing.

#include "engine/anim/Tween.h"

#include <memory>
#include <string>

namespace engine {
class Material;
class Light;
namespace ui {
class Graphic;
class CanvasGroup;
} // namespace ui

namespace TweenTargets {

/// colour of an image or a text
std::shared_ptr<Tweener<engine::Color>> Color(ui::Graphic* graphic, engine::Color to, float duration);
/// the alpha of an image's or text's colour
std::shared_ptr<Tweener<float>> Fade(ui::Graphic* graphic, float to, float duration);
/// a canvas group's alpha (0..1)
std::shared_ptr<Tweener<float>> Fade(ui::CanvasGroup* group, float to, float duration);
/// a colour property of a material ("_Color", "_EmissionColor")
std::shared_ptr<Tweener<engine::Color>> MaterialColor(const Object* owner, Material* material,
                                                     const std::string& property, engine::Color to,
                                                     float duration);
/// the alpha of a material's colour property
std::shared_ptr<Tweener<float>> MaterialFade(const Object* owner, Material* material, const std::string& property,
                                             float to, float duration);
std::shared_ptr<Tweener<engine::Color>> LightColor(Light* light, engine::Color to, float duration);
std::shared_ptr<Tweener<float>> LightIntensity(Light* light, float to, float duration);

} // namespace TweenTargets
} // namespace engine

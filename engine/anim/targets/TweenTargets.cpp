/*
 * Builds tweens for widget, material and light properties by pairing a getter and a setter lambda
 * and handing them to Tween's generic forms, which register the tween. Null objects and unknown
 * material properties get an inactive, unregistered tween, so callers can chain set-up calls
 * without a null check.
 */
#include "engine/anim/targets/TweenTargets.h"

#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine::TweenTargets {

// The type is spelled engine::Color because this function's own name hides it inside the
// namespace.
std::shared_ptr<Tweener<engine::Color>> Color(ui::Graphic* g, engine::Color to, float duration) {
    if (!g) return Tween::Nothing<engine::Color>();
    return Tween::ToColor(
        g, [g] { return g->color; }, [g](engine::Color c) { g->color = c; }, to, duration);
}

std::shared_ptr<Tweener<float>> Fade(ui::Graphic* g, float to, float duration) {
    if (!g) return Tween::Nothing<float>();
    return Tween::ToAlpha(
        g, [g] { return g->color; }, [g](engine::Color c) { g->color = c; }, to, duration);
}

std::shared_ptr<Tweener<float>> Fade(ui::CanvasGroup* group, float to, float duration) {
    if (!group) return Tween::Nothing<float>();
    return Tween::To<float>(
        group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, to, duration);
}

// The target is `owner`, so Tween::Kill needs the owner, not the material, unless SetTarget
// changes it.
std::shared_ptr<Tweener<engine::Color>> MaterialColor(const Object* owner, Material* m, const std::string& property,
                                                     engine::Color to, float duration) {
    if (!m || !m->HasProperty(property)) {
        // Reports are once per text: material "Lamp" gives "Lamp._Color", while every null
        // material shares the bare property name.
        Tween::ReportMissing(m ? m->name + "." + property : property);
        return Tween::Nothing<engine::Color>();
    }
    // `property` is captured by copy because the caller's string may be gone when the tween runs;
    // `m` stays a raw pointer and must outlive the tween.
    return Tween::ToColor(
        owner, [m, property] { return m->GetColor(property); },
        [m, property](engine::Color c) { m->SetColor(property, c); }, to, duration);
}

std::shared_ptr<Tweener<float>> MaterialFade(const Object* owner, Material* m, const std::string& property, float to,
                                             float duration) {
    if (!m || !m->HasProperty(property)) {
        Tween::ReportMissing(m ? m->name + "." + property : property);
        return Tween::Nothing<float>();
    }
    return Tween::ToAlpha(
        owner, [m, property] { return m->GetColor(property); },
        [m, property](engine::Color c) { m->SetColor(property, c); }, to, duration);
}

std::shared_ptr<Tweener<engine::Color>> LightColor(Light* light, engine::Color to, float duration) {
    if (!light) return Tween::Nothing<engine::Color>();
    return Tween::ToColor(
        light, [light] { return light->color; }, [light](engine::Color c) { light->color = c; }, to, duration);
}

std::shared_ptr<Tweener<float>> LightIntensity(Light* light, float to, float duration) {
    if (!light) return Tween::Nothing<float>();
    // Nothing clamps here, so an overshooting ease can write intensities beyond `to`.
    return Tween::To<float>(
        light, [light] { return light->intensity; }, [light](float v) { light->intensity = v; }, to, duration);
}

} // namespace engine::TweenTargets

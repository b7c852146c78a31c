/*
 * Shows a value as text whose position and opacity are computed afresh from its age each frame, so
 * no rounding error builds up. Both ways of spawning build the object through Make, set their kind
 * of anchor and call Place at once, so the number is positioned before its first Update. Update
 * then advances the age, places the number again and destroys it when its time is over.
 */
#include "engine/ui/FloatingNumber.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/NumberFormat.h"

#include <cassert>
#include <optional>

namespace engine::ui {
namespace {

/// the shared overlay for numbers at world positions, made on first use per scene
struct FloatingLayer final : RuntimeSystem {
    Ref<RectTransform> layer;
};

RectTransform* SharedLayer() {
    auto& s = Runtime::Get().System<FloatingLayer>();
    // The reference is empty at first and again after the canvas object is destroyed; either way a
    // new layer is built.
    if (!s.layer) {
        GameObject* g = GameObject::Create("FloatingNumbers");
        g->AddComponent<RectTransform>();
        Canvas* c = g->AddComponent<Canvas>();
        c->sortingOrder = 100;
        s.layer = c->rectTransform();
    }
    return s.layer.get();
}

} // namespace

FloatingNumber* FloatingNumber::Make(const FloatingNumberTemplate& look, double value, RectTransform* parent) {
    RectTransform* rt = CreateRect("FloatingNumber", parent);
    rt->SetSizeDelta(look.size);
    FloatingNumber* n = rt->gameObject()->AddComponent<FloatingNumber>();
    n->look = look;
    n->value = value;
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->text = look.prefix + FormatNumber(value, look.format) + look.suffix;
    t->fontSize = look.fontSize;
    t->bold = look.bold;
    t->color = look.color;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    n->text_ = t;
    return n;
}

FloatingNumber* FloatingNumber::Spawn(const FloatingNumberTemplate& look, double value, Vector3 worldPosition,
                                      RectTransform* layer) {
    FloatingNumber* n = Make(look, value, layer ? layer : SharedLayer());
    // Must be set before Place, which otherwise treats the number as anchored inside its parent.
    n->hasWorldAnchor = true;
    n->worldPosition = worldPosition;
    n->Place();
    return n;
}

FloatingNumber* FloatingNumber::Spawn(const FloatingNumberTemplate& look, double value, RectTransform* parent,
                                      Vector2 anchoredPosition) {
    assert(parent && "a floating number needs a rectangle to sit in");
    FloatingNumber* n = Make(look, value, parent);
    n->startPosition = anchoredPosition;
    n->Place();
    return n;
}

void FloatingNumber::Place() {
    const float life = look.lifetime > 0 ? look.lifetime : 0.0f;
    // A lifetime of zero or less counts as already finished: this avoids dividing by zero and puts
    // the number at its full climb.
    const float t = life > 0 ? Mathf::Clamp01(age / life) : 1.0f;
    // eases out: quick at first, settling at the top
    const float climb = look.rise * (1 - (1 - t) * (1 - t));
    RectTransform* rt = GetComponent<RectTransform>();
    if (hasWorldAnchor) {
        EventSystem& es = EventSystem::Get();
        std::optional<Vector2> screen = es.worldToScreen ? es.worldToScreen(worldPosition) : std::nullopt;
        // Only the text is disabled when the point has no screen position, so the age runs on and
        // the number can reappear.
        text_->SetEnabled(screen.has_value());
        if (screen) {
            Canvas* c = rt->rootCanvas();
            const float f = c ? c->scaleFactor() : 1.0f;
            // The climb is in canvas units but the position in screen pixels: 45 units at a scale
            // factor of 2 lift it by 90.
            transform()->SetPosition({screen->x, screen->y + climb * f, 0});
        }
    } else {
        rt->SetAnchoredPosition(startPosition + Vector2{0, climb});
    }
    float alpha = 1;
    // With a lifetime of 1 and a fade of 0.5, opacity is full until age 0.5 and half at 0.75.
    if (!look.permanent && look.fade > 0) alpha = Mathf::Clamp01((life - age) / look.fade);
    text_->color.a = look.color.a * alpha;
}

void FloatingNumber::Update() {
    age += look.unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
    Place();
    // A permanent number keeps ageing, but the clamped progress holds it at the top.
    if (!look.permanent && age >= look.lifetime && !gameObject()->IsDestroyPending()) Destroy(gameObject());
}

} // namespace engine::ui

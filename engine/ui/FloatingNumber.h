#pragma once
// Floating numbers: a value shown as a text that rises and fades by itself, then
// goes away. Spawned from a template at a world position (it keeps following that
// point on screen, through EventSystem::worldToScreen) or inside a rectangle at an
// anchored position (anchors at the rectangle's centre, so (0, 0) is its middle).

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

namespace engine::ui {

struct FloatingNumberTemplate {
    Color color = Color::white();
    /// canvas units
    int fontSize = 32;
    bool bold = true;
    /// canvas units the number climbs over its lifetime
    float rise = 60;
    /// seconds of fading out at the end of the lifetime
    float fade = 0.5f;
    /// seconds from spawn to its end
    float lifetime = 1;
    /// neither fades nor goes away at the end (clean-ups that clear the passing numbers
    /// leave it too); it ends with its parent or a Destroy
    bool permanent = false;
    /// number format of the value (see NumberFormat.h) and text around it
    std::string format = "n0";
    std::string prefix;
    std::string suffix;
    /// canvas units of the text's box
    Vector2 size{300, 60};
    /// counts real seconds, so that it moves on while the game is paused
    bool unscaledTime = false;
};

class FloatingNumber : public Behaviour {
public:
    /// at a world position, on a shared overlay canvas unless `layer` is given
    static FloatingNumber* Spawn(const FloatingNumberTemplate& look, double value, Vector3 worldPosition,
                                 RectTransform* layer = nullptr);
    /// inside `parent` at `anchoredPosition` (canvas units from the parent's centre)
    static FloatingNumber* Spawn(const FloatingNumberTemplate& look, double value, RectTransform* parent,
                                 Vector2 anchoredPosition);

    FloatingNumberTemplate look;
    double value = 0;
    /// seconds since spawned
    float age = 0;
    bool hasWorldAnchor = false;
    Vector3 worldPosition{};
    /// the anchored position it started from
    Vector2 startPosition{};

    bool permanent() const { return look.permanent; }
    Text* text() const { return text_; }

    void Update() override;

private:
    static FloatingNumber* Make(const FloatingNumberTemplate& look, double value, RectTransform* parent);
    void Place();
    Text* text_ = nullptr;
};

} // namespace engine::ui

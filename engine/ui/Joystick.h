#pragma once
// Joystick: an on-screen stick. A finger pressed on its area pulls the knob; the
// reading is the pull over the area's half size, at most 1 long. While no finger
// is on it, the keyboard (WASD, arrows) and the gamepad's left stick feed it.

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

enum class JoystickAxes { Both, Horizontal, Vertical };

class Joystick : public Behaviour,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler,
                 public IInitializePotentialDragHandler {
public:
    /// the area the finger moves in; this object's rectangle when null
    Ref<RectTransform> background;
    /// the knob that follows the finger, optional
    Ref<RectTransform> handle;
    /// how far the knob travels, in half sizes of the area
    float handleRange = 1;
    /// readings shorter than this count as 0 (0..1)
    float deadZone = 0;
    JoystickAxes axes = JoystickAxes::Both;
    bool keyboardInput = true;
    bool gamepadInput = true;
    /// gamepad readings shorter than this count as 0
    float gamepadDeadZone = 0.15f;

    /// -1..1
    float Horizontal() const { return Direction().x; }
    /// -1..1
    float Vertical() const { return Direction().y; }
    /// magnitude at most 1
    Vector2 Direction() const;
    /// a finger is on the stick
    bool isHeld() const { return held_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDisable() override;

private:
    RectTransform* area();
    Vector2 Shape(Vector2 v, float zone) const;
    void Follow(Vector2 screen);
    void Release();

    bool held_ = false;
    Vector2 touch_{};
};

} // namespace engine::ui

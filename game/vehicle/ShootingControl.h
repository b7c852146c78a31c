#pragma once
// ShootingControl: the run's aiming. It sits on a full-screen touch area under the other
// HUD controls and owns the aiming sign: a ray from the camera through the sign gives
// the aim point, the gun turns toward it and fires while the finger is down and
// something shootable lies in a box around the ray. With auto lock-on a shootable
// part carrying a lock-on point stays locked and is fired at while the finger is down.
//
// Input: a touch drags the sign by its relative movement (times the sensitivity). On a
// desktop the sign follows the mouse pointer and the left button is the finger; a game
// controller's right stick moves the sign and its right trigger is the finger.
//
// The three settings are sliders (sensitivity, accuracy, auto lock-on) whose values
// live in stored preferences under the keys below.

#include "game/vehicle/DynamicCrosshair.h"
#include "game/vehicle/Gun.h"
#include "game/vehicle/HitReceiver.h"

#include "engine/core/Engine.h"
#include "engine/render/Ray.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace game {

class ShootingControl : public engine::Behaviour,
                        public engine::ui::IPointerDownHandler,
                        public engine::ui::IPointerUpHandler,
                        public engine::ui::IDragHandler,
                        public engine::ui::IInitializePotentialDragHandler {
public:
    /// stored-preference keys of the three settings
    static constexpr const char* kSensitivityKey = "AimingSensitivity";
    static constexpr const char* kAccuracyKey = "AimingAccuracy";
    static constexpr const char* kAutoLockonKey = "AutoLockon";
    /// the settings' values while nothing is stored
    static constexpr float kDefaultSensitivity = 1;
    static constexpr float kDefaultAccuracy = 0.5f;
    static constexpr float kDefaultAutoLockon = 1;
    /// canvas units of the sign at accuracy 0
    static constexpr float kSignSize = 80;
    /// screen heights per second that a full right-stick deflection moves the sign at sensitivity 1
    static constexpr float kStickSpeed = 0.9f;
    /// right-stick deflection below which the stick rests
    static constexpr float kStickDeadZone = 0.15f;

    /// the live instance, set when it first runs
    static inline ShootingControl* Instance = nullptr;
    /// the last point the aim ray hit (world); kept while the ray misses
    static inline engine::Vector3 point{};

    engine::Ref<engine::ui::Image> aimingSign;
    engine::Ref<DynamicCrosshair> crosshair;
    /// what the aim ray can hit
    int aimingLayer = ~0;
    /// what counts as a target under the sign
    int shootingLayer = ~0;
    engine::Ref<engine::ui::Slider> aimingSensitivity;
    /// 0..1; higher shrinks the sign and the target box
    engine::Ref<engine::ui::Slider> aimingAccuracy;
    /// on while its value is above 0
    engine::Ref<engine::ui::Slider> autoLockon;
    /// the sign's rectangle, found when it first runs
    engine::Ref<engine::ui::RectTransform> aimingSignRect;
    /// the vehicle's gun, found 0.5 s after the control first runs
    engine::Ref<Gun> gun;
    /// a finger (or the left button, or the right trigger) is down
    bool isDrag = false;
    engine::Ref<HitReceiver> lockedReceiver;
    engine::Color aimingSignAutoLockingColor{1, 0.3f, 0.2f, 1};
    /// the sign's own colour, read when it first runs
    engine::Color aimingSignDefaultColor = engine::Color::white();

    float Sensitivity() const;
    float Accuracy() const;
    bool AutoLockonOn() const;

    /// finds the gun of the vehicle's shown weapon module; hides the aiming without one
    void SetGun();
    /// the sign's size from the accuracy
    void UpdateAimingSignSize();
    /// the sign's screen position (pixels, origin bottom left)
    engine::Vector2 SignPosition() const;
    /// moves the sign, held on the screen
    void MoveSign(engine::Vector2 screen);

    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;
    void OnDrag(engine::ui::PointerEventData& e) override;
    void OnInitializePotentialDrag(engine::ui::PointerEventData& e) override;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    DEADLINE_METHODS(ShootingControl, engine::Behaviour, DEADLINE_METHOD(ShootingControl, SetGun))

private:
    void DesktopInput();
    /// the first solid or shootable collider in the box swept along the ray
    bool TargetInBox(const engine::Ray& ray, float distance, engine::RaycastHit& hit) const;

    engine::Vector2 lastMouse_{};
    bool padTrigger_ = false;
};

} // namespace game

// Aiming: the sign and its input, the aim ray and the target box, auto lock-on, the
// crosshair's spread and flash, and finding the vehicle's gun.

#include "game/enemies/Character.h"
#include "game/vehicle/DynamicCrosshair.h"
#include "game/vehicle/ShootingControl.h"
#include "tests/game/vehicle/GunWorld.h"

#include "engine/render/Screen.h"
#include "engine/ui/UI.h"

namespace vehicle_test {
namespace {

using game::ShootingControl;

// Assembles a small aiming screen in code, with sign, crosshair and three setting sliders, and
// connects it to a ShootingControl and a gun. Tests move the sign through drags, touches, the
// mouse or a stick, tick a frame, and then read the aim point, the gun's direction and trigger,
// and the crosshair's place and colour. The control's Instance and aim point are static, as is the
// input state, so the destructor and the input tests reset what they leave behind. The last test
// uses a separate fixture to watch the search for the gun.
class Aiming : public GunWorld {
protected:
    ShootingControl* control = nullptr;
    game::DynamicCrosshair* crosshair = nullptr;
    ui::Image* sign = nullptr;
    ui::Slider *sensitivity = nullptr, *accuracy = nullptr, *lockon = nullptr;
    static constexpr int kTargets = 1 << game::Character::kAliveLayer;

    Aiming() {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<ui::RectTransform>();
        canvas->AddComponent<ui::Canvas>();
        ui::RectTransform* area = ui::CreateRect("AimingArea", canvas->transform());
        area->StretchToParent();
        // Fully transparent but still a raycast target, so the whole area can receive a finger
        // without being seen.
        area->gameObject()->AddComponent<ui::Image>()->color = Color(1, 1, 1, 0);
        sign = ui::CreateImage("Sign", area, {40, 40}, Color(1, 1, 1, 0.5f));
        // The sign lies over the area and would otherwise take the pointer events meant for it.
        sign->raycastTarget = false;
        ui::RectTransform* cross = ui::CreateRect("Crosshair", area);
        std::vector<Ref<ui::Image>> arms;
        // Each arm hangs on a pivot turned by a quarter circle, so raising its local y moves it
        // outwards in its own direction. The spread can then be the same number for all four.
        for (float turn : {0.0f, 90.0f, 180.0f, 270.0f}) {
            ui::RectTransform* pivot = ui::CreateRect("Pivot", cross);
            pivot->transform()->SetLocalEulerAngles({0, 0, turn});
            arms.push_back(ui::CreateImage("Arm", pivot, {4, 12}, Color(0.9f, 0.9f, 0.9f, 1)));
        }
        // The object stays inactive until the arms are assigned, so the crosshair wakes with its
        // lists filled and can take its resting colour from the first arm.
        cross->gameObject()->SetActive(false);
        crosshair = cross->gameObject()->AddComponent<game::DynamicCrosshair>();
        crosshair->space = 10;
        crosshair->symbols = crosshair->images = arms;
        cross->gameObject()->SetActive(true);
        auto slider = [&](float value) {
            ui::Slider* s = ui::CreateSlider("Setting", area, {100, 20});
            // The range comes before the value, because a slider clamps what it is given to its
            // current range.
            s->SetRange(0, 3);
            s->SetValue(value);
            return s;
        };
        sensitivity = slider(1);
        accuracy = slider(0.5f);
        lockon = slider(1);
        control = area->gameObject()->AddComponent<ShootingControl>();
        control->aimingSign = sign;
        control->crosshair = crosshair;
        // The aim ray may hit anything except the player's own vehicle, while shootingLayer limits
        // targets to living bodies.
        control->aimingLayer = ~(1 << Vehicle::kPlayerLayer);
        control->shootingLayer = kTargets;
        control->aimingSensitivity = sensitivity;
        control->aimingAccuracy = accuracy;
        control->autoLockon = lockon;
        control->aimingSignAutoLockingColor = Color::red();
        Tick();
        // the fixture hands the gun over itself instead of waiting for the vehicle's
        control->CancelInvoke();
        MakeGun({0, 0, 0});
        control->gun = gun;
        // scenery far behind, so the aim ray always finds something
        Wall("Backdrop", 30);
        Tick();
    }
    // Instance is static and would otherwise point to a destroyed control when the next fixture is
    // built.
    ~Aiming() override { ShootingControl::Instance = nullptr; }

    Vector2 Centre() const { return {Screen::width() / 2.0f, Screen::height() / 2.0f}; }
    Vector2 CrosshairAt() const {
        Vector3 p = crosshair->transform()->position();
        return {p.x, p.y};
    }
    /// a lockable target on the living-body layer: a box with a receiver and a lock-on point
    game::HitReceiver* Target(Vector3 at, float size = 0.8f) {
        GameObject* t = GameObject::Create("Target");
        t->layer = game::Character::kAliveLayer;
        t->transform()->SetPosition(at);
        t->AddComponent<BoxCollider>(Vector3(size, size, size));
        // A separate child marks the point to lock on to. Tests clear the receiver's reference to
        // it to simulate a death without destroying the target.
        GameObject* point = GameObject::Create("LockOn", t->transform());
        auto* r = t->AddComponent<game::HitReceiver>();
        r->lockonObject = point;
        return r;
    }
    // Sets only the pointer id and the movement, as dragging depends on how far the finger moved
    // and not on where it is.
    static ui::PointerEventData Finger(Vector2 delta) {
        ui::PointerEventData e;
        e.pointerId = 0;
        e.delta = delta;
        return e;
    }
};

TEST_F(Aiming, AFingerDragsTheSignBySixTimesItsMovementAndTheSignStopsAtTheEdge) {
    const Vector2 c = Centre();
    EXPECT_EQ(control->SignPosition(), c);
    // Sensitivity scales the factor of six: 10 * 6 * 0.5 gives 30 and -4 * 6 * 0.5 gives -12.
    sensitivity->SetValue(0.5f);
    auto e = Finger({10, -4});
    control->OnDrag(e);
    EXPECT_EQ(control->SignPosition(), c + Vector2(30, -12));
    e = Finger({5000, 5000});
    // Far beyond the screen in both directions, so the sign has to stop in the corner instead of
    // leaving the visible area.
    control->OnDrag(e);
    EXPECT_EQ(control->SignPosition(), Vector2(Screen::width(), Screen::height()));
    e = Finger({-9000, -9000});
    control->OnDrag(e);
    EXPECT_EQ(control->SignPosition(), Vector2(0, 0));
}

TEST_F(Aiming, AFingerOnTheAreaIsTheTriggerFingerAndItsMovementPushesTheSign) {
    const Vector2 c = Centre();
    // Opens a new input frame before setting the touch, so each call stands for the state of one
    // frame.
    auto finger = [](Vector2 at, Vector2 delta, TouchPhase phase) {
        Input::BeginFrame();
        Input::SetTouches({Touch{.fingerId = 2, .position = at, .deltaPosition = delta, .phase = phase}});
    };
    finger({300, 300}, {}, TouchPhase::Began);
    Tick();
    EXPECT_TRUE(control->isDrag);
    EXPECT_EQ(control->SignPosition(), c) << "a touch does not jump the sign to the finger";
    finger({304, 298}, {4, -2}, TouchPhase::Moved);
    Tick();
    // At sensitivity 1 the movement of (4, -2) becomes (24, -12), the same factor as in a drag
    // event.
    EXPECT_EQ(control->SignPosition(), c + Vector2(24, -12));
    finger({304, 298}, {}, TouchPhase::Ended);
    Tick();
    // A frame without touches follows the Ended phase, and only after it is the finger expected to
    // count as lifted.
    Input::BeginFrame();
    Input::SetTouches({});
    Tick();
    EXPECT_FALSE(control->isDrag);
    Input::Reset();
}

TEST_F(Aiming, TheMousePlacesTheSignAndTheControllersStickMovesItWithTheTriggerAsTheFinger) {
    Input::SetMousePosition({300, 200});
    Tick();
    EXPECT_EQ(control->SignPosition(), Vector2(300, 200));
    // Each axis is clamped on its own: x stops at the screen width while y stops at 0.
    Input::SetMousePosition({5000, -20});
    Tick();
    EXPECT_EQ(control->SignPosition(), Vector2(Screen::width(), 0)) << "held on the screen";

    Input::SetGamepadConnected(true);
    sensitivity->SetValue(2);
    // The mouse left the sign at the right edge, where a stick pushed to the right could not move
    // it any further.
    control->MoveSign(Centre());
    Input::SetGamepadAxis(GamepadAxis::RightX, 1);
    Tick(10);
    Input::SetGamepadAxis(GamepadAxis::RightX, 0);
    // The stick's speed counts in screen heights per second, so it feels alike at any resolution.
    // Ten frames at sensitivity 2 give 0.2 s * 2, or 0.4 times kStickSpeed screen heights.
    const float expected = ShootingControl::kStickSpeed * Screen::height() * 2 * 10 * frameTime;
    EXPECT_NEAR(control->SignPosition().x - Centre().x, expected, 1);
    EXPECT_FLOAT_EQ(control->SignPosition().y, Centre().y);

    EXPECT_FALSE(control->isDrag);
    // On a controller the right trigger stands in for the finger, so isDrag has to follow it both
    // ways.
    Input::SetGamepadAxis(GamepadAxis::TriggerRight, 1);
    Tick();
    EXPECT_TRUE(control->isDrag);
    Input::SetGamepadAxis(GamepadAxis::TriggerRight, 0);
    Tick();
    EXPECT_FALSE(control->isDrag);
    Input::Reset();
}

// The sign measures 80 * (1 - accuracy) and the box has half extents of 1 - accuracy. At 0.5 that
// gives 40 and 0.5, and the target's near edge at 0.4 is just inside. Lock-on is off, or a target
// found in the first case would keep the gun firing in the last.
TEST_F(Aiming, AccuracySizesTheSignAndTheBoxThatFindsTargetsAroundTheRay) {
    // a target 0.4..1.2 m beside the ray at 10 m: inside the boxes of accuracy 0 and 0.5
    // (half extents 1 and 0.5), missed by the plain ray of accuracy 1
    lockon->SetValue(0);
    Target({0.8f, 0, 10});
    struct Case {
        float accuracy, signSize;
        bool triggered;
    } cases[] = {{0, 80, true}, {0.5f, 40, true}, {1, 0, false}};
    control->isDrag = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accuracy);
        accuracy->SetValue(c.accuracy);
        Tick();
        EXPECT_FLOAT_EQ(sign->rectTransform()->sizeDelta().x, c.signSize);
        EXPECT_EQ(gun->isTriggered, c.triggered);
    }
    // accuracy 1 still finds what lies exactly under the sign
    Target({0, 0, 12});
    Tick(2);
    EXPECT_TRUE(gun->isTriggered);
    // The target is still under the sign here, so only the missing finger can stop the fire.
    control->isDrag = false;
    Tick();
    EXPECT_FALSE(gun->isTriggered) << "no finger, no fire";
}

TEST_F(Aiming, TheAimRayTurnsTheGunAndKeepsItsLastPointWhenItMisses) {
    control->MoveSign(Centre());
    Tick();
    // The backdrop is centred at 30 and its near face lies at 29.9.
    EXPECT_NEAR(ShootingControl::point.z, 29.9f, 0.01f);
    EXPECT_NEAR(Vector3::Angle(gun->transform()->forward(), Vector3::forward()), 0, 0.5f);
    control->MoveSign({Centre().x, Screen::height() - 1.0f}); // the sky over the backdrop
    Tick();
    // Without the kept point, aiming at the sky would leave the gun with nothing to turn to.
    EXPECT_NEAR(ShootingControl::point.z, 29.9f, 0.01f) << "kept while the ray misses";
}

TEST_F(Aiming, ALockedTargetIsFiredAtWithoutBeingUnderTheSignUntilItsLockOnPointIsCleared) {
    // With the plain ray, a sign moved to (100, 100) cannot find the target by itself, so
    // continued fire must come from the lock.
    accuracy->SetValue(1);
    game::HitReceiver* target = Target({0, 0, 10});
    control->isDrag = true;
    Tick();
    ASSERT_EQ(control->lockedReceiver.get(), target);
    EXPECT_EQ(sign->color, Color::red());

    // the sign leaves the target; the finger stays down: still firing, crosshair on the target
    control->MoveSign({100, 100});
    Tick();
    EXPECT_TRUE(gun->isTriggered);
    // The expected place is projected from the lock-on point through the main camera, so the test
    // does not depend on the screen size.
    Vector3 onScreen = Camera::main()->WorldToScreenPoint(target->lockonObject->transform()->position());
    EXPECT_NEAR(CrosshairAt().x, onScreen.x, 0.5f);
    EXPECT_NEAR(CrosshairAt().y, onScreen.y, 0.5f);
    EXPECT_NEAR(Vector3::Angle(gun->transform()->forward(), Vector3::forward()), 0, 0.5f) << "the gun turns to it";

    // finger up: no fire, the crosshair stays on the target
    control->isDrag = false;
    Tick();
    EXPECT_FALSE(gun->isTriggered);
    EXPECT_NEAR(CrosshairAt().x, onScreen.x, 0.5f);

    // switched off the lock idles; switched back on it is used again
    lockon->SetValue(0);
    Tick();
    // With lock-on off the crosshair returns to the sign, but the receiver is remembered, which
    // lets the lock resume without finding the target again.
    EXPECT_EQ(CrosshairAt(), Vector2(100, 100));
    EXPECT_EQ(control->lockedReceiver.get(), target);
    lockon->SetValue(1);
    Tick();
    EXPECT_NEAR(CrosshairAt().x, onScreen.x, 0.5f);

    // the target dies: the lock drops at the next frame, the crosshair is back a frame later
    target->lockonObject = nullptr;
    Tick();
    EXPECT_EQ(control->lockedReceiver.get(), nullptr);
    EXPECT_NEAR(CrosshairAt().x, onScreen.x, 0.5f);
    // One more frame is needed because the crosshair was still placed on the target in the frame
    // that dropped the lock.
    Tick();
    EXPECT_EQ(CrosshairAt(), Vector2(100, 100));
    EXPECT_EQ(sign->color, control->aimingSignDefaultColor);
}

TEST_F(Aiming, ADestroyedLockedTargetLetsGoAndANewTargetUnderTheSignTakesTheLock) {
    accuracy->SetValue(1);
    game::HitReceiver* first = Target({0, 0, 10});
    control->isDrag = true;
    Tick();
    ASSERT_EQ(control->lockedReceiver.get(), first);
    Destroy(first->gameObject());
    // Stands 4 m behind the first target on the same ray, so it can be found only once the first
    // one is gone.
    game::HitReceiver* second = Target({0, 0, 14});
    // Two frames, as letting go of the old lock and taking the new one need not happen in the same
    // frame.
    Tick(2);
    EXPECT_EQ(control->lockedReceiver.get(), second);
}

TEST_F(Aiming, TheArmsSpreadWithTheGunsDeviationAndAFlashFadesBackInTenSteps) {
    // The arm's distance is the crosshair's space plus the gun's spread: 10 + 3 gives the 13
    // expected below.
    gun->deviation = 3;
    Tick();
    // the physics step comes before the frame's decay of the spread
    for (const auto& arm : crosshair->symbols) EXPECT_FLOAT_EQ(arm->transform()->localPosition().y, 13);

    EXPECT_EQ(crosshair->defaultColor, Color(0.9f, 0.9f, 0.9f, 1)) << "taken from the first arm";
    crosshair->Hit();
    EXPECT_EQ(crosshair->symbols[0]->color, crosshair->hitColor);
    Tick(9);
    // After nine of the ten steps the colour must still differ, so the fade cannot end early. The
    // tenth has to land on the resting colour without a rounding remainder.
    EXPECT_NE(crosshair->Color(), crosshair->defaultColor);
    Tick();
    EXPECT_EQ(crosshair->Color(), crosshair->defaultColor) << "0.2 s of steps reach the resting colour exactly";
}

// Starts from the plain GunWorld, because Aiming cancels the delayed search that is being tested
// here.
class AimingGun : public GunWorld {};

TEST_F(AimingGun, TheGunOfTheShownWeaponModuleIsFoundAndWithoutOneTheAimingHides) {
    // The -1 is a marker for a vehicle without a shown weapon. Its record gets level 0 through
    // std::max, and the module that level shows is then switched off by hand.
    for (int level : {2, -1}) {
        SCOPED_TRACE(level);
        game::Data::Player().vehicleList.clear();
        Layout layout;
        // Two modules named "0" and "2". At weapon level 2 the second is shown, so the search has
        // to return guns[1] and ignore the gun in the hidden one.
        layout.weapon = {"0", "2"};
        Record("Jeep", {{Vehicle::AttributeType::Armor, 0}, {Vehicle::AttributeType::Fuel, 0},
                        {Vehicle::AttributeType::Weapon, std::max(level, 0)}, {Vehicle::AttributeType::Speed, 0},
                        {Vehicle::AttributeType::Loot, 0}});
        Vehicle* jeep = MakeVehicle("Jeep", layout);
        Transform* weapons = jeep->transform()->Find("ModuleList/Weapon");
        game::Gun* guns[2];
        for (int i = 0; i < 2; ++i) {
            // The gun sits on a child of the module, so the search has to look below the module
            // itself.
            GameObject* turret = GameObject::Create("Turret", weapons->GetChild(i));
            guns[i] = turret->AddComponent<game::Gun>();
        }
        if (level < 0) weapons->GetChild(0)->gameObject()->SetActive(false);
        VehicleRunLink::playerVehicle = [jeep] { return jeep; };

        GameObject* area = GameObject::Create("AimingArea");
        auto* control = area->AddComponent<ShootingControl>();
        // 20 frames are 0.4 s and 10 more make 0.6 s, so the two checks fall either side of the
        // search at half a second.
        Tick(20);
        EXPECT_EQ(control->gun.get(), nullptr) << "not before half a second";
        Tick(10);
        if (level >= 0) {
            EXPECT_EQ(control->gun.get(), guns[1]);
            EXPECT_TRUE(area->activeSelf());
        } else {
            EXPECT_EQ(control->gun.get(), nullptr);
            EXPECT_FALSE(area->activeSelf());
        }
        Destroy(area);
        Destroy(jeep->gameObject());
        // The link holds a raw pointer to the jeep. Resetting it before the Tick keeps that frame
        // from asking for a destroyed vehicle.
        VehicleRunLink::Reset();
        Tick();
    }
}

} // namespace
} // namespace vehicle_test

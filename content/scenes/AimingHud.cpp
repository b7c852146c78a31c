#include "content/scenes/AimingHud.h"

#include "content/effects/GunEffects.h"
#include "content/scenes/Widgets.h"

#include "game/data/SliderPreference.h"

#include "engine/ui/UI.h"

namespace content::scenes {

using namespace engine;
using namespace engine::ui;

namespace {

Image* Graphic(const char* name, Transform* parent, Vector2 size, Color c) {
    RectTransform* rt = CreateRect(name, parent);
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetSizeDelta(size);
    Image* img = rt->gameObject()->AddComponent<Image>();
    img->color = c;
    img->raycastTarget = false;
    return img;
}

Slider* Setting(const char* name, Transform* parent, float min, float max, bool whole, const char* key,
                float fallback) {
    RectTransform* area = CreateRect(std::string(name) + " Area", parent);
    Slider* s = CreateSlider(name, area, {240, 24});
    s->wholeNumbers = whole;
    s->SetRange(min, max);
    s->SetValue(fallback);
    // woken with its key, so that it puts the stored value on the slider
    area->gameObject()->SetActive(false);
    s->gameObject()->AddComponent<game::SliderPreference>()->parameterName = key;
    area->gameObject()->SetActive(true);
    return s;
}

} // namespace

game::ShootingControl* BuildAimingHud(Transform* controls) {
    RectTransform* area = CreateRect("AimingArea", controls);
    area->StretchToParent();
    area->transform()->SetAsFirstSibling();
    // invisible, but it catches every press that no other control takes
    area->gameObject()->AddComponent<Image>()->color = Color(1, 1, 1, 0);

    // a ring the size of the target box, with a dot at the aim
    RegisterRingSprite();
    Image* sign = Graphic("AimingSign", area->transform(), {40, 40}, {1, 1, 1, 0.75f});
    sign->sprite.key = kRingSprite;
    Graphic("Dot", sign->transform(), {4, 4}, {1, 1, 1, 0.9f});

    // four arms, each under a pivot turned toward its direction: up, left, down, right
    RectTransform* cross = CreateRect("Crosshair", area->transform());
    cross->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    cross->SetSizeDelta({0, 0});
    // built whole before it wakes: its creation takes the resting colour from the first arm
    cross->gameObject()->SetActive(false);
    auto* crosshair = cross->gameObject()->AddComponent<game::DynamicCrosshair>();
    crosshair->space = 12;
    crosshair->hitColor = Color(1, 0.15f, 0.1f, 1);
    for (int i = 0; i < 4; ++i) {
        RectTransform* pivot = CreateRect("Arm Pivot", cross->transform());
        pivot->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        pivot->SetSizeDelta({0, 0});
        pivot->transform()->SetLocalEulerAngles({0, 0, 90.0f * i});
        Image* arm = Graphic("Arm", pivot->transform(), {4, 14}, Color(1, 1, 1, 0.9f));
        arm->rectTransform()->SetPivot({0.5f, 0});
        arm->transform()->SetLocalPosition({0, crosshair->space, 0});
        crosshair->symbols.push_back(arm);
        crosshair->images.push_back(arm);
    }
    cross->gameObject()->SetActive(true);

    RectTransform* settings = CreateRect("AimingSettings", controls);
    using game::ShootingControl;
    Slider* sensitivity = Setting("AimingSensitivity", settings->transform(), 0.2f, 3, false,
                                  ShootingControl::kSensitivityKey, ShootingControl::kDefaultSensitivity);
    Slider* accuracy = Setting("AimingAccuracy", settings->transform(), 0, 1, false, ShootingControl::kAccuracyKey,
                               ShootingControl::kDefaultAccuracy);
    Slider* lockon = Setting("AutoLockon", settings->transform(), 0, 1, true, ShootingControl::kAutoLockonKey,
                             ShootingControl::kDefaultAutoLockon);
    // unseen and untouchable, but awake: its sliders take their stored values when the scene starts
    auto* hidden = settings->gameObject()->AddComponent<CanvasGroup>();
    hidden->SetAlpha(0);
    hidden->interactable = false;
    hidden->blocksRaycasts = false;

    auto* control = area->gameObject()->AddComponent<ShootingControl>();
    control->aimingSign = sign;
    control->crosshair = crosshair;
    control->aimingLayer = effects::PlayerShotMask();
    control->shootingLayer = effects::PlayerTargetMask();
    control->aimingSensitivity = sensitivity;
    control->aimingAccuracy = accuracy;
    control->autoLockon = lockon;
    control->aimingSignAutoLockingColor = Color(1, 0.35f, 0.25f, 0.6f);
    return control;
}

} // namespace content::scenes

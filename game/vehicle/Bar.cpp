/*
 * Shows a fraction as fill and runs a pulse while it is low. FixedUpdate compares value with
 * alertValue each step, and isAlerting remembers the last outcome, so the endless tweens and the
 * sound start or stop only when it changes. Start has to store the resting colour and scale first,
 * because both ways out of the alert return to them.
 */
#include "game/vehicle/Bar.h"

#include "engine/anim/Tween.h"

namespace game {

using namespace engine;

void Bar::Start() {
    image = GetComponent<ui::Image>();
    defaultScale = transform()->localScale();
    if (ui::Image* own = image.get()) defaultColor = own->color;
    isAlerting = false;
    value = 1;
}

void Bar::FixedUpdate() {
    if (alertValue <= 0) return;
    // an empty resource is an empty bar, not a sliver
    if (ui::Image* fill = fillImage.get()) fill->SetFillAmount(Mathf::Clamp(value, 0.0f, 1.0f));
    ui::Image* own = image.get();
    // Tested after the fill is set, so an ended run still shows its value but cannot start a new
    // pulse.
    if (stopped) return;

    if (value < alertValue && !isAlerting) {
        if (own)
            Tween::ToColor(
                own, [own] { return own->color; }, [own](Color c) { own->color = c; }, alertColor, 0.3f)
                ->SetLoops(-1, LoopType::Yoyo);
        Tween::ScaleY(transform(), 1.5f, 0.3f)->SetLoops(-1, LoopType::Yoyo);
        isAlerting = true;
        if (AudioSource* a = alert.get()) a->Play();
    } else if (value >= alertValue && isAlerting) {
        if (own) {
            Tween::Kill(own);
            own->color = defaultColor;
        }
        // The endless pulse has to go first, or it would fight the settling tween over the height.
        Tween::Kill(transform());
        Tween::ScaleY(transform(), defaultScale.y, 0.3f);
        isAlerting = false;
        if (AudioSource* a = alert.get()) a->Stop();
    }
}

void Bar::StopAlert() {
    stopped = true;
    if (ui::Image* own = image.get()) {
        Tween::Kill(own);
        own->color = defaultColor;
    }
    Tween::Kill(transform());
    transform()->SetLocalScale(defaultScale);
    if (AudioSource* a = alert.get()) a->Stop();
    isAlerting = false;
}

void Bar::Jump() {
    Vector3 s = transform()->localScale();
    transform()->SetLocalScale({s.x, 5, s.z});
    Tween::ScaleY(transform(), 1, 0.5f)->SetEase(Ease::OutCirc);
}

} // namespace game

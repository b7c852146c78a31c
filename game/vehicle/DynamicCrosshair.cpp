/*
 * Holds the crosshair's colour and fades it home. Hit and ChangeColor set a colour and rewind
 * colorUpdateStep to 0, and ColorResume then blends toward defaultColor on each physics step until
 * the progress reaches 1.
 */
#include "game/vehicle/DynamicCrosshair.h"

namespace game {

using namespace engine;

void DynamicCrosshair::Awake() {
    if (!symbols.empty() && symbols[0]) defaultColor = symbols[0]->color;
    color_ = defaultColor;
}

void DynamicCrosshair::SetColor(engine::Color c) {
    color_ = c;
    for (const Ref<ui::Image>& image : images)
        if (image) image->color = c;
}

void DynamicCrosshair::Hit() {
    colorUpdateStep = 0;
    SetColor(hitColor);
}

void DynamicCrosshair::ChangeColor(engine::Color c) {
    colorUpdateStep = 0;
    SetColor(c);
}

void DynamicCrosshair::Recoil(float recoil) {
    if (symbols.empty() || !symbols[0] || symbols[0]->transform()->localPosition().y >= 30) return;
    for (const Ref<ui::Image>& arm : symbols)
        if (arm) arm->transform()->SetLocalPosition(arm->transform()->localPosition() + Vector3(0, 2 * recoil, 0));
}

void DynamicCrosshair::ColorResume() {
    if (colorUpdateStep >= 1) return;
    colorUpdateStep += hitColorFadeDuration > 0 ? Time::fixedDeltaTime / hitColorFadeDuration : 1;
    // Blends from the already blended colour, so the fade speeds up: with steps of 0.1 the flash
    // left is 0.9, 0.72, then 0.504.
    SetColor(engine::Color::Lerp(color_, defaultColor, colorUpdateStep));
}

} // namespace game

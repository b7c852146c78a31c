#pragma once
// DynamicCrosshair: the crosshair graphic of the aiming HUD. Its arms are moved outward
// by the aiming control as the gun's spread grows (each arm sits under a parent turned
// toward its own direction, so a local upward offset moves it outward); a hit on a
// live body flashes it, and it fades back to its resting colour over a few physics
// steps.

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"

#include <vector>

namespace game {

class DynamicCrosshair : public engine::Behaviour {
public:
    /// the arms
    std::vector<engine::Ref<engine::ui::Image>> symbols;
    /// the images that take the crosshair's colour
    std::vector<engine::Ref<engine::ui::Image>> images;
    /// canvas units from the centre to each arm at no spread
    float space = 10;
    /// the resting colour; taken from the first arm when the crosshair is created
    engine::Color defaultColor = engine::Color::white();
    engine::Color hitColor = engine::Color::red();
    /// seconds of the return from the flash colour
    float hitColorFadeDuration = 0.2f;
    /// progress 0..1 of the return to defaultColor
    float colorUpdateStep = 0;

    engine::Color Color() const { return color_; }
    /// stores the colour and gives it to every image in `images`
    void SetColor(engine::Color c);
    /// flashes hitColor
    void Hit();
    void ChangeColor(engine::Color c);
    /// pushes the arms outward while the first one is still close in
    void Recoil(float recoil);
    /// one physics step of the fade back to defaultColor
    void ColorResume();

    void Awake() override;
    void FixedUpdate() override { ColorResume(); }

private:
    engine::Color color_ = engine::Color::white();
};

} // namespace game

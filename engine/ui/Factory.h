#pragma once
// Builders for the usual widgets with their usual children, for scene builders that
// lay out a UI in code. Every builder returns the widget; its rectangle comes with
// point anchors at the parent's centre and the given size (canvas units).
//
//   CreateButton   Image + Button, child "Text"
//   CreateSlider   Slider, children "Background", "Fill Area/Fill", "Handle Slide Area/Handle"
//   CreateDropdown Image + Dropdown, child "Label"
//   CreateInputField Image + InputField, children "Placeholder", "Text"
//   CreateScrollList Image + ScrollRect + RectMask, child "Viewport/Content" with a
//                    VerticalLayoutGroup that fits its height
//   CreateJoystick Image + Joystick, child "Knob"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <string>

namespace engine::ui {

/// a root canvas that scales with the screen against `referenceResolution`
Canvas* CreateCanvas(std::string name, Vector2 referenceResolution = {1280, 720}, float matchWidthOrHeight = 0);
Image* CreateImage(std::string name, RectTransform* parent, Vector2 size, Color color = Color::white());
Text* CreateText(std::string name, RectTransform* parent, Vector2 size, std::string text, int fontSize = 24);
Button* CreateButton(std::string name, RectTransform* parent, Vector2 size, std::string label);
Slider* CreateSlider(std::string name, RectTransform* parent, Vector2 size);
Dropdown* CreateDropdown(std::string name, RectTransform* parent, Vector2 size);
InputField* CreateInputField(std::string name, RectTransform* parent, Vector2 size, std::string placeholder = {});
ScrollRect* CreateScrollList(std::string name, RectTransform* parent, Vector2 size, float spacing = 0);
Joystick* CreateJoystick(std::string name, RectTransform* parent, float diameter);

} // namespace engine::ui

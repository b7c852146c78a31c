#pragma once
// Graphic: the base of everything the UI draws (Image, RawImage, Text). A graphic
// with raycastTarget catches the pointer over its rectangle, whatever its colour
// (a fully transparent image is the usual invisible touch area).

#include "engine/core/Engine.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class Canvas;

class Graphic : public Behaviour {
public:
    Graphic() { NoteUiStructureChange(); }
    ~Graphic() override { NoteUiStructureChange(); }

    Color color = Color::white();
    bool raycastTarget = true;
    /// multiplies the colour when drawn: the state tint of a widget (Selectable sets it)
    Color stateTint = Color::white();

    /// the rectangle of this object (added when missing)
    RectTransform* rectTransform();
    Canvas* canvas() { return rectTransform()->rootCanvas(); }

    /// Fills the kind-specific part of a draw item; the caller sets rectangle and colour.
    virtual void FillDrawItem(UIDrawItem& item) const = 0;

private:
    RectTransform* rt_ = nullptr;
};

} // namespace engine::ui

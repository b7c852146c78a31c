#pragma once
// Layout controllers arrange the rectangles of their children; the canvas runs them
// parents first whenever it lays its tree out. A controller tells the RectTransform of
// its object while it runs (CountLayoutController), so that the walk finds it.

#include "engine/ui/ComponentKind.h"

namespace engine::ui {

struct ILayoutController {
    ILayoutController() { NoteUiStructureChange(); }
    ILayoutController(const ILayoutController&) { NoteUiStructureChange(); }
    ILayoutController& operator=(const ILayoutController&) = default;
    virtual ~ILayoutController() { NoteUiStructureChange(); }
    virtual void SetLayout() = 0;
};

} // namespace engine::ui

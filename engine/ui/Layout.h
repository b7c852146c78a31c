#pragma once
// Layout controllers arrange the rectangles of their children; the canvas runs them
// parents first whenever it lays its tree out. A controller tells the RectTransform of
// its object while it runs (CountLayoutController), so that the walk finds it.

namespace engine::ui {

struct ILayoutController {
    virtual ~ILayoutController() = default;
    virtual void SetLayout() = 0;
};

} // namespace engine::ui

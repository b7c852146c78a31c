#pragma once
// Layout controllers arrange the rectangles of their children; the canvas runs them
// parents first whenever it lays its tree out.

namespace engine::ui {

struct ILayoutController {
    virtual ~ILayoutController() = default;
    virtual void SetLayout() = 0;
};

} // namespace engine::ui

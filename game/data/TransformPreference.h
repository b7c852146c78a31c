#pragma once
// TransformPreference: an on-screen element the player may drag to a place of their
// own. The place is kept in the stored preferences under `saveName` as the JSON text
// {"x":..,"y":..,"z":..} of the element's world position (screen pixels for an
// overlay canvas) and comes back when the element first runs in a later session.
//
// Saved only when a drag ends or on an explicit Save(); Forget() (a reset button's
// press action) puts the element back where the layout placed it.

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace game {

class TransformPreference : public engine::Behaviour,
                            public engine::ui::IBeginDragHandler,
                            public engine::ui::IDragHandler,
                            public engine::ui::IEndDragHandler {
public:
    /// the stored-preference key
    std::string saveName;
    /// moved to the same place whenever the place is loaded or saved; optional
    engine::Ref<engine::ui::RectTransform> updateTarget;
    /// the element's own rectangle, taken when it first runs
    engine::Ref<engine::ui::RectTransform> rect;
    /// world position when it first ran, before a stored place was applied
    engine::Vector3 defaultPos{};

    void Save();
    void Load();
    void UpdateTarget();
    void Forget();

    void Start() override;
    void OnBeginDrag(engine::ui::PointerEventData&) override {}
    void OnDrag(engine::ui::PointerEventData& e) override;
    void OnEndDrag(engine::ui::PointerEventData& e) override;

    DEADLINE_METHODS(TransformPreference, engine::Behaviour, DEADLINE_METHOD(TransformPreference, Save),
                     DEADLINE_METHOD(TransformPreference, Load), DEADLINE_METHOD(TransformPreference, Forget))

private:
    void MoveTo(engine::Vector2 screen);
};

} // namespace game

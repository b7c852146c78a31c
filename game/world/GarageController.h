#pragma once
// The garage: every vehicle of the roster in a row, each turning on its spot, the camera
// sliding from one to the next. An owned vehicle is upgraded here at the garage's own
// prices; one not owned shows its unlock price. The garage never changes which vehicle
// the next run takes.

#include "game/data/PlayerData.h"
#include "game/vehicle/Vehicle.h"

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <vector>

namespace game {

class GarageController : public engine::Behaviour {
public:
    int viewIndex = 0;
    /// metres between neighbours of the row
    int distance = 15;
    std::vector<Vehicle*> resourcesVehicles;
    std::vector<engine::Ref<Vehicle>> vehicles;
    PlayerData::VehicleData* playerVehicleData = nullptr;
    engine::Ref<engine::ui::Text> vehicleName;
    engine::Ref<engine::ui::Text> skillInfo;
    engine::Ref<engine::ui::Image> skillImage;
    engine::Ref<engine::ui::RectTransform> layoutView;
    engine::Ref<engine::ui::RectTransform> unlockView;
    engine::Ref<engine::ui::RectTransform> attributeListView;
    /// the camera that slides along the row; the scene's main camera when null
    engine::Ref<engine::Transform> cameraRig;

    /// the garage's price of the level after `level`, before rounding
    static double Price(const Vehicle& v, int level);
    /// what the button shows: halves away from zero
    static int64_t ShownPrice(const Vehicle& v, int level);
    /// what an upgrade charges: toward zero
    static int64_t ChargedPrice(const Vehicle& v, int level);

    void Upgrade(engine::Transform* view);
    void Unlock();
    void Next();
    void Prev();

    void Start() override;

    DEADLINE_METHODS(GarageController, engine::Behaviour, DEADLINE_METHOD(GarageController, Upgrade),
                     DEADLINE_METHOD(GarageController, Unlock), DEADLINE_METHOD(GarageController, Next),
                     DEADLINE_METHOD(GarageController, Prev))

private:
    Vehicle* InView() const;
    void UpdateView();
    void UpdateAttributeView(engine::Transform* view);
};

} // namespace game

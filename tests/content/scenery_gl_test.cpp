// Drawn: a roadside house between the camera and the car is seen through, so the car
// shows; with the sweep gone the house covers it.

#include "content/Content.h"
#include "content/road/Scenery.h"

#include "game/front/FadeObject.h"

#include "engine/platform/Screenshot.h"
#include "tests/engine/platform/GLFixture.h"

#include <cstdlib>

namespace {

using namespace engine;

class SceneryDrawn : public testing_support::GLWorld {};

TEST_F(SceneryDrawn, TheCarShowsThroughAHouseThatStandsBetweenItAndTheCamera) {
    frameTime = Time::fixedDeltaTime;
    content::RegisterAll();
    Random::InitState(3);
    GameObject* piece = Instantiate(Resources::LoadObject("Road/Houses"), Vector3{0, 0, 0}, Quaternion::identity());
    Tick();
    game::FadeObject* house = nullptr;
    for (game::FadeObject* f : piece->GetComponentsInChildren<game::FadeObject>())
        if (f->transform()->parent()->gameObject()->name == "House" && f->transform()->position().x < 0) house = f;
    ASSERT_NE(house, nullptr);
    const Vector3 h = house->transform()->position();

    const Color red{0.9f, 0.05f, 0.05f, 1};
    auto paint = std::make_shared<Material>("Car", red);
    paint->lit = false;
    GameObject* car = Box({h.x, 0.8f, h.z + 5}, paint, {1.8f, 1.4f, 4});
    car->tag = "Player";
    // where the game's camera follows from: behind and above
    Camera* cam = MakeCamera({0.6f, 0.7f, 0.8f, 1}, {h.x, 4.2f, h.z - 7});
    cam->transform()->LookAt(car->transform()->position() + Vector3{0, 0, 6});
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    content::road::scenery::AddOcclusionFade();
    Tick(3);
    ASSERT_TRUE(house->faded);

    Draw();
    const Vector3 at = cam->WorldToScreenPoint(car->transform()->position());
    if (const char* dir = std::getenv("DEADLINE_TEST_SHOTS"))
        WritePng(std::string(dir) + "/house-faded.png", pixels, window->width(), window->height());
    const Color seen = At(at);
    EXPECT_GT(seen.r, seen.g + 0.2f) << "the car's red through the house: " << seen.r << "," << seen.g << "," << seen.b;

    // without the sweep the house is solid and hides it
    Destroy(GameObject::Find("FadeObjectManager"));
    Tick();
    EXPECT_FALSE(house->faded);
    Draw();
    const Color hidden = At(at);
    EXPECT_LT(hidden.r, hidden.g + 0.2f) << hidden.r << "," << hidden.g << "," << hidden.b;
}

} // namespace

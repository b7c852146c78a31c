#include "game/front/FadeObject.h"

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "tests/support/World.h"

#include <memory>
#include <vector>

namespace {

using namespace engine;
using game::FadeObject;
using game::FadeObjectManager;

/// A camera behind the road looking at where the car will be, and a house with a
/// walled body and a roof between them.
class FadeTest : public testing_support::World {
protected:
    std::shared_ptr<Material> seeThrough = std::make_shared<Material>("SeeThrough", Color{1, 1, 1, 0.25f});
    std::shared_ptr<Material> wall = std::make_shared<Material>("Wall", Color{0.8f, 0.7f, 0.6f, 1});
    std::shared_ptr<Material> roof = std::make_shared<Material>("Roof", Color{0.5f, 0.2f, 0.1f, 1});
    GameObject* house = nullptr;
    FadeObject* fade = nullptr;
    std::vector<Renderer*> renderers;

    FadeTest() {
        frameTime = Time::fixedDeltaTime; // one physics step per frame
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 5, -10});
        house = MakeHouse({0, 0, 0});
        fade = house->GetComponent<FadeObject>();
        renderers = house->GetComponentsInChildren<Renderer>();
    }

    GameObject* MakeHouse(Vector3 at) {
        GameObject* h = GameObject::Create("House");
        h->transform()->SetPosition(at);
        h->AddComponent<BoxCollider>(Vector3{6, 4, 2}, Vector3{0, 2, 0});
        GameObject* walls = CreatePrimitive(PrimitiveType::Cube, wall, h->transform());
        walls->transform()->SetLocalPosition({0, 2, 0});
        GameObject* top = CreatePrimitive(PrimitiveType::Wedge, roof, h->transform());
        top->transform()->SetLocalPosition({0, 4.5f, 0});
        auto* f = h->AddComponent<FadeObject>();
        f->fadeMaterial = seeThrough;
        return h;
    }

    GameObject* Car(Vector3 at) {
        GameObject* car = GameObject::Create("Car");
        car->tag = "Player";
        car->transform()->SetPosition(at);
        return car;
    }

    FadeObjectManager* Manager() { return GameObject::Create("FadeObjectManager")->AddComponent<FadeObjectManager>(); }

    /// every slot of every mesh shows the see-through material
    bool Faded() const {
        for (Renderer* r : renderers)
            for (auto& m : r->sharedMaterials())
                if (m != seeThrough) return false;
        return true;
    }
    bool Own() const { return renderers[0]->sharedMaterial() == wall && renderers[1]->sharedMaterial() == roof; }
};

TEST_F(FadeTest, AHouseBetweenCameraAndCarFadesInTheStepItIsHitAndComesBackInTheFirstStepWithout) {
    ASSERT_EQ(renderers.size(), 2u);
    FadeObjectManager* m = Manager();
    Tick(3);
    EXPECT_TRUE(Own()) << "no car yet: nothing is faded";

    GameObject* car = Car({0, 0.5f, 12});
    Tick(); // the step that finds the car sweeps nothing yet
    EXPECT_TRUE(Own());
    Tick();
    EXPECT_TRUE(Faded());
    EXPECT_TRUE(fade->faded);
    ASSERT_EQ(m->fadeObjectList.size(), 1u);

    Tick(5);
    EXPECT_TRUE(Faded()) << "stays faded while the sweep keeps touching it";

    car->transform()->SetPosition({40, 0.5f, 12}); // the line of sight passes beside the house
    Tick();
    EXPECT_TRUE(Own());
    EXPECT_FALSE(fade->faded);
    EXPECT_TRUE(m->fadeObjectList.empty());

    car->transform()->SetPosition({0, 0.5f, 12});
    Tick();
    EXPECT_TRUE(Faded()) << "and again at the next pass";
}

TEST_F(FadeTest, TwoCollidersOfOneObjectListItOnceAndADestroyedFadedObjectIsSkipped) {
    house->AddComponent<BoxCollider>(Vector3{6, 1, 2}, Vector3{0, 5, 0});
    GameObject* second = MakeHouse({0, 0, 5});
    FadeObjectManager* m = Manager();
    GameObject* car = Car({0, 0.5f, 12});
    Tick(2);
    EXPECT_TRUE(Faded());
    EXPECT_EQ(m->fadeObjectList.size(), 2u) << "two houses, one entry each";

    Destroy(second);
    Tick();
    car->transform()->SetPosition({40, 0.5f, 12});
    Tick();
    EXPECT_TRUE(Own());
    EXPECT_TRUE(m->fadeObjectList.empty());
}

TEST_F(FadeTest, TwoManagersDoNotUndoEachOthersFade) {
    // b steps first: a letting go after it would otherwise undo its fade
    FadeObjectManager* b = Manager();
    FadeObjectManager* a = Manager();
    // b sweeps high above the house: it never touches it
    b->boxCastCenter = {0, 30, 0};
    Car({0, 0.5f, 12});
    Tick(2);
    EXPECT_TRUE(Faded());
    EXPECT_TRUE(b->fadeObjectList.empty());

    b->boxCastCenter = {0, 0, 0};
    Tick(2);
    ASSERT_EQ(b->fadeObjectList.size(), 1u);
    for (int i = 0; i < 4; ++i) {
        a->boxCastCenter = {0, i % 2 ? 30.0f : 0.0f, 0}; // a keeps letting go and taking it again
        Tick();
        EXPECT_TRUE(Faded()) << "step " << i;
    }
    b->SetEnabled(false);
    a->boxCastCenter = {0, 30, 0};
    Tick();
    EXPECT_TRUE(Own()) << "the last one to let go gives the materials back";
}

} // namespace

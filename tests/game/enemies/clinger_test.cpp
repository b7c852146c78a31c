// The remains of a zombie shot dead while it clings to a moving vehicle: they come off
// the vehicle, land on the road beside it and fall behind, and the vehicle drives on
// as it did.

#include "tests/game/enemies/ZombieWorld.h"

#include "game/vehicle/HitReceiver.h"

#include <cmath>

using namespace engine;
using game::Character;
using game::HitReceiver;
using game::Zombie;
using zombie_test::ZombieWorld;

namespace {

class ClingerWorld : public ZombieWorld {
protected:
    /// a jumper that leapt onto the vehicle driving at `speed`, clinging now
    Zombie* Clinger(float speed) {
        // the floating test car does not tip over as a car on its wheels does not
        car->SetConstraints(RigidbodyConstraints::FreezeRotation);
        PlaceCar(0);
        Zombie* z = Spawn({0, 0, 2.5f * speed + 10}, 1);
        Ref<Zombie> behaviour(z);
        for (int i = 0; i < 900; ++i) {
            car->SetVelocity({0, 0, speed});
            Tick();
            if (behaviour && behaviour->state == Zombie::State::Hang) return z;
        }
        return nullptr;
    }
    void Shoot(Character* body) {
        auto* head = body->transform()->Find("Hips/Chest/Head")->GetComponent<HitReceiver>();
        while (!body->isDead) head->Hit(10, {}, {});
    }
};

/// Shot at different speeds and after clinging for different times (on the roof, on the
/// side, low on the bonnet), the remains leave the vehicle, lie on the road behind it, and
/// the vehicle coasts on at the speed it had.
TEST_F(ClingerWorld, ShotDeadTheRemainsComeOffAndFallBehindWithoutTouchingTheVehicle) {
    struct Case {
        float speed, hold;
    } cases[] = {{8, 0.2f}, {8, 0.7f}, {8, 1.5f}, {14, 0.2f}, {14, 1.5f}, {20, 0.7f}, {20, 1.5f}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/s, shot after " << c.hold << " s");
        Zombie* z = Clinger(c.speed);
        ASSERT_NE(z, nullptr);
        Character* body = z->character.get();
        GameObject* remains = z->gameObject();
        for (int i = 0; i < static_cast<int>(c.hold / frameTime); ++i) {
            car->SetVelocity({0, 0, c.speed});
            Tick();
        }
        car->SetVelocity({0, 0, c.speed});
        Shoot(body);
        EXPECT_TRUE(body->IsLettingGo());
        const Vector3 shotAt = car->velocity();
        const float shotY = car->position().y;
        // the car coasts from here: whatever touches it changes its speed
        Tick(static_cast<int>(3 / frameTime));
        EXPECT_LT((car->velocity() - shotAt).magnitude(), 0.02f) << "the remains never touched the vehicle";
        EXPECT_LT(std::abs(car->position().y - shotY), 0.02f);
        EXPECT_FALSE(body->IsLettingGo());
        for (auto& part : body->bodyPartList) {
            Vector3 at = part->transform()->position();
            EXPECT_LT(at.y, 0.8f) << part->gameObject()->name << " lies on the road";
            EXPECT_LT(at.z, car->position().z - 4) << part->gameObject()->name << " is behind the vehicle";
            EXPECT_EQ(part->gameObject()->layer, Character::kDeadLayer) << "and lies with the other dead";
        }
        Destroy(remains);
        Tick();
    }
}

} // namespace

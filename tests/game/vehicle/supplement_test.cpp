// Pick-up packs: the flight onto the vehicle, what each kind gives, and a finished run
// clearing the road.

#include "game/vehicle/Bar.h"
#include "game/vehicle/Supplement.h"
#include "tests/game/vehicle/VehicleWorld.h"

#include "engine/ui/FloatingNumber.h"

#include <algorithm>

namespace vehicle_test {
namespace {

using game::Supplement;
using Type = Supplement::Type;

// Steers packs through the VehicleRunLink callbacks, which SetUp points at members of this
// fixture: a test sets `finished` and `lootReward`, and reads the awards back from `taken` as
// (type, loot) pairs. Packs come from Pack() and touching colliders from Part(), so a test can
// call OnTriggerEnter directly without waiting for physics. Tick is needed just for what happens
// over time: the flight, the bar easing back and the removal of a used pack.
class Packs : public VehicleWorld {
protected:
    bool finished = false;
    int lootReward = 15;
    std::vector<std::pair<int, int>> taken;
    ui::FloatingNumberTemplate numberLook;
    // Indexed by the pack's Type as a number; Repair, Fuel and Ammo fall within 0 to 2.
    game::Bar* bars[3] = {};

    void SetUp() override {
        VehicleRunLink::isFinished = [this] { return finished; };
        VehicleRunLink::lootPackReward = [this] { return lootReward; };
        VehicleRunLink::supplementTaken = [this](int type, int loot) { taken.push_back({type, loot}); };
        VehicleRunLink::supplementNumber = [this](int) { return &numberLook; };
        for (auto*& b : bars) b = GameObject::Create("Bar")->AddComponent<game::Bar>();
        // Loot is type 3 and has no bar, so it gets nullptr instead of an index past the end of
        // `bars`.
        VehicleRunLink::supplementBar = [this](int type) { return type < 3 ? bars[type] : nullptr; };
    }

    Supplement* Pack(Type type, Vector3 at = {0, 0, 20}) {
        GameObject* g = GameObject::Create("Pack");
        g->tag = "Supplement";
        g->transform()->SetPosition(at);
        g->AddComponent<SphereCollider>(0.5f)->SetIsTrigger(true);
        auto* s = g->AddComponent<Supplement>();
        s->type = type;
        return s;
    }
    /// a collider of the vehicle (or of anything else) on `layer`
    Collider* Part(int layer) {
        GameObject* g = GameObject::Create("Part");
        g->layer = layer;
        return g->AddComponent<BoxCollider>(Vector3(1, 1, 1));
    }
    std::vector<double> Numbers() {
        std::vector<double> out;
        for (auto* n : FindObjectsOfType<ui::FloatingNumber>()) out.push_back(n->value);
        return out;
    }
};

// The gain is a fifth of the full value, and the result is held between 0 and full. Repair: 600 /
// 5 = 120, and 550 + 120 = 670 stops at 600. Fuel at -5 gains 52 and ends at 47, but at -100 a
// gain of 40 would still leave -60, so it ends at 0.
TEST_F(Packs, RepairFuelAndAmmoGiveAFifthOfTheFullValueClampedToIt) {
    struct Case {
        Type type;
        float* value;
        float* base;
        float full, now, shown, after;
    } cases[] = {
        // nearly full: the number shows the whole gain, the value stops at full
        {Type::Repair, &Vehicle::health, &Vehicle::baseHealth, 600, 550, 120, 600},
        // overdrawn: raised from below 0
        {Type::Fuel, &Vehicle::fuel, &Vehicle::baseFuel, 260, -5, 52, 47},
        {Type::Fuel, &Vehicle::fuel, &Vehicle::baseFuel, 200, -100, 40, 0},
        {Type::Ammo, &Vehicle::ammo, &Vehicle::baseAmmo, 100, 30, 20, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        *c.base = c.full;
        *c.value = c.now;
        taken.clear();
        Supplement* s = Pack(c.type);
        // The pack is destroyed during the ticks below; a Ref then tests false, where the raw
        // pointer would dangle.
        Ref<GameObject> g(s->gameObject());
        s->OnTriggerEnter(Part(3));
        EXPECT_FLOAT_EQ(*c.value, c.after);
        EXPECT_EQ(Numbers(), std::vector<double>{c.shown});
        EXPECT_EQ(taken, (std::vector<std::pair<int, int>>{{static_cast<int>(c.type), 0}}));
        Transform* bar = bars[static_cast<int>(c.type)]->transform();
        // Checked before any tick: the jump to 5 belongs to the pick-up itself, and the ticks
        // below bring the bar back to 1.
        EXPECT_FLOAT_EQ(bar->localScale().y, 5) << "the bar jumps";
        EXPECT_FALSE(g->activeSelf());
        Tick(30);
        EXPECT_FALSE(g) << "the pack is gone";
        EXPECT_NEAR(bar->localScale().y, 1, 1e-3f) << "and the bar has eased back";
        // Numbers left from this case would be counted in the next one, which expects exactly one.
        for (auto* n : FindObjectsOfType<ui::FloatingNumber>()) DestroyImmediate(n->gameObject());
    }
}

TEST_F(Packs, LootPaysHalfToAllOfTheStageValueTruncated) {
    // 15 * 0.5 = 7.5, and the fraction is dropped.
    EXPECT_EQ(Supplement::LootFor(15, 0.5f), 7);
    EXPECT_EQ(Supplement::LootFor(15, 1.0f), 15);
    // A fixed seed keeps the 300 draws the same from run to run, so the exact bounds below can't
    // fail by chance.
    Random::InitState(7);
    for (int i = 0; i < 300; ++i) Pack(Type::Loot)->OnTriggerEnter(Part(3));
    ASSERT_EQ(taken.size(), 300u);
    int lo = 100, hi = 0;
    for (auto [type, loot] : taken) {
        EXPECT_EQ(type, 3);
        lo = std::min(lo, loot);
        hi = std::max(hi, loot);
    }
    // Factors from 0.5 up to just under 1 give 7.5 to 14.99, hence 7 to 14. A 7 needs a factor
    // below 8/15 and a 14 one of at least 14/15, narrow bands that call for many draws.
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(hi, 14) << "15 takes a factor of exactly 1";
}

TEST_F(Packs, OnlyTheVehiclesOwnLayersCollectAndAPackGivesOnce) {
    // A repair is then worth 20, so one pick-up takes health from 10 to 30 and a second would show
    // as 50.
    Vehicle::baseHealth = 100;
    struct Case {
        int layer;
        bool collects;
    } cases[] = {{3, true}, {6, true}, {17, true}, {0, false}, {2, false}, {8, false}, {15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        Vehicle::health = 10;
        Supplement* s = Pack(Type::Repair);
        s->OnTriggerEnter(Part(c.layer));
        // The second touch comes before any tick, while the collected pack still exists but is
        // already inactive.
        s->OnTriggerEnter(Part(c.layer));
        EXPECT_FLOAT_EQ(Vehicle::health, c.collects ? 30 : 10);
        EXPECT_EQ(s->gameObject()->activeSelf(), !c.collects);
    }
}

TEST_F(Packs, TheFlightTakesFollowSpeedSecondsAndEndsAMetreAboveTheMovingTarget) {
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({0, 0, 0});
    Supplement* s = Pack(Type::Fuel, {4, 0, 10});
    // Half a second is 25 steps, so the 24 ticks below stop one step short of arrival.
    s->followSpeed = 0.5f;
    s->FollowTarget(target);
    Tick(12);
    // Moved halfway through the flight: a pack that aimed at the target's first position would
    // land 3 m behind.
    target->transform()->SetPosition({0, 0, 3}); // the vehicle drives on
    Tick(12);
    EXPECT_LT(s->t, 1);
    EXPECT_GT((s->transform()->position() - Vector3(0, 1, 3)).magnitude(), 0.05f);
    Tick(1); // 25 steps of 0.02 s
    EXPECT_NEAR((s->transform()->position() - Vector3(0, 1, 3)).magnitude(), 0, 1e-3f);
    target->transform()->SetPosition({0, 0, 5});
    Tick();
    EXPECT_NEAR((s->transform()->position() - Vector3(0, 1, 5)).magnitude(), 0, 1e-3f) << "it rides along";
    // A restart would put `t` back below 1 and send the pack off again.
    s->FollowTarget(target);
    EXPECT_GE(s->t, 1) << "a pack flies once";
}

TEST_F(Packs, APackInReachFliesOntoTheVehicleAndIsCollected) {
    Vehicle* v = MakeVehicle("Car");
    Vehicle::baseAmmo = 100;
    Vehicle::ammo = 10;
    Supplement* s = Pack(Type::Ammo, {2.5f, 1, 0});
    s->followSpeed = 0.3f;
    Ref<GameObject> pack(s->gameObject());
    // Nothing is called by hand here: the vehicle has to notice the pack, start its flight and
    // touch it. 60 ticks are 1.2 s, against a flight of 0.3 s.
    EXPECT_TRUE(TickUntil([&] { return !pack; }, 60)) << "collected within the flight";
    EXPECT_FLOAT_EQ(Vehicle::ammo, 30);
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_TRUE(v->gameObject()->activeSelf());
}

TEST_F(Packs, AFinishedRunTakesPacksOffTheRoadAndAFlyingOneGivesNothing) {
    GameObject* target = GameObject::Create("Target");
    Vehicle::baseHealth = 100;
    Vehicle::health = 10;
    Supplement* lying = Pack(Type::Repair, {3, 0, 40});
    Supplement* flying = Pack(Type::Repair, {3, 0, 10});
    flying->FollowTarget(target);
    Tick(5);
    Ref<GameObject> a(lying->gameObject()), b(flying->gameObject());
    finished = true;
    // `finished` is set before the touch, so the pack has to ask for the run's state on contact
    // and not rely on the next update to remove it.
    flying->OnTriggerEnter(Part(3)); // a touch in the step the run finished
    Tick();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_FLOAT_EQ(Vehicle::health, 10);
    EXPECT_TRUE(taken.empty());
}


TEST_F(Packs, EveryPackIsListedUntilItIsFreed) {
    auto listed = [](const Supplement* s) {
        return std::count(Supplement::All().begin(), Supplement::All().end(), s);
    };
    Supplement* onRoad = Pack(Type::Loot);
    {
        // No game object and no tick are involved, so listing must come from the constructor and
        // unlisting from the destructor at the end of this block.
        Supplement loose;
        EXPECT_EQ(listed(&loose), 1);
        EXPECT_EQ(listed(onRoad), 1);
    }
    // Looks for an entry other than onRoad; finding none also shows that `loose` left no dangling
    // pointer behind.
    EXPECT_EQ(Supplement::All().end(), std::find_if(Supplement::All().begin(), Supplement::All().end(),
                                                     [&](const Supplement* s) { return s != onRoad; }));
}

} // namespace
} // namespace vehicle_test

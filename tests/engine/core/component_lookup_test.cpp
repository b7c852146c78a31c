// Looking components up by type answers as dynamic_cast does, also once the answer is kept.
#include "tests/support/World.h"

using namespace engine;
using testing_support::World;

namespace {

class Hittable {
public:
    virtual ~Hittable() = default;
    virtual int Armour() const = 0;
};
class Body : public Behaviour {
public:
    int hp = 100;
};
// the interface sits after the component part, at an offset of its own
class Zombie final : public Body, public Hittable {
public:
    int Armour() const override { return 2; }
};
class Crate : public Behaviour, public Hittable {
public:
    int Armour() const override { return 7; }
};
class Lamp final : public Behaviour {};

using Lookup = World;

TEST_F(Lookup, ByTypeMatchesDynamicCastForEveryClassAndAsking) {
    GameObject* g = GameObject::Create("mixed");
    Zombie* z = g->AddComponent<Zombie>();
    Crate* c = g->AddComponent<Crate>();
    Lamp* l = g->AddComponent<Lamp>();
    GameObject* h = GameObject::Create("second");
    Crate* c2 = h->AddComponent<Crate>();
    Zombie* z2 = h->AddComponent<Zombie>();

    // twice over: the first answer is learnt by cast, the second comes from what was kept
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        for (const auto& comp : g->components()) {
            Component* k = comp.get();
            EXPECT_EQ(k->As<Hittable>(), dynamic_cast<Hittable*>(k));
            EXPECT_EQ(k->As<Body>(), dynamic_cast<Body*>(k));
            EXPECT_EQ(k->As<Zombie>(), dynamic_cast<Zombie*>(k));
            EXPECT_EQ(k->As<Lamp>(), dynamic_cast<Lamp*>(k));
            EXPECT_EQ(k->As<Transform>(), dynamic_cast<Transform*>(k));
            EXPECT_EQ(k->As<Behaviour>(), dynamic_cast<Behaviour*>(k));
        }
        EXPECT_EQ(g->GetComponent<Hittable>(), static_cast<Hittable*>(z));
        EXPECT_EQ(h->GetComponent<Hittable>(), static_cast<Hittable*>(c2));
        EXPECT_EQ(h->GetComponent<Hittable>()->Armour(), 7);
        EXPECT_EQ(h->GetComponent<Zombie>(), z2);
        EXPECT_EQ(g->GetComponent<Lamp>(), l);
        EXPECT_EQ(h->GetComponent<Lamp>(), nullptr);
        EXPECT_EQ(g->GetComponent<Transform>(), g->transform());
        EXPECT_EQ(g->GetComponents<Hittable>(), (std::vector<Hittable*>{z, c}));
        EXPECT_EQ(g->GetComponents<Body>(), (std::vector<Body*>{z}));
    }
}

} // namespace

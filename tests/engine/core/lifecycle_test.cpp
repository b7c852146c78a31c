/*
 * Steps a small world frame by frame with Tick and checks when component callbacks run, by reading
 * the strings that probes append to one shared log. Tests clear that log, or read only its end,
 * when earlier entries would get in the way. A probe gets its log after AddComponent returns, so
 * the state of its object at that moment decides whether Awake and OnEnable are recorded. Later
 * tests leave the log and check delayed destruction, transform parenting and the find functions.
 */
#include "tests/support/World.h"

using namespace engine;
using testing_support::Probe;
using testing_support::World;

namespace {

using Log_ = std::vector<std::string>;

// On an active object Awake and OnEnable have already run when the log is attached, so they leave
// no entry. Below an inactive parent they are still to come and are recorded. The probe keeps only
// a pointer, so the log must outlive it.
Probe* AddProbe(GameObject* g, Log_& log, const std::string& label) {
    Probe* p = g->AddComponent<Probe>();
    p->log = &log;
    p->label = label;
    return p;
}

// Creates another object from its first Update.
class Spawner : public Behaviour {
public:
    // Must be set before the first Tick, since Update writes through it without a check.
    Log_* log = nullptr;
    Probe* spawned = nullptr;
    void Update() override {
        // The pointer doubles as the done flag. Without it every frame would create another child
        // and add another entry.
        if (spawned) return;
        GameObject* g = GameObject::Create("child");
        // the log pointer is set after Awake, so Awake/OnEnable of the child go unrecorded
        spawned = g->AddComponent<Probe>();
        // Attached before this Update returns, in time to record the child's Start in the next
        // frame.
        spawned->log = log;
        spawned->label = "C";
        log->push_back("S.Spawned");
    }
};

} // namespace

class Lifecycle : public World {};

TEST_F(Lifecycle, CallsComeInOrderAndStartPrecedesFirstUpdate) {
    Log_& log = calls;
    GameObject* g = GameObject::Create("a");
    Probe* p = g->AddComponent<Probe>();
    // Awake and OnEnable ran inside AddComponent, before the log was attached
    EXPECT_TRUE(p->awakened());
    p->log = &log;
    Tick();
    // Guards the two index reads below.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "P.Start");
    EXPECT_EQ(log[1], "P.Update");
    EXPECT_EQ(p->lateUpdates, 1);
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsNextFrameBeforeItsUpdate) {
    Log_& log = calls;
    auto* s = GameObject::Create("spawner")->AddComponent<Spawner>();
    s->log = &log;
    Tick();
    ASSERT_NE(s->spawned, nullptr);
    EXPECT_EQ(s->spawned->updates, 0) << "a new object must not update in the frame that made it";
    Tick();
    // The whole log is compared, so this also shows that the spawner added nothing in its second
    // frame.
    EXPECT_EQ(log, (Log_{"S.Spawned", "C.Start", "C.Update"}));
}

TEST_F(Lifecycle, InactiveObjectsAwakeOnlyWhenActivated) {
    Log_& log = calls;
    GameObject* parent = GameObject::Create("parent");
    // Turned off before the child exists, so the child is never active and its Awake has to wait.
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent->transform());
    AddProbe(child, log, "C");
    EXPECT_FALSE(child->activeInHierarchy());
    Tick(3);
    EXPECT_TRUE(log.empty());

    parent->SetActive(true);
    // Both calls run inside SetActive, with no Tick needed; Start is left to the next frame.
    EXPECT_EQ(log, (Log_{"C.Awake", "C.OnEnable"}));
    Tick();
    EXPECT_EQ(log.back(), "C.Update");
    log.clear();

    parent->SetActive(false);
    EXPECT_EQ(log, (Log_{"C.OnDisable"}));
    Tick(2);
    EXPECT_EQ(log.size(), 1u) << "an inactive object gets no updates";
    parent->SetActive(true);
    EXPECT_EQ(log.back(), "C.OnEnable") << "Awake and Start run only once";
    Tick();
    EXPECT_EQ(log.back(), "C.Update");
}

TEST_F(Lifecycle, DisabledBehaviourStartsWhenFirstEnabled) {
    Log_& log = calls;
    Probe* p = AddProbe(GameObject::Create("a"), log, "P");
    p->SetEnabled(false);
    // Drops whatever switching the probe off wrote. Awake ran back in AddProbe, so it is absent
    // from the final list too.
    log.clear();
    Tick(2);
    EXPECT_TRUE(log.empty());
    p->SetEnabled(true);
    Tick();
    EXPECT_EQ(log, (Log_{"P.OnEnable", "P.Start", "P.Update"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrame) {
    Log_& log = calls;
    GameObject* g = GameObject::Create("doomed");
    GameObject* child = GameObject::Create("kid", g->transform());
    Probe* p = AddProbe(g, log, "P");
    // A Ref can still be asked after its object is gone; the raw pointers must not be used after
    // the second Tick.
    Ref<GameObject> ref(g);
    Ref<GameObject> childRef(child);
    Ref<Probe> probeRef(p);
    Tick();

    Destroy(g);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    Tick();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef) << "children die with their parent";
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
    ASSERT_GE(log.size(), 2u);
    // Read from the end, because Start and Update entries of the earlier frames come first.
    EXPECT_EQ(log[log.size() - 2], "P.OnDisable");
    EXPECT_EQ(log.back(), "P.OnDestroy");
}

TEST_F(Lifecycle, DestroyComponentKeepsObjectAndDelayedDestroyWaits) {
    GameObject* g = GameObject::Create("keeper");
    Probe* p = g->AddComponent<Probe>();
    Ref<Probe> pr(p);
    Destroy(p);
    Tick();
    EXPECT_FALSE(pr);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_EQ(g->GetComponent<Probe>(), nullptr);

    Ref<GameObject> gr(g);
    Destroy(g, 0.5f);
    Tick(20); // 0.33 s
    EXPECT_TRUE(gr);
    // Forty frames make about 0.67 s, past the 0.5 s delay.
    Tick(20);
    EXPECT_FALSE(gr);
}

TEST_F(Lifecycle, TransformHierarchyAndPoses) {
    GameObject* root = GameObject::Create("Vehicle");
    root->transform()->SetPosition({10, 0, 5});
    root->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* list = GameObject::Create("ModuleList", root->transform());
    GameObject* weapon = GameObject::Create("Weapon", list->transform());
    weapon->transform()->SetLocalPosition({0, 1, 2});

    EXPECT_EQ(root->transform()->Find("ModuleList/Weapon"), weapon->transform());
    EXPECT_EQ(root->transform()->Find("ModuleList/Nope"), nullptr);
    // local +z of a parent turned 90 degrees about y points along world +x
    Vector3 w = weapon->transform()->position();
    // ModuleList adds no offset or turn of its own, so the local (0, 1, 2) turns into (2, 1, 0),
    // and adding (10, 0, 5) gives (12, 1, 5).
    EXPECT_NEAR(w.x, 12, 1e-4);
    EXPECT_NEAR(w.y, 1, 1e-4);
    EXPECT_NEAR(w.z, 5, 1e-4);

    // re-parenting keeps the world pose, or the local one
    weapon->transform()->SetParent(nullptr, true);
    EXPECT_NEAR(weapon->transform()->position().x, 12, 1e-4);
    weapon->transform()->SetParent(root->transform(), false);
    // the local (12, 1, 5) now sits under the turned root: (10 + 5, 1, 5 - 12)
    EXPECT_NEAR(weapon->transform()->position().x, 15, 1e-4);
    EXPECT_NEAR(weapon->transform()->position().z, -7, 1e-4);
    // ModuleList holds index 0; a newly attached child goes to the end.
    EXPECT_EQ(weapon->transform()->GetSiblingIndex(), 1);
    EXPECT_EQ(root->transform()->childCount(), 2);

    // a transform cannot become its own descendant's child
    root->transform()->SetParent(weapon->transform());
    // The request is refused and the root stays parentless; a cycle would leave walks up the
    // parents without an end.
    EXPECT_EQ(root->transform()->parent(), nullptr);

    Vector3 back = root->transform()->InverseTransformPoint(root->transform()->TransformPoint({1, 2, 3}));
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.z, 3, 1e-4);

    GameObject* eye = GameObject::Create("eye");
    eye->transform()->LookAt({5, 0, 0});
    EXPECT_NEAR(eye->transform()->forward().x, 1, 1e-5);
}

TEST_F(Lifecycle, FindsByTagTypeAndSkipsInactive) {
    GameObject* a = GameObject::Create("a");
    a->tag = "Player";
    GameObject* b = GameObject::Create("b");
    b->AddComponent<Probe>();
    GameObject* c = GameObject::Create("c", b->transform());
    c->AddComponent<Probe>();
    c->SetActive(false);

    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    EXPECT_EQ(FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 2u);
    EXPECT_EQ(b->GetComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(b->GetComponentsInChildren<Probe>(true).size(), 2u);
    // The search begins at the object itself, so it finds c's own probe before the one on its
    // parent b.
    EXPECT_EQ(c->GetComponentInParent<Probe>(true), c->GetComponent<Probe>());
    a->SetActive(false);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
}

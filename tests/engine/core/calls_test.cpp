/*
 * Checks the ways a component gets called later or by name: timed invokes, messages through the
 * object tree, and coroutines. Counter and Routines record what ran, and the tests advance the
 * world by whole frames of 1/60 s and compare the records. Much of it is about endings:
 * cancelling, deactivating or destroying must leave no pending call or routine behind.
 */
#include "tests/support/World.h"

using namespace engine;
using testing_support::Probe;
using testing_support::World;

namespace {

class Counter : public Behaviour {
public:
    int ticks = 0;
    std::vector<float> times;
    void Tick() {
        ++ticks;
        times.push_back(Time::time);
    }
    // Lists Tick under its name, which is what lets Invoke find it from the string "Tick".
    DEADLINE_METHODS(Counter, Behaviour, DEADLINE_METHOD(Counter, Tick))
};

class Routines : public Behaviour {
public:
    std::vector<std::string> log;
    // Each wait is followed by a log entry, so the last entry tells which wait the routine has got
    // past.
    Coroutine Steps() {
        log.push_back("first");
        co_await NextFrame{};
        log.push_back("second");
        co_await WaitForSeconds{0.5f};
        log.push_back("after 0.5 s");
        co_await WaitForSecondsRealtime{0.25f};
        log.push_back("after real 0.25 s");
        co_await WaitForFixedUpdate{};
        log.push_back(Time::inFixedTimeStep ? "in fixed step" : "outside fixed step");
    }
    bool flag = false;
    Coroutine Gate() {
        // The lambda reads flag through this, so the routine must not outlive its component.
        co_await WaitUntil{[this] { return flag; }};
        log.push_back("gate open");
    }
    Coroutine Child() {
        co_await NextFrame{};
        co_await NextFrame{};
        log.push_back("child done");
    }
    Coroutine Parent() {
        co_await Child();
        log.push_back("parent done");
    }
    // Logs before it waits, so starting it adds one entry and n further frames add n more.
    Coroutine Forever() {
        for (;;) {
            log.push_back("tick");
            co_await NextFrame{};
        }
    }
};

} // namespace

class Calls : public World {};

TEST_F(Calls, InvokeFiresAfterItsDelayOnScaledTime) {
    Counter* c = GameObject::Create("c")->AddComponent<Counter>();
    c->Invoke("Tick", 0.5f);
    EXPECT_TRUE(c->IsInvoking("Tick"));
    // 0.5 s is 30 frames, so the call must still be pending after 29.
    Tick(29); // 0.483 s
    EXPECT_EQ(c->ticks, 0);
    Tick(1);
    EXPECT_EQ(c->ticks, 1);
    EXPECT_FALSE(c->IsInvoking());

    // 0.1 s is 6 frames; the seventh tick further down leaves room for rounding.
    c->Invoke("Tick", 0.1f);
    Time::timeScale = 0;
    Tick(60);
    EXPECT_EQ(c->ticks, 1) << "scheduled calls halt at time scale 0";
    Time::timeScale = 1;
    Tick(7);
    EXPECT_EQ(c->ticks, 2);
}

TEST_F(Calls, InvokeRepeatingFirstCallImmediateAndCancelByName) {
    Counter* c = GameObject::Create("c")->AddComponent<Counter>();
    c->InvokeRepeating("Tick", 0, 0.25f);
    Tick(); // the first call falls due in the first frame
    EXPECT_EQ(c->ticks, 1);
    // 0.25 s is 15 frames, so 60 frames hold four calls.
    Tick(60); // one second later: four more
    EXPECT_EQ(c->ticks, 5);
    c->CancelInvoke("Tick");
    Tick(60);
    EXPECT_EQ(c->ticks, 5);

    Log::Capture capture;
    // An unknown name is reported in the log when asked for and does not stop the test.
    c->Invoke("NoSuchMethod", 0);
    EXPECT_EQ(capture.Count("NoSuchMethod"), 1);
}

TEST_F(Calls, InvokesDieWithTheirComponent) {
    Counter* c = GameObject::Create("c")->AddComponent<Counter>();
    c->InvokeRepeating("Tick", 0.1f, 0.1f);
    // Destroyed before the first call at 0.1 s, so the schedule has to be dropped along with the
    // component.
    Destroy(c->gameObject());
    Tick(30); // must not call into a freed component
    EXPECT_EQ(runtime.invokeCount(), 0u);
}

TEST_F(Calls, MessagesGoUpAndDownAndSkipInactive) {
    std::vector<std::string>& log = calls;
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", root->transform());
    GameObject* leaf = GameObject::Create("leaf", mid->transform());
    GameObject* off = GameObject::Create("off", root->transform());
    for (auto [g, l] : {std::pair{root, "R"}, {mid, "M"}, {leaf, "L"}, {off, "O"}}) {
        Probe* p = g->AddComponent<Probe>();
        p->log = &log;
        p->label = l;
    }
    off->SetActive(false);
    mid->GetComponent<Probe>()->SetEnabled(false); // disabled components still receive
    // Drops whatever the probes logged while the tree was being set up.
    log.clear();

    leaf->SendMessageUpwards("Hit", 3.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"L.Hit", "M.Hit", "R.Hit"}));
    EXPECT_EQ(root->GetComponent<Probe>()->received, std::vector<float>{3.0f});
    log.clear();

    root->BroadcastMessage("Ping");
    // Parents come before their children, and the inactive branch is left out.
    EXPECT_EQ(log, (std::vector<std::string>{"R.Ping", "M.Ping", "L.Ping"}));
    log.clear();

    root->SendMessage("Hit", 2); // an int reaches a float method
    EXPECT_EQ(root->GetComponent<Probe>()->received.back(), 2.0f);
    off->SendMessage("Ping");
    root->SendMessage("NobodyListens");
    // This one entry also covers the two sends before it: an inactive object ignores a direct
    // message, and a message without a receiver does nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"R.Hit"}));
}

TEST_F(Calls, RoutineKindsResumeWhenTheirWaitIsOver) {
    Routines* r = GameObject::Create("r")->AddComponent<Routines>();
    CoroutineHandle h = r->StartCoroutine(r->Steps());
    EXPECT_EQ(r->log, (std::vector<std::string>{"first"})) << "the first step runs inside StartCoroutine";
    EXPECT_TRUE(h.IsRunning());
    Tick();
    EXPECT_EQ(r->log.back(), "second");
    Tick(29);
    EXPECT_EQ(r->log.back(), "second");
    Tick(1);
    EXPECT_EQ(r->log.back(), "after 0.5 s");

    Time::timeScale = 0; // real-time waits go on at time scale 0
    // 0.25 s of real time is 15 frames, with one to spare.
    Tick(16);
    EXPECT_EQ(r->log.back(), "after real 0.25 s");
    Time::timeScale = 1;
    // A single frame need not contain a fixed step, so the routine gets three frames to meet one.
    Tick(3);
    EXPECT_EQ(r->log.back(), "in fixed step");
    EXPECT_FALSE(h.IsRunning());

    r->StartCoroutine(r->Gate());
    Tick(5);
    EXPECT_NE(r->log.back(), "gate open");
    r->flag = true;
    Tick();
    EXPECT_EQ(r->log.back(), "gate open");

    r->StartCoroutine(r->Parent());
    // The child waits two frames. The parent resumes one frame after the child ends, not within
    // the same one.
    Tick(2);
    EXPECT_EQ(r->log.back(), "child done");
    Tick();
    EXPECT_EQ(r->log.back(), "parent done");
}

TEST_F(Calls, RoutinesStopWithHandleObjectDeactivationAndDestroy) {
    Routines* r = GameObject::Create("r")->AddComponent<Routines>();
    auto count = [&] { return std::count(r->log.begin(), r->log.end(), "tick"); };

    CoroutineHandle h = r->StartCoroutine(r->Forever());
    Tick(3);
    // One entry from the start itself plus three frames.
    EXPECT_EQ(count(), 4);
    r->StopCoroutine(h);
    Tick(3);
    EXPECT_EQ(count(), 4);

    r->StartCoroutine(r->Forever());
    r->gameObject()->SetActive(false);
    r->gameObject()->SetActive(true);
    Tick(3);
    // Four earlier entries plus the one logged at the start; activating the object again does not
    // resume the routine.
    EXPECT_EQ(count(), 5) << "deactivating the object ends its routines";

    r->StartCoroutine(r->Forever());
    r->StartCoroutine(r->Forever());
    // The stopped and the deactivated routines are no longer counted, just the two new ones.
    EXPECT_EQ(runtime.coroutineCount(), 2u);
    Destroy(r->gameObject());
    Tick(2);
    EXPECT_EQ(runtime.coroutineCount(), 0u);

    // a routine created but never started does nothing
    Routines* q = GameObject::Create("q")->AddComponent<Routines>();
    { Coroutine unused = q->Forever(); }
    // The body waits for StartCoroutine, so creating and dropping the routine must not log the
    // first "tick".
    EXPECT_TRUE(q->log.empty());
}

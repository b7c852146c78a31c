/*
 * Checks how an animator turns its controller's layers, states and transitions into poses, events
 * and root motion. A test fills the shared controller with states and hand-made clips, binds it
 * with MakeAnimator, steps frames with Tick, then reads back the state, the transforms or the
 * logged calls. Frames last 0.02 s unless a test changes that, so 50 frames are one second of clip
 * time. Two tests build separate animators in a loop instead, because their cases differ in
 * parameter type or in clock.
 */
#include "engine/anim/Animator.h"

#include "tests/support/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace engine;
using testing_support::Probe;

namespace {

// The clip gets no curves, events or root velocity here; a test adds what it needs before playing
// it. A bare clip still has a length, which is enough for a state to time its exit.
std::shared_ptr<AnimationClip> Clip(const char* name, float length, bool loop) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    return c;
}

/// A figure with a child "Body/Arm" and an animator whose controller the test fills.
class AnimatorTest : public testing_support::World {
protected:
    void SetUp() override {
        frameTime = 0.02f;
        root = GameObject::Create("Figure");
        // The names matter: curve and bone paths are looked up from the figure downwards, so the
        // arm is "Body/Arm" and the figure's own name is not part of the path.
        body = GameObject::Create("Body", root->transform())->transform();
        arm = GameObject::Create("Arm", body)->transform();
        probe = root->AddComponent<Probe>();
        // Event calls on the probe land in this list as text such as "P.Ping", which Calls then
        // counts.
        probe->log = &calls;
        ctrl = std::make_shared<AnimatorController>();
    }
    // Fill ctrl before calling this, since Rebind runs here against the layers and parameters it
    // holds at that moment.
    Animator* MakeAnimator() {
        animator = root->AddComponent<Animator>();
        animator->controller = ctrl;
        animator->Rebind();
        return animator;
    }
    // Counts entries equal to the whole text, so "P.Ping" does not match a longer entry that
    // contains it.
    int Calls(const std::string& what) const { return static_cast<int>(std::count(calls.begin(), calls.end(), what)); }

    GameObject* root = nullptr;
    Transform* body = nullptr;
    Transform* arm = nullptr;
    Probe* probe = nullptr;
    Animator* animator = nullptr;
    std::shared_ptr<AnimatorController> ctrl;
};

TEST_F(AnimatorTest, TriggerIsConsumedOnceAndWaitsUntilUsed) {
    auto jump = Clip("Jump", 0.2f, false);
    ctrl->parameters = {{"Jump", AnimatorParameterType::Trigger}};
    AnimatorLayer base;
    base.states = {{"Idle", Clip("Idle", 1, true)}, {"Jump", jump}};
    // The fields are the target state, the conditions, whether to wait for an exit time, that exit
    // time as a share of the clip, and the fade length in seconds. Here the trigger alone decides
    // and the switch takes no time.
    base.states[0].transitions = {{"Jump", {{ConditionMode::If, "Jump"}}, false, 1, 0}};
    // No condition but an exit time of 1, so the state leaves once its 0.2 s clip has played
    // through.
    base.states[1].transitions = {{"Idle", {}, true, 1, 0}};
    ctrl->layers = {base};
    MakeAnimator();

    Tick();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    animator->SetTrigger("Jump");
    Tick();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Jump"));
    EXPECT_FALSE(animator->GetBool("Jump")) << "taking the transition consumed the trigger";
    Tick(11); // past the jump's end: back to idle, and no second jump
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    Tick(20);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    // a trigger set where no transition uses it stays set until one does
    animator->Play("Jump");
    animator->SetTrigger("Jump");
    // 0.06 s into the 0.2 s jump. The one transition out of Jump has no condition, so nothing here
    // may use up the trigger.
    Tick(3);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Jump"));
    EXPECT_TRUE(animator->GetBool("Jump"));
    // 13 frames after Play make 0.26 s. Jump ended at about 0.2 s, and the new jump has run for
    // too short a time to end before the checks below.
    Tick(10); // Jump ends -> Idle -> the waiting trigger fires at once
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Jump"));
    EXPECT_FALSE(animator->GetBool("Jump"));
}

TEST_F(AnimatorTest, ConditionsOnNumbersAndBools) {
    struct Case {
        ConditionMode mode;
        AnimatorParameterType type;
        float value;
        float threshold;
        bool moves;
    };
    // The pair 0.3 against 0.3 pins Greater as strict. Integers and bools are stored as floats
    // here and converted when the parameter is set below.
    const Case cases[] = {
        {ConditionMode::Greater, AnimatorParameterType::Float, 0.31f, 0.3f, true},
        {ConditionMode::Greater, AnimatorParameterType::Float, 0.3f, 0.3f, false},
        {ConditionMode::Less, AnimatorParameterType::Float, 0.2f, 0.3f, true},
        {ConditionMode::Equals, AnimatorParameterType::Int, 2, 2, true},
        {ConditionMode::NotEqual, AnimatorParameterType::Int, 2, 2, false},
        {ConditionMode::If, AnimatorParameterType::Bool, 1, 0, true},
        {ConditionMode::IfNot, AnimatorParameterType::Bool, 1, 0, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        // A controller per case, because the type of the parameter "P" changes from one case to
        // the next.
        auto ctl = std::make_shared<AnimatorController>();
        ctl->parameters = {{"P", c.type}};
        AnimatorLayer l;
        // States without a clip are enough, as only the state's name is checked.
        l.states = {{"A"}, {"B"}};
        // No exit time and no fade, so the single Tick below is enough to decide whether B becomes
        // the current state.
        l.states[0].transitions = {{"B", {{c.mode, "P", c.threshold}}, false, 1, 0}};
        ctl->layers = {l};
        GameObject* g = GameObject::Create("G");
        auto* a = g->AddComponent<Animator>();
        a->controller = ctl;
        a->Rebind();
        if (c.type == AnimatorParameterType::Bool) a->SetBool("P", c.value != 0);
        else if (c.type == AnimatorParameterType::Int) a->SetInteger("P", static_cast<int>(c.value));
        else a->SetFloat("P", c.value);
        Tick();
        EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("B"), c.moves);
    }
}

// A layer above the base moves the result from what lies below it towards its own value by its
// weight. Where the lower layer has no curve for a property, the blend starts from the rest value,
// here an arm scale of 1.
TEST_F(AnimatorTest, LayersBlendByWeight) {
    auto low = Clip("Low", 1, true);
    low->SetCurve("Body", ClipProperty::PositionY, {{0, 1}, {1, 1}});
    auto high = Clip("High", 1, true);
    high->SetCurve("Body", ClipProperty::PositionY, {{0, 3}, {1, 3}});
    high->SetCurve("Body/Arm", ClipProperty::ScaleX, {{0, 2}, {1, 2}});
    AnimatorLayer l0, l1;
    l0.states = {{"Low", low}};
    l1.name = "Attack";
    l1.states = {{"High", high}};
    ctrl->layers = {l0, l1};
    MakeAnimator();
    EXPECT_EQ(animator->GetLayerIndex("Attack"), 1);

    struct Case {
        float weight, y, armScale;
    };
    // At weight 0.5 the body goes from 1 towards 3 and gets 2, and the arm goes from its rest
    // scale 1 towards 2 and gets 1.5.
    for (const Case& c : {Case{0, 1, 1}, Case{0.5f, 2, 1.5f}, Case{1, 3, 2}}) {
        SCOPED_TRACE(c.weight);
        animator->SetLayerWeight(1, c.weight);
        Tick();
        EXPECT_NEAR(body->localPosition().y, c.y, 1e-4f);
        EXPECT_NEAR(arm->localScale().x, c.armScale, 1e-4f);
    }
    animator->SetLayerWeight(0, 0.2f);
    EXPECT_EQ(animator->GetLayerWeight(0), 1) << "the base layer always plays in full";
    // Weights are clamped, so 7 is stored as 1.
    animator->SetLayerWeight(1, 7);
    EXPECT_EQ(animator->GetLayerWeight(1), 1);
}

// An event belongs to one pass of its clip: it is called when playback crosses its time, including
// time 0 at the start of a pass, and is due again only when the clip loops.
TEST_F(AnimatorTest, EventsFireOncePerPass) {
    auto loop = Clip("Loop", 1, true);
    loop->AddEvent(0, "Ping");
    loop->AddEvent(0.5f, "Hit", 2.5f);
    auto once = Clip("Once", 1, false);
    once->AddEvent(0.25f, "Ping");
    AnimatorLayer l;
    l.states = {{"Loop", loop}, {"Once", once}};
    ctrl->layers = {l};
    MakeAnimator();

    Tick(120); // 2.4 s: passes start at 0, 1, 2; middles at 0.5 and 1.5
    EXPECT_EQ(Calls("P.Ping"), 3);
    EXPECT_EQ(Calls("P.Hit"), 2);
    // The third argument of AddEvent travels with the call; both hits delivered 2.5.
    EXPECT_EQ(probe->received, (std::vector<float>{2.5f, 2.5f}));

    // one long step crosses several passes and still calls each event once per pass
    calls.clear();
    // Play restarts the state even though it is already the current one. From 0 to 3.2 s there are
    // starts at 0, 1, 2 and 3 and middles at 0.5, 1.5 and 2.5. Carrying on from 2.4 s to 5.6 s
    // would give three pings and four hits instead.
    animator->Play("Loop");
    animator->Advance(3.2f);
    EXPECT_EQ(Calls("P.Ping"), 4);
    EXPECT_EQ(Calls("P.Hit"), 3);

    // a clip that does not loop calls its events once, however long it is held
    calls.clear();
    animator->Play("Once");
    // 4 s on a 1 s clip, so the state is held at its end for three seconds.
    Tick(200);
    EXPECT_EQ(Calls("P.Ping"), 1);
}

TEST_F(AnimatorTest, RootMotionMovesByClipVelocityTimesStateSpeed) {
    auto walk = Clip("Walk", 1, true);
    walk->rootVelocity = {0, 0, 1.5f};
    AnimatorLayer l;
    // The third field is the state's speed. It scales root motion too: 1.5 units per second times
    // 2 gives 3.
    l.states = {{"Walk", walk, 2}};
    ctrl->layers = {l};
    MakeAnimator();
    root->transform()->SetEulerAngles({0, 90, 0}); // facing +x
    Tick(50);
    EXPECT_EQ(root->transform()->position(), Vector3(0, 0, 0)) << "root motion is off by default";
    animator->applyRootMotion = true;
    Tick(50);
    // The clip moves along the figure's own forward axis, which the 90 degree turn points along
    // +x. One second at 3 units per second therefore ends at x = 3 and z = 0.
    Vector3 p = root->transform()->position();
    EXPECT_NEAR(p.x, 3, 1e-3f);
    EXPECT_NEAR(p.z, 0, 1e-3f);
    // a handler takes the motion instead of the transform
    Vector3 handed{};
    // With a handler set, the motion is passed on in world axes and the transform is left alone:
    // 25 frames hand over 0.5 s * 3 = 1.5 along x while the position stays at 3.
    animator->onAnimatorMove = [&](Vector3 d, Quaternion) { handed += d; };
    Tick(25);
    EXPECT_NEAR(handed.x, 1.5f, 1e-3f);
    EXPECT_NEAR(root->transform()->position().x, 3, 1e-3f);
}

TEST_F(AnimatorTest, CurvesOnChildPathsAndPauseWhenDisabled) {
    auto clip = Clip("Swing", 1, false);
    clip->SetPositionCurve("Body", {{0, {0, 0, 0}}, {1, {2, 4, 0}}});
    clip->SetRotationCurve("Body/Arm", {{0, {0, 0, 0}}, {1, {0, 90, 0}}});
    // The arm is switched off by a curve, at the key at 0.7 s.
    clip->SetCurve("Body/Arm", ClipProperty::Active, {{0, 1}, {0.7f, 0}});
    AnimatorLayer l;
    l.states = {{"Rest"}, {"Swing", clip}};
    ctrl->layers = {l};
    MakeAnimator();
    animator->Play("Swing");
    // No frame has run since Play, so this also shows that the state changes at once and not at
    // the next Tick.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Swing"));
    // Half of the 1 s clip: the body is halfway to (2, 4, 0) and the arm has turned 45 of its 90
    // degrees.
    Tick(25);
    EXPECT_NEAR(body->localPosition().x, 1, 1e-4f);
    EXPECT_NEAR(body->localPosition().y, 2, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(arm->localRotation(), Quaternion::Euler(0, 45, 0)), 0, 0.05f);
    // At 0.5 s the key at 0.7 s is still ahead. The arm must stay active until then, although a
    // straight line between 1 and 0 would already be down to about 0.29.
    EXPECT_TRUE(arm->gameObject()->activeSelf());

    animator->SetEnabled(false);
    // A full second, long enough to finish the clip if a disabled animator still advanced.
    Tick(50);
    EXPECT_NEAR(body->localPosition().x, 1, 1e-4f) << "paused where it stands";
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
    animator->SetEnabled(true);
    // The remaining 0.5 s brings the clip to exactly 1 s. It does not loop, so it holds its last
    // values and does not return to the first.
    Tick(25);
    EXPECT_NEAR(body->localPosition().x, 2, 1e-4f);
    EXPECT_FALSE(arm->gameObject()->activeSelf());
}

TEST_F(AnimatorTest, CrossFadeBlendsTheTwoStates) {
    auto a = Clip("A", 1, true);
    a->SetCurve("Body", ClipProperty::PositionX, {{0, 0}, {1, 0}});
    auto b = Clip("B", 1, true);
    b->SetCurve("Body", ClipProperty::PositionX, {{0, 10}, {1, 10}});
    ctrl->parameters = {{"Go", AnimatorParameterType::Bool}};
    AnimatorLayer l;
    l.states = {{"A", a}, {"B", b}};
    // The last field makes this a 0.2 s fade, during which both states are sampled and mixed.
    l.states[0].transitions = {{"B", {{ConditionMode::If, "Go"}}, false, 1, 0.2f}};
    ctrl->layers = {l};
    MakeAnimator();
    Tick();
    animator->SetBool("Go", true);
    Tick(); // transition taken
    EXPECT_TRUE(animator->IsInTransition(0));
    // Until the fade is over the old state remains the current one, and the new one is reported as
    // next.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("A"));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("B"));
    // The frame that took the transition added no fade time, so these five make the share 0.1 /
    // 0.2 and the position halfway from 0 to 10.
    Tick(5); // 0.1 s into a 0.2 s fade
    EXPECT_NEAR(body->localPosition().x, 5, 1e-3f);
    Tick(5);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_NEAR(body->localPosition().x, 10, 1e-4f);
}

TEST_F(AnimatorTest, FadesBetweenStatesThatAnimateDifferentBones) {
    // A moves the body only; B only scales the arm, and is first sampled during the fade
    body->SetLocalPosition({1, 0, 0});
    auto a = Clip("A", 1, true);
    a->SetCurve("Body", ClipProperty::PositionX, {{0, 5}, {1, 5}});
    auto b = Clip("B", 1, true);
    b->SetCurve("Body/Arm", ClipProperty::ScaleX, {{0, 3}, {1, 3}});
    ctrl->parameters = {{"Go", AnimatorParameterType::Bool}};
    AnimatorLayer l;
    l.states = {{"A", a}, {"B", b}};
    l.states[0].transitions = {{"B", {{ConditionMode::If, "Go"}}, false, 1, 0.2f}};
    ctrl->layers = {l};
    MakeAnimator();
    Tick();
    EXPECT_NEAR(body->localPosition().x, 5, 1e-4f);
    animator->SetBool("Go", true);
    // The first of the six frames takes the transition and the other five run the fade to its
    // middle. Each bone is animated by just one state, so the rest pose stands in for the other:
    // the body goes from 5 to 1 and the arm from 1 to 3.
    Tick(6); // 0.1 s into the 0.2 s fade
    EXPECT_NEAR(body->localPosition().x, 3, 1e-3f) << "the body eases back toward its rest place";
    EXPECT_NEAR(arm->localScale().x, 2, 1e-3f) << "the arm grows from its rest scale";
    Tick(10);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_NEAR(arm->localScale().x, 3, 1e-4f);

    // a new controller binds afresh, against the rest pose first seen
    auto other = std::make_shared<AnimatorController>();
    auto c = Clip("C", 1, true);
    c->SetCurve("Body", ClipProperty::PositionY, {{0, 2}, {1, 2}});
    c->SetCurve("Body/Arm", ClipProperty::ScaleX, {{0, 4}, {1, 4}});
    AnimatorLayer l0, l1;
    l0.states = {{"Idle"}};
    l1.states = {{"C", c}};
    l1.defaultWeight = 0.5f;
    other->layers = {l0, l1};
    // Assigned without calling Rebind, so the next Tick has to notice the change by itself.
    animator->controller = other;
    Tick();
    // The base state has no clip, so layer 1 blends from the rest pose: halfway from 0 to 2 for
    // the body. The arm stood at scale 3 when the controller changed; starting from that instead
    // of 1 would give 3.5 below.
    EXPECT_NEAR(body->localPosition().y, 1, 1e-4f);
    EXPECT_NEAR(arm->localScale().x, 2.5f, 1e-4f) << "halfway from the rest scale 1 to 4";
}

TEST_F(AnimatorTest, BlendTreeMixesTheMotionsAroundTheParameter) {
    // Both keys hold the same turn, so the pose does not depend on where in the clip the frame
    // falls.
    auto pose = [](const char* name, float turn, float forward) {
        auto c = Clip(name, 1, true);
        c->SetCurve("Body/Arm", ClipProperty::RotationZ, {{0, turn}, {1, turn}});
        c->rootVelocity = {0, 0, forward};
        return c;
    };
    ctrl->parameters = {{"InputH", AnimatorParameterType::Float}};
    AnimatorLayer l;
    AnimatorState steer{"Steer"};
    steer.blendParameter = "InputH";
    // The motions are listed by rising threshold, and the parameter picks the two neighbours to
    // mix.
    steer.blendTree = {{-1, pose("Left", 30, 1)}, {0, pose("Ahead", 0, 2)}, {1, pose("Right", -30, 1)}};
    l.states = {steer};
    ctrl->layers = {l};
    MakeAnimator();
    animator->applyRootMotion = true;
    struct Case {
        float input, armZ, forward;
    };
    // For 0.5 the mix is half Ahead and half Right: 0 and -30 degrees give -15, speeds 2 and 1
    // give 1.5. An input of -4 lies beyond the first threshold and plays Left in full.
    for (Case c : {Case{0, 0, 2}, Case{0.5f, -15, 1.5f}, Case{-1, 30, 1}, Case{-4, 30, 1}, Case{0.25f, -7.5f, 1.75f}}) {
        SCOPED_TRACE(c.input);
        animator->SetFloat("InputH", c.input);
        Tick();
        float z = arm->localEulerAngles().z;
        // Angles may read back in 0 to 360, so -15 can come back as 345 and is folded before
        // comparing.
        if (z > 180) z -= 360;
        EXPECT_NEAR(z, c.armZ, 1e-3f);
        // The mixed speed shows as one frame's root motion, for example 1.5 * 0.02 = 0.03.
        EXPECT_NEAR(animator->deltaPosition().magnitude(), c.forward * frameTime, 1e-5f);
    }
}

TEST_F(AnimatorTest, BadNamesWarnOnceAndDoNothing) {
    auto clip = Clip("Ghost", 1, true);
    clip->SetCurve("Nowhere/Bone", ClipProperty::PositionX, {{0, 5}});
    clip->SetCurve("Body", ClipProperty::PositionX, {{0, 2}});
    ctrl->parameters = {{"Speed", AnimatorParameterType::Float}};
    AnimatorLayer l;
    l.states = {{"Ghost", clip}};
    ctrl->layers = {l};
    // Created before the animator so that warnings raised while binding are captured too.
    Log::Capture log;
    MakeAnimator();
    for (int i = 0; i < 3; ++i) {
        animator->Play("Gohst");
        animator->SetFloat("Sped", 1);
        animator->SetTrigger("Sped");
        animator->SetBool("Nope", true);
    }
    Tick(10);
    // Six calls used this name, through two different setters, and they share one warning.
    EXPECT_EQ(log.Count("'Sped'"), 1);
    EXPECT_EQ(log.Count("'Nope'"), 1);
    EXPECT_EQ(log.Count("Nowhere/Bone"), 1);
    EXPECT_EQ(log.Count("'Gohst'"), 1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Ghost"));
    EXPECT_EQ(animator->GetFloat("Speed"), 0);
    EXPECT_NEAR(body->localPosition().x, 2, 1e-5f) << "the clip's good curves still play";
}

TEST_F(AnimatorTest, UpdateModesFollowTheirClocks) {
    AnimatorLayer l;
    // A 10 s clip keeps the times below within the first pass, and normalized time * 10 gives
    // seconds.
    l.states = {{"Run", Clip("Run", 10, true)}};
    ctrl->layers = {l};
    struct Case {
        AnimatorUpdateMode mode;
        float pausedTime; // after 10 frames at time scale 0
    };
    std::vector<std::pair<Case, Animator*>> all;
    for (Case c : {Case{AnimatorUpdateMode::Normal, 0}, Case{AnimatorUpdateMode::UnscaledTime, 0.2f},
                   Case{AnimatorUpdateMode::AnimatePhysics, 0}}) {
        auto* a = GameObject::Create("G")->AddComponent<Animator>();
        a->controller = ctrl;
        a->updateMode = c.mode;
        all.push_back({c, a});
    }
    Time::timeScale = 0;
    Tick(10);
    // The clock has to run again for the second half of the test.
    Time::timeScale = 1;
    for (auto& [c, a] : all)
        EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime * 10, c.pausedTime, 1e-4f);
    // half-length frames: the physics clock moves every second frame, by a whole step
    frameTime = 0.01f;
    Animator* physics = all[2].second;
    auto clock = [&] { return physics->GetCurrentAnimatorStateInfo(0).normalizedTime * 10; };
    Tick(4);
    EXPECT_NEAR(clock(), 0.04f, 1e-4f);
    // A fifth frame adds half a physics step, so rounding may put the next step on either side of
    // it. Both 0.04 and 0.06 are accepted; 0.05 would mean the animator followed frames and not
    // steps.
    Tick(1);
    float t = clock();
    EXPECT_TRUE(std::abs(t - 0.04f) < 1e-4f || std::abs(t - 0.06f) < 1e-4f) << t;
}

TEST_F(AnimatorTest, HumanoidBoneMap) {
    GameObject* hips = GameObject::Create("Hips", root->transform());
    GameObject* chest = GameObject::Create("Chest", GameObject::Create("Spine", hips->transform())->transform());
    MakeAnimator();
    EXPECT_FALSE(animator->isHuman());
    // The map is set after Rebind and is expected to work at once. The paths start below the
    // figure, and LeftHand names an object that does not exist.
    animator->avatar.bones = {{HumanBodyBones::Hips, "Hips"},
                              {HumanBodyBones::Chest, "Hips/Spine/Chest"},
                              {HumanBodyBones::LeftHand, "Hips/Spine/Chest/LeftHand"}};
    EXPECT_TRUE(animator->isHuman());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Chest), chest->transform());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Hips), hips->transform());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::LeftHand), nullptr) << "mapped but missing";
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head), nullptr) << "not mapped";
}

} // namespace

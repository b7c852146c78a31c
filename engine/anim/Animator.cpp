/*
 * Runs every enabled animator from two runtime hooks, each of which ends in Advance. Advance works
 * in two stages: it first steps the clocks, events and transitions of all layers, and then samples
 * their clips into poses, mixes these and writes the result to the transforms, with root motion
 * added last. Poses are flat arrays indexed by channel, one channel per animated property of one
 * transform. Channels, slots and clip bindings refer to each other by index, so they are built and
 * dropped together. EnsureSetUp builds the tables lazily for the current controller, so parameter
 * and state calls also work before Awake.
 */
#include "engine/anim/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

// ---- the frame hook ----------------------------------------------------------------

namespace {

/// Advances every enabled animator once per update of its mode.
class AnimatorSystem final : public RuntimeSystem {
public:
    // Both hooks run the same Pass with a different flag, and an animator is advanced by the one
    // that fits its updateMode. The lambdas capture this, so the hooks must not outlive the
    // system.
    AnimatorSystem() {
        Runtime& r = Runtime::Get();
        // after the tweens of the frame (order 0)
        frameHook_ = r.AddHook(Phase::Animation, [this] { Pass(false); }, 10);
        fixedHook_ = r.AddHook(Phase::FixedStep, [this] { Pass(true); }, 10);
    }
    ~AnimatorSystem() override {
        // At shutdown the runtime may already be gone, and then there are no hooks left to take
        // back.
        if (Runtime::Exists()) {
            Runtime::Get().RemoveHook(frameHook_);
            Runtime::Get().RemoveHook(fixedHook_);
        }
    }
    void Add(Animator* a) { list_.emplace_back(a); }
    // Empties the entry instead of erasing it, because an event can disable an animator while Pass
    // is walking the list. Erasing here would shift later entries under the running index and skip
    // one of them.
    void Remove(Animator* a) {
        for (auto& r : list_)
            if (r.get() == a) r.reset();
        dirty_ = true;
    }

private:
    void Pass(bool fixed) {
        // events may enable or disable animators: walk the entries that exist now
        for (size_t i = 0, n = list_.size(); i < n; ++i) {
            Animator* a = list_[i].get();
            if (!a) continue;
            bool physics = a->updateMode == AnimatorUpdateMode::AnimatePhysics;
            if (physics != fixed) continue;
            float dt = fixed ? Time::fixedDeltaTime
                             : (a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime
                                                                                  : Time::deltaTime);
            a->Advance(dt);
        }
        // Emptied entries are dropped only after the walk. Both passes share the list and the
        // flag, so whichever runs next after a Remove does the clean-up.
        if (dirty_) {
            std::erase_if(list_, [](const Ref<Animator>& r) { return !r; });
            dirty_ = false;
        }
    }

    std::vector<Ref<Animator>> list_;
    bool dirty_ = false;
    int frameHook_ = 0, fixedHook_ = 0;
};

} // namespace

void Animator::Awake() { EnsureSetUp(); }
void Animator::OnEnable() { Runtime::Get().System<AnimatorSystem>().Add(this); }
void Animator::OnDisable() {
    // FindSystem may give null, and then there is no list to leave.
    if (auto* s = Runtime::Get().FindSystem<AnimatorSystem>()) s->Remove(this);
}

// ---- set-up ----------------------------------------------------------------------------

void Animator::EnsureSetUp() {
    // Set-up is keyed on the controller's address: edits inside the same controller object are
    // picked up only after Rebind. The second test sends a null controller on to the clearing
    // below, so that nothing of an earlier controller stays.
    if (setUpFor_ == controller.get() && setUpFor_) return;
    setUpFor_ = controller.get();
    params_.clear();
    layers_.clear();
    // Bindings hold channel indices and channels hold slot indices, so these three must be cleared
    // together. rest_ is kept on purpose: a new controller still blends against the pose from
    // before the old one moved the bones. Only Rebind drops it.
    bindings_.clear();
    slots_.clear();
    channels_.clear();
    if (!controller) return;
    for (auto& p : controller->parameters) {
        Param v{p.type};
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        // A trigger starts unset whatever its default says; only a Bool takes defaultBool.
        v.b = p.type == AnimatorParameterType::Bool && p.defaultBool;
        params_.emplace_back(p.name, v);
    }
    layers_.resize(controller->layers.size());
    for (size_t i = 0; i < layers_.size(); ++i) {
        const AnimatorLayer& l = controller->layers[i];
        LayerRun& run = layers_[i];
        run.weight = i == 0 ? 1.0f : Mathf::Clamp01(l.defaultWeight);
        // An unnamed default means the first state, and so does a name that is not found, by the
        // line below. Only a layer without states keeps -1, which StepLayer and Advance skip.
        run.state = l.defaultState.empty() ? (l.states.empty() ? -1 : 0) : FindState(static_cast<int>(i), l.defaultState);
        if (run.state < 0 && !l.states.empty()) run.state = 0;
    }
    // Must come after params_ is filled, since the links are indices into it. They stay valid
    // because params_ changes only in this method.
    Link();
}

// Resolves parameter names to indices once, so that the checks of each update need no string
// search. stateLinks_ is one flat list over all layers: with 3 states in layer 0 and 2 in layer 1,
// firstState is 0 and 3, and state 1 of layer 1 is entry 4.
void Animator::Link() {
    layerLinks_.clear();
    stateLinks_.clear();
    // the first parameter of the name that is a number, as FindParam takes it
    auto number = [&](const std::string& name) {
        if (name.empty()) return -2;
        for (size_t i = 0; i < params_.size(); ++i)
            if (params_[i].first == name) {
                auto t = params_[i].second.type;
                // The search ends at the first match even if its type is unusable. The -1 then
                // sends NumberAt to the lookup by name, which stops at the same parameter and logs
                // the warning.
                return t == AnimatorParameterType::Float || t == AnimatorParameterType::Int ? static_cast<int>(i) : -1;
            }
        return -1;
    };
    // the last parameter of the name, of any type, as a condition takes it
    auto transition = [&](const AnimatorTransition& t) {
        TransitionLinks links;
        for (const AnimatorCondition& c : t.conditions) {
            int found = -1;
            for (size_t i = 0; i < params_.size(); ++i)
                if (params_[i].first == c.parameter) found = static_cast<int>(i);
            // An unresolved name is stored as -1 rather than left out, so entry k here belongs to
            // condition k of the transition.
            links.conditions.push_back(found);
        }
        return links;
    };
    for (const AnimatorLayer& l : controller->layers) {
        LayerLinks& ll = layerLinks_.emplace_back();
        ll.firstState = static_cast<int>(stateLinks_.size());
        for (const AnimatorTransition& t : l.anyStateTransitions) ll.anyState.push_back(transition(t));
        for (const AnimatorState& st : l.states) {
            StateLinks& sl = stateLinks_.emplace_back();
            sl.speedParameter = number(st.speedParameter);
            sl.blendParameter = number(st.blendParameter);
            for (const AnimatorTransition& t : st.transitions) sl.transitions.push_back(transition(t));
        }
    }
}

// Finds the state's index from its address, so the argument must be a reference into the
// controller's own state list, not a copy. For another state it returns empty links, with which
// NumberAt falls back to the lookup by name.
const Animator::StateLinks& Animator::LinksOf(const AnimatorState& s) const {
    static const StateLinks none;
    for (size_t l = 0; l < controller->layers.size() && l < layerLinks_.size(); ++l) {
        const auto& states = controller->layers[l].states;
        if (!states.empty() && &s >= states.data() && &s < states.data() + states.size()) {
            size_t i = static_cast<size_t>(layerLinks_[l].firstState) + static_cast<size_t>(&s - states.data());
            return i < stateLinks_.size() ? stateLinks_[i] : none;
        }
    }
    return none;
}

float Animator::NumberAt(int index, const std::string& name) const {
    // Both negative codes take the path by name. StateSpeed and BlendAt call this only when a name
    // is given, so -2 arrives here only from the empty links of LinksOf.
    if (index < 0) return GetFloat(name);
    const Param& p = params_[static_cast<size_t>(index)].second;
    return p.type == AnimatorParameterType::Int ? static_cast<float>(p.i) : p.f;
}

// Clearing setUpFor_ gets past the early return of EnsureSetUp even when the controller is
// unchanged. With rest_ empty, the transforms' values at the next binding become the new rest
// pose. Warnings already given are not repeated, since warned_ stays.
void Animator::Rebind() {
    setUpFor_ = nullptr;
    rest_.clear();
    EnsureSetUp();
}

// ---- parameters ------------------------------------------------------------------------

void Animator::WarnOnce(std::string_view name) const { WarnOnceAbout("parameter", name, "does not exist"); }

void Animator::WarnOnceAbout(std::string_view kind, std::string_view name, std::string_view problem) const {
    // The problem text is not part of the key, so one kind and name, such as "parameter:Speed", is
    // logged once per animator whatever is wrong with it.
    std::string key = fmt::format("{}:{}", kind, name);
    if (warned_.count(key)) return;
    warned_.insert(std::move(key));
    Log::Warning("Animator on {}: {} '{}' {}", gameObject() ? gameObject()->name : "?", kind, name, problem);
}

// Float and Int stand in for each other, and so do Bool and Trigger. A name whose type is in the
// other group counts as missing: the search stops there, warns and returns null. The pointer leads
// into params_ and is good only until the next set-up.
Animator::Param* Animator::FindParam(std::string_view name, AnimatorParameterType type) {
    EnsureSetUp();
    for (auto& [n, p] : params_)
        if (n == name) {
            bool numeric = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
            bool pNumeric = p.type == AnimatorParameterType::Float || p.type == AnimatorParameterType::Int;
            bool flag = (type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger) &&
                        (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger);
            if (p.type == type || (numeric && pNumeric) || flag) return &p;
            break;
        }
    WarnOnce(name);
    return nullptr;
}

const Animator::Param* Animator::FindParam(std::string_view name, AnimatorParameterType type) const {
    // The cast is needed because a lookup may have to run the lazy set-up first, even from a const
    // getter.
    return const_cast<Animator*>(this)->FindParam(name, type);
}

// Writes both number fields, so that either getter finds a current value whichever type was
// declared. On an Int parameter, SetFloat with 2.7 stores 2 in i, and GetFloat then gives 2, since
// it reads by the declared type.
void Animator::SetFloat(std::string_view name, float value) {
    if (Param* p = FindParam(name, AnimatorParameterType::Float)) {
        p->f = value;
        p->i = static_cast<int>(value);
    }
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Param* p = FindParam(name, AnimatorParameterType::Int)) {
        p->i = value;
        p->f = static_cast<float>(value);
    }
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Param* p = FindParam(name, AnimatorParameterType::Bool)) p->b = value;
}
// The flag stays up until a transition that names it is taken, or until ResetTrigger. A trigger
// set while no transition can use it is therefore still waiting later.
void Animator::SetTrigger(std::string_view name) {
    if (Param* p = FindParam(name, AnimatorParameterType::Trigger)) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Param* p = FindParam(name, AnimatorParameterType::Trigger)) p->b = false;
}
float Animator::GetFloat(std::string_view name) const {
    const Param* p = FindParam(name, AnimatorParameterType::Float);
    return !p ? 0 : (p->type == AnimatorParameterType::Int ? static_cast<float>(p->i) : p->f);
}
int Animator::GetInteger(std::string_view name) const {
    const Param* p = FindParam(name, AnimatorParameterType::Int);
    return !p ? 0 : (p->type == AnimatorParameterType::Float ? static_cast<int>(p->f) : p->i);
}
bool Animator::GetBool(std::string_view name) const {
    const Param* p = FindParam(name, AnimatorParameterType::Bool);
    return p && p->b;
}
// Asks for the name alone and logs nothing, so it can be used to probe. A true result does not
// promise that the type suits a given getter.
bool Animator::HasParameter(std::string_view name) const {
    const_cast<Animator*>(this)->EnsureSetUp();
    for (auto& [n, p] : params_)
        if (n == name) return true;
    return false;
}

// ---- layers and states -------------------------------------------------------------------

int Animator::GetLayerIndex(std::string_view name) const {
    if (!controller) return -1;
    for (size_t i = 0; i < controller->layers.size(); ++i)
        if (controller->layers[i].name == name) return static_cast<int>(i);
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    const_cast<Animator*>(this)->EnsureSetUp();
    if (layer < 0 || layer >= layerCount()) return 0;
    return layers_[layer].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    EnsureSetUp();
    if (layer <= 0 || layer >= layerCount()) return;
    layers_[layer].weight = Mathf::Clamp01(weight);
}

int Animator::FindState(int layer, std::string_view name) const {
    if (!controller || layer < 0 || layer >= static_cast<int>(controller->layers.size())) return -1;
    auto& states = controller->layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Checks the state index but not the upper bound of the layer, so callers must first hold the
// layer against layerCount(). The pointer is into the controller's list, as LinksOf requires.
const AnimatorState* Animator::StateAt(int layer, int state) const {
    if (!controller || layer < 0 || state < 0) return nullptr;
    auto& states = controller->layers[layer].states;
    return state < static_cast<int>(states.size()) ? &states[state] : nullptr;
}

namespace {
// The result is always above zero, so callers divide by it freely. For a blend tree the first
// motion's clip sets the length of the whole state.
float ClipLength(const AnimatorState* s) {
    const AnimationClip* c = !s ? nullptr : (!s->blendTree.empty() ? s->blendTree.front().clip.get() : s->clip.get());
    float l = c ? c->Length() : 0;
    return l > 0 ? l : 1; // an empty state counts its time in seconds
}
} // namespace

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    EnsureSetUp();
    // A negative layer opens the range to all layers; any other value makes it a single one. With
    // an index past the end the loop does not run, and the call ends in the warning.
    int from = layer < 0 ? 0 : layer, to = layer < 0 ? layerCount() - 1 : layer;
    for (int l = from; l <= to && l < layerCount(); ++l) {
        int s = FindState(l, stateName);
        if (s < 0) continue;
        LayerRun& run = layers_[l];
        run.state = s;
        // Clocks are kept in seconds: 0.5 in a 2 s clip starts at 1.0.
        run.time = normalizedTime * ClipLength(StateAt(l, s));
        // Dropping the previous state ends a running cross-fade. Clearing entered lets events that
        // lie exactly at the start time fire on the next step.
        run.prevState = -1;
        run.entered = false;
        return;
    }
    WarnOnceAbout("state", stateName, "does not exist");
}

void Animator::CrossFade(std::string_view stateName, float seconds, int layer) {
    EnsureSetUp();
    int from = layer < 0 ? 0 : layer, to = layer < 0 ? layerCount() - 1 : layer;
    for (int l = from; l <= to && l < layerCount(); ++l)
        if (FindState(l, stateName) >= 0) {
            // Goes through TakeTransition with a transition made on the spot. It is given no
            // conditions, so it consumes no triggers, and a duration of zero or less switches at
            // once.
            AnimatorTransition t;
            t.destination = std::string(stateName);
            t.duration = seconds;
            TakeTransition(l, t);
            return;
        }
    WarnOnceAbout("state", stateName, "does not exist");
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    const_cast<Animator*>(this)->EnsureSetUp();
    AnimatorStateInfo info;
    if (layer < 0 || layer >= layerCount()) return info;
    const LayerRun& run = layers_[layer];
    bool fading = run.prevState >= 0;
    const AnimatorState* s = StateAt(layer, fading ? run.prevState : run.state);
    if (!s) return info;
    float len = ClipLength(s);
    info.name = s->name;
    info.length = s->clip ? s->clip->Length() : 0;
    // The clock is not wrapped at the end of a pass, so this grows beyond 1 in a looping state: 5
    // s in a 2 s clip gives 2.5.
    info.normalizedTime = (fading ? run.prevTime : run.time) / len;
    info.speed = s->speed;
    info.loop = s->clip && s->clip->loop;
    return info;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    // IsInTransition also runs the set-up and checks the layer, so indexing layers_ below is in
    // range.
    if (!IsInTransition(layer)) return info;
    const LayerRun& run = layers_[layer];
    const AnimatorState* s = StateAt(layer, run.state);
    info.name = s->name;
    info.length = s->clip ? s->clip->Length() : 0;
    info.normalizedTime = run.time / ClipLength(s);
    info.speed = s->speed;
    info.loop = s->clip && s->clip->loop;
    return info;
}

bool Animator::IsInTransition(int layer) const {
    const_cast<Animator*>(this)->EnsureSetUp();
    return layer >= 0 && layer < layerCount() && layers_[layer].prevState >= 0;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    // The first entry for the bone decides. An empty path stands for the animator's own transform,
    // as it does for clip curves in Bind.
    for (auto& [b, path] : avatar.bones)
        if (b == bone) return path.empty() ? transform() : transform()->Find(path);
    return nullptr;
}

// ---- stepping -------------------------------------------------------------------------------

float Animator::StateSpeed(const AnimatorState& s) const {
    float v = s.speed;
    if (!s.speedParameter.empty()) v *= NumberAt(LinksOf(s).speedParameter, s.speedParameter);
    return v * speed;
}

bool Animator::ConditionsHold(const AnimatorTransition& t, const TransitionLinks& links, const LayerRun& run,
                              const AnimatorState& s) const {
    // The exit time is in clip lengths: with 0.75 and a 2 s clip the transition opens at 1.5 s. As
    // the clock does not wrap, it then stays open through later passes until the other conditions
    // hold.
    if (t.hasExitTime && run.time / ClipLength(&s) < t.exitTime) return false;
    if (!t.hasExitTime && t.conditions.empty()) return false; // would fire every update
    // All conditions must hold, and the first that fails ends the check. A condition whose
    // parameter is unknown counts as failed, so its transition is never taken.
    for (size_t k = 0; k < t.conditions.size(); ++k) {
        const AnimatorCondition& c = t.conditions[k];
        const int index = k < links.conditions.size() ? links.conditions[k] : -1;
        const Param* p = index >= 0 ? &params_[static_cast<size_t>(index)].second : nullptr;
        if (!p) {
            WarnOnce(c.parameter);
            return false;
        }
        float value = p->type == AnimatorParameterType::Int ? static_cast<float>(p->i) : p->f;
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If: ok = p->b; break;
        case ConditionMode::IfNot: ok = !p->b; break;
        case ConditionMode::Greater: ok = value > c.threshold; break;
        case ConditionMode::Less: ok = value < c.threshold; break;
        // Exact comparison. An Int converts to float without loss up to 2^24, while a Float
        // parameter must hit the very same value.
        case ConditionMode::Equals: ok = value == c.threshold; break;
        case ConditionMode::NotEqual: ok = value != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::TakeTransition(int layer, const AnimatorTransition& t) {
    int dest = FindState(layer, t.destination);
    // Checked before anything is changed: a transition to an unknown state leaves the triggers set
    // and the layer where it was.
    if (dest < 0) {
        WarnOnceAbout("state", t.destination, "does not exist");
        return;
    }
    for (const AnimatorCondition& c : t.conditions)
        for (auto& [n, p] : params_)
            if (n == c.parameter && p.type == AnimatorParameterType::Trigger) p.b = false;
    LayerRun& run = layers_[layer];
    // The state being left keeps its clock and goes on playing as prevState. A layer fades from
    // one state only: if CrossFade to C comes while A fades into B, then B becomes the previous
    // state and A drops out at once. prevState is set only with a positive duration, which the
    // later divisions by fadeDuration rely on.
    if (t.duration > 0 && run.state >= 0) {
        run.prevState = run.state;
        run.prevTime = run.time;
        run.fadeElapsed = 0;
        run.fadeDuration = t.duration;
    } else {
        run.prevState = -1;
    }
    run.state = dest;
    run.time = 0;
    run.entered = false;
}

// Fires the events in the span after from up to and including to, so an event on the border of two
// updates fires once. includeStart adds from itself for a state's first step, to reach events at
// time 0. A clock that ran backwards fires nothing.
void Animator::FireEvents(const AnimationClip& clip, float from, float to, bool includeStart) {
    if (clip.events.empty() || to < from) return;
    const float len = clip.Length();
    auto due = [&](float at) { return (at > from || (includeStart && at == from)) && at <= to; };
    if (!clip.loop || len <= 0) {
        for (const AnimationEvent& e : clip.events)
            if (e.time <= std::max(len, 0.0f) && due(e.time)) SendMessage(e.function, e.argument);
        return;
    }
    // one pass of the clip at a time, so that an event fires once per pass
    int first = static_cast<int>(std::floor(from / len));
    int last = static_cast<int>(std::floor(to / len));
    // Bounds the work when a very short clip meets a long step: at most 65 passes are walked and
    // events of later passes are dropped.
    last = std::min(last, first + 64);
    for (int k = first; k <= last; ++k)
        for (const AnimationEvent& e : clip.events) {
            if (due(static_cast<float>(k) * len + e.time)) {
                SendMessage(e.function, e.argument);
                // A handler may have disabled or destroyed the animator, so no further event is
                // sent.
                if (!gameObject() || !isActiveAndEnabled()) return;
            }
        }
}

// Moves one layer on by dt: clocks and fade first, then root motion, events and at last the
// transitions, which so see parameters that an event handler has just set. Root motion is added to
// the two sums that Advance passes in.
void Animator::StepLayer(int layer, float dt, Vector3& rootVelocity, float& rootTurn) {
    LayerRun& run = layers_[layer];
    const AnimatorState* s = StateAt(layer, run.state);
    if (!s) return;
    const float spd = StateSpeed(*s);
    const float from = run.time;
    run.time += dt * spd;
    float fade = 1;
    if (run.prevState >= 0) {
        const AnimatorState* p = StateAt(layer, run.prevState);
        run.prevTime += dt * StateSpeed(*p);
        run.fadeElapsed += dt;
        fade = Mathf::Clamp01(run.fadeElapsed / run.fadeDuration);
        // Only the base layer moves the object. Both states add their share: leaving 1.5 for 4
        // units per second at fade 0.25 gives 1.5 * 0.75 + 4 * 0.25 = 2.125.
        if (layer == 0) {
            Vector3 v{};
            float turn = 0;
            RootOf(*p, v, turn);
            rootVelocity += v * (StateSpeed(*p) * (1 - fade));
            rootTurn += turn * StateSpeed(*p) * (1 - fade);
        }
        // The small tolerance absorbs rounding in the summed steps, so that a fade does not last
        // one update longer for a missing sliver of time.
        if (run.fadeElapsed + 1e-5f >= run.fadeDuration) run.prevState = -1;
    }
    if (layer == 0) {
        Vector3 v{};
        float turn = 0;
        RootOf(*s, v, turn);
        rootVelocity += v * (spd * fade);
        rootTurn += turn * spd * fade;
    }
    // Only the state being entered or played sends events, not the one fading out. Blend trees are
    // not looked at here, and a layer of weight 0 stays silent although its clock runs.
    if (s->clip && run.weight > 0) {
        bool first = !run.entered;
        run.entered = true;
        FireEvents(*s->clip, from, run.time, first);
        if (!gameObject() || !isActiveAndEnabled() || run.state < 0) return;
    }
    run.entered = true;
    if (run.prevState >= 0) return; // no interruptions while cross-fading
    const AnimatorLayer& l = controller->layers[layer];
    static const TransitionLinks unlinked;
    static const std::vector<TransitionLinks> noLinks;
    // Past the end of the list this gives an empty entry, for which ConditionsHold treats each
    // condition as unresolved.
    const auto linksAt = [](const std::vector<TransitionLinks>& v, size_t k) -> const TransitionLinks& {
        return k < v.size() ? v[k] : unlinked;
    };
    const std::vector<TransitionLinks>& any =
        static_cast<size_t>(layer) < layerLinks_.size() ? layerLinks_[static_cast<size_t>(layer)].anyState
                                                         : noLinks;
    for (size_t k = 0; k < l.anyStateTransitions.size(); ++k) {
        const AnimatorTransition& t = l.anyStateTransitions[k];
        // Without the name test, a condition that stays true would restart the state it leads to
        // on every update. The first transition that holds wins, so a layer takes at most one per
        // step.
        if (t.destination != s->name && ConditionsHold(t, linksAt(any, k), run, *s)) return TakeTransition(layer, t);
    }
    const StateLinks& sl = LinksOf(*s);
    for (size_t k = 0; k < s->transitions.size(); ++k) {
        const AnimatorTransition& t = s->transitions[k];
        if (ConditionsHold(t, linksAt(sl.transitions, k), run, *s)) return TakeTransition(layer, t);
    }
}

void Animator::Advance(float dt) {
    EnsureSetUp();
    if (!controller || !gameObject()) return;
    Vector3 rootVelocity{};
    float rootTurn = 0;
    for (int l = 0; l < layerCount(); ++l) {
        StepLayer(l, dt, rootVelocity, rootTurn);
        if (!gameObject() || !isActiveAndEnabled()) return; // an event switched us off
    }

    // pose: each layer over the ones below, by its weight
    pose_.Clear();
    for (int l = 0; l < layerCount(); ++l) {
        const LayerRun& run = layers_[l];
        // The layer's clock has already moved in StepLayer, so it is in step when its weight is
        // raised again.
        if (run.weight <= 0) continue;
        const AnimatorState* s = StateAt(l, run.state);
        if (!s) continue;
        layerPose_.Clear();
        SampleState(*s, run.time, layerPose_);
        if (run.prevState >= 0) {
            const AnimatorState* p = StateAt(l, run.prevState);
            fadePose_.Clear();
            SampleState(*p, run.prevTime, fadePose_);
            // The outgoing pose is the base and the incoming one is mixed into it. Channels that
            // only one of the two animates then pass smoothly from or to the rest pose instead of
            // jumping. The swap hands the result over without copying the arrays.
            Mix(fadePose_, layerPose_, Mathf::Clamp01(run.fadeElapsed / run.fadeDuration), true);
            std::swap(layerPose_, fadePose_);
        }
        // No easing here: channels that an upper layer does not animate must keep what the layers
        // below gave them.
        Mix(pose_, layerPose_, run.weight, false);
    }
    Write(pose_);

    // Runs after Write, so the displacement is added to a root position that a clip may just have
    // set. The deltas are reset first, so they read as no motion when none is applied.
    deltaPosition_ = {};
    deltaRotation_ = {};
    if (applyRootMotion && (rootVelocity.sqrMagnitude() > 0 || rootTurn != 0)) {
        Transform* t = transform();
        // The velocity is in the object's own axes and already scaled by speed, so only dt is left
        // to apply. The rotation used is the one before this update's turn.
        deltaPosition_ = t->rotation() * (rootVelocity * dt);
        deltaRotation_ = Quaternion::AngleAxis(rootTurn * dt, t->up());
        if (onAnimatorMove) {
            onAnimatorMove(deltaPosition_, deltaRotation_);
        } else {
            t->SetPosition(t->position() + deltaPosition_);
            if (rootTurn != 0) t->SetRotation(deltaRotation_ * t->rotation());
        }
    }
}

// ---- poses ---------------------------------------------------------------------------------

void Animator::Pose::Clear() {
    order.clear();
    if (++generation == 0) { // wrapped: no old stamp may match again
        std::fill(stamp.begin(), stamp.end(), 0u);
        generation = 1;
    }
}

// The first request records the rest values and later ones return them unchanged. That request
// comes from binding, before this animator writes to the transform.
Animator::Rest& Animator::RestOf(Transform* t) {
    auto it = rest_.find(t);
    if (it == rest_.end())
        it = rest_.emplace(t, Rest{t->localPosition(), t->localEulerAngles(), t->localScale(),
                                   t->gameObject()->activeSelf()})
                 .first;
    return it->second;
}

// The linear searches run only while a clip is being bound. Curves of different clips on the same
// property get the same channel, which is what lets Mix blend them.
int Animator::ChannelOf(Transform* t, ClipProperty p) {
    int slot = -1;
    for (size_t i = 0; i < slots_.size() && slot < 0; ++i)
        if (slots_[i].transform.get() == t) slot = static_cast<int>(i);
    const Rest& r = RestOf(t);
    if (slot < 0) {
        slot = static_cast<int>(slots_.size());
        slots_.push_back({Ref<Transform>(t), r.euler});
    }
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].slot == slot && channels_[i].property == p) return static_cast<int>(i);
    const int i = static_cast<int>(p);
    // Properties are numbered position 0 to 2, rotation 3 to 5 and scale 6 to 8, so property 4
    // reads euler[1]. Active lies outside this scheme and is tested first.
    float rest = p == ClipProperty::Active                      ? (r.active ? 1.0f : 0.0f)
                 : i <= static_cast<int>(ClipProperty::PositionZ) ? r.position[i]
                 : i <= static_cast<int>(ClipProperty::RotationZ) ? r.euler[i - 3]
                                                                  : r.scale[i - 6];
    channels_.push_back({slot, p, rest});
    return static_cast<int>(channels_.size() - 1);
}

// Gives one entry per curve, in the clip's order. The result is cached by the clip's address,
// misses included, so a child added later under a missing path is found only after the tables are
// rebuilt. The reference survives further clips being added, but not a new set-up.
const std::vector<int>& Animator::Bind(const AnimationClip& clip) {
    auto it = bindings_.find(&clip);
    if (it != bindings_.end()) return it->second;
    std::vector<int> out;
    out.reserve(clip.curves.size());
    for (const CurveBinding& b : clip.curves) {
        Transform* t = b.path.empty() ? transform() : transform()->Find(b.path);
        if (!t) {
            // once per animator and path: the clip still plays its other curves
            WarnOnceAbout("clip path", clip.name + ": " + b.path, "does not exist");
            out.push_back(-1);
        } else {
            out.push_back(ChannelOf(t, b.property));
        }
    }
    return bindings_.emplace(&clip, std::move(out)).first->second;
}

void Animator::Sample(const AnimationClip& clip, float time, Pose& out) {
    const auto& targets = Bind(clip);
    // Must follow Bind, which may just have created channels that the pose has no room for.
    out.Fit(channels_.size());
    const float len = clip.Length();
    float t = time;
    // A looping clip wraps, so 5 s in a 2 s clip samples at 1 s, and a negative time samples at 0.
    // Other clips hold their last pose.
    if (len > 0) t = clip.loop ? std::fmod(std::max(0.0f, time), len) : std::min(time, len);
    // a looping clip that just completed a pass shows its end pose, not its start
    if (clip.loop && len > 0 && t == 0 && time > 0) t = len;
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        const int channel = targets[i];
        // Skips curves whose path was not found and those whose transform has since been
        // destroyed.
        if (channel < 0 || !slots_[channels_[channel].slot].transform) continue;
        const CurveBinding& b = clip.curves[i];
        // On and off cannot be interpolated, so Active curves are read in steps.
        out.Set(channel, b.property == ClipProperty::Active ? b.curve.EvaluateStep(t) : b.curve.Evaluate(t));
    }
}

// Relies on motions sorted by rising threshold. With thresholds 0, 2 and 6 and a parameter of 3,
// it picks the second and third with t = 0.25. Outside the range both ends are the same motion.
// For an empty tree both are null, so callers test for that first.
Animator::Blend Animator::BlendAt(const AnimatorState& s) const {
    Blend b;
    const auto& tree = s.blendTree;
    if (tree.empty()) return b;
    float v = s.blendParameter.empty() ? 0 : NumberAt(LinksOf(s).blendParameter, s.blendParameter);
    if (v <= tree.front().threshold || tree.size() == 1) {
        b.a = b.b = &tree.front();
        return b;
    }
    if (v >= tree.back().threshold) {
        b.a = b.b = &tree.back();
        return b;
    }
    for (size_t i = 1; i < tree.size(); ++i)
        if (v <= tree[i].threshold) {
            b.a = &tree[i - 1];
            b.b = &tree[i];
            float span = b.b->threshold - b.a->threshold;
            b.t = span > 0 ? (v - b.a->threshold) / span : 1;
            break;
        }
    return b;
}

void Animator::SampleState(const AnimatorState& s, float time, Pose& out) {
    if (s.blendTree.empty()) {
        if (s.clip) Sample(*s.clip, time, out);
        return;
    }
    Blend b = BlendAt(s);
    // Both motions are sampled at the same fraction of their own length, which keeps their cycles
    // in phase. If the first motion lasts 1 s and the other 0.6 s, a clock of 0.5 s samples the
    // other at 0.3 s.
    float normalized = time / ClipLength(&s);
    auto clipTime = [&](const BlendMotion* m) { return m->clip ? normalized * m->clip->Length() : 0.0f; };
    if (b.a->clip) Sample(*b.a->clip, clipTime(b.a), out);
    if (b.b != b.a && b.b->clip) {
        blendPose_.Clear();
        Sample(*b.b->clip, clipTime(b.b), blendPose_);
        Mix(out, blendPose_, b.t, true);
    }
}

// Leaves the outputs untouched when the state has no clip, so callers pass them in as zero. Speed
// is not applied here; StepLayer multiplies it in.
void Animator::RootOf(const AnimatorState& s, Vector3& velocity, float& turn) const {
    if (s.blendTree.empty()) {
        if (s.clip) {
            velocity = s.clip->rootVelocity;
            turn = s.clip->rootTurnSpeed;
        }
        return;
    }
    Blend b = BlendAt(s);
    auto vel = [](const BlendMotion* m) { return m->clip ? m->clip->rootVelocity : Vector3{}; };
    auto rot = [](const BlendMotion* m) { return m->clip ? m->clip->rootTurnSpeed : 0.0f; };
    velocity = Vector3::LerpUnclamped(vel(b.a), vel(b.b), b.t);
    turn = Mathf::LerpUnclamped(rot(b.a), rot(b.b), b.t);
}

void Animator::Mix(Pose& out, const Pose& src, float w, bool easeToRest) {
    out.Fit(channels_.size());
    for (int c : src.order) {
        const Channel& ch = channels_[c];
        const float base = out.Has(c) ? out.value[c] : ch.rest;
        const float value = src.value[c];
        // A channel that out lacks starts from its rest value. With src at 20 and w 0.25, a value
        // of 10 in out becomes 12.5, while a missing one with rest 0 becomes 5. Active cannot lie
        // between, so it changes over at one half.
        out.Set(c, ch.property == ClipProperty::Active ? (w >= 0.5f ? value : base) : base + (value - base) * w);
    }
    // what only the lower side animates eases back toward the rest pose
    if (easeToRest)
        for (int c : out.order) {
            const Channel& ch = channels_[c];
            // With rest 0 and w 0.25, a value of 10 falls to 7.5. Channels from src were mixed
            // above and must not be eased again. Active keeps its value.
            if (!src.Has(c) && ch.property != ClipProperty::Active)
                out.value[c] = out.value[c] + (ch.rest - out.value[c]) * w;
        }
}

// Collects the channels by transform first, so that each one gets a single position, rotation and
// scale however many curves drive it.
void Animator::Write(const Pose& pose) {
    if (writes_.size() < slots_.size()) writes_.resize(slots_.size());
    // The same scheme as the pose stamps: a new number makes all pending writes stale, and 0 means
    // never used.
    if (++writeStamp_ == 0) {
        for (SlotWrite& w : writes_) w.stamp = 0;
        writeStamp_ = 1;
    }
    writeOrder_.clear();
    for (int c : pose.order) {
        const Channel& ch = channels_[c];
        SlotWrite& w = writes_[ch.slot];
        if (w.stamp != writeStamp_) {
            Transform* t = slots_[ch.slot].transform.get();
            // Fills in the axes that no curve drives. Position and scale keep their current
            // values, while the angles come from the rest pose: a clip that turns only y holds x
            // and z at rest.
            const Vector3 p = t->localPosition(), e = slots_[ch.slot].restEuler, sc = t->localScale();
            w.stamp = writeStamp_;
            w.values[0] = p.x, w.values[1] = p.y, w.values[2] = p.z;
            w.values[3] = e.x, w.values[4] = e.y, w.values[5] = e.z;
            w.values[6] = sc.x, w.values[7] = sc.y, w.values[8] = sc.z;
            w.mask = 0;
            w.active = -1;
            writeOrder_.push_back(ch.slot);
        }
        const float v = pose.value[c];
        const int i = static_cast<int>(ch.property);
        if (ch.property == ClipProperty::Active) {
            w.active = v > 0.5f ? 1 : 0;
        } else {
            w.values[i] = v;
            w.mask |= 1 << i;
        }
    }
    // an object switched on or off below may run code that rebinds this animator: each
    // slot is looked up afresh
    for (size_t k = 0; k < writeOrder_.size(); ++k) {
        const size_t slot = static_cast<size_t>(writeOrder_[k]);
        // A rebind during an earlier SetActive may have emptied slots_, so the stored index is
        // checked again before use.
        if (slot >= slots_.size() || slot >= writes_.size()) break;
        Transform* t = slots_[slot].transform.get();
        if (!t) continue;
        const SlotWrite& w = writes_[slot];
        // Each octal digit covers the three bits of one group: 0007 position, 0070 rotation, 0700
        // scale. Property 4 sets bit 020, which selects the rotation. A group without curves is
        // not written at all.
        if (w.mask & 0007) t->SetLocalPosition({w.values[0], w.values[1], w.values[2]});
        if (w.mask & 0070) {
            Slot& s = slots_[slot];
            const Vector3 euler{w.values[3], w.values[4], w.values[5]};
            // compared bit for bit: -0 and 0 make different rotations
            if (!s.written || std::memcmp(&s.lastEuler, &euler, sizeof(Vector3)) != 0) {
                s.lastEuler = euler;
                s.lastRotation = Quaternion::Euler(euler).normalized();
                s.written = true;
            }
            // Set even when the cached rotation is reused, so that a change made elsewhere since
            // the last update is overwritten.
            t->SetNormalizedLocalRotation(s.lastRotation);
        }
        if (w.mask & 0700) t->SetLocalScale({w.values[6], w.values[7], w.values[8]});
        // Comes last for the slot because it may run other code, after which w and the slot must
        // not be used again. It is called only on a real change of state.
        if (w.active >= 0 && t->gameObject()->activeSelf() != (w.active == 1)) t->gameObject()->SetActive(w.active == 1);
    }
}

} // namespace engine

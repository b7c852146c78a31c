/*
 * Tweens are advanced by TweenManager, which passes each update type its own time step from the
 * frame and fixed-step hooks. Advance uses up the delay, captures the start value, turns elapsed
 * time into a pass number and a fraction, and writes the eased value through Apply. Callbacks may
 * kill tweens or start new ones at any of these steps, so active_ is checked again after them, and
 * the manager delays changes to its list until the outermost pass ends. The static helpers build
 * tweens from getter and setter pairs.
 */
#include "engine/anim/Tween.h"

#include "engine/anim/TweenManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <string>

namespace engine {

// ---- one tween ---------------------------------------------------------------

namespace {
// clock values this close to a boundary count as on it (rounding of summed steps)
constexpr double kSlack = 1e-6;
} // namespace

// The target starts out as the owner, so killing by object works without SetTarget. watchOwner_
// records that an owner was given, which a null reference alone could not tell apart from one that
// has since gone. A negative duration becomes 0, which finishes on the first step after the delay.
Tween::Tween(const Object* owner, float duration)
    : owner_(const_cast<Object*>(owner)), watchOwner_(owner != nullptr), target_(owner),
      duration_(std::max(0.0f, duration)), ease_(defaultEase) {}

TweenPtr Tween::SetEase(Ease e) { ease_ = e; return shared_from_this(); }
TweenPtr Tween::SetDelay(float s) {
    delay_ = std::max(0.0f, s);
    // Once the tween has started, a new delay no longer affects the countdown.
    if (!started_) delayLeft_ = delay_;
    return shared_from_this();
}
TweenPtr Tween::SetLoops(int n, LoopType type) {
    // Any negative count means endless and is stored as -1; 0 is raised to a single pass.
    loops_ = n < 0 ? -1 : std::max(1, n);
    loopType_ = type;
    return shared_from_this();
}
TweenPtr Tween::SetUpdate(UpdateType u) { updateType_ = u; return shared_from_this(); }
TweenPtr Tween::SetUpdate(bool unscaled) { return SetUpdate(unscaled ? UpdateType::Unscaled : UpdateType::Normal); }
// Changes only the key that Kill and IsTweening match; the owner stays the same.
TweenPtr Tween::SetTarget(const Object* target) { target_ = target; return shared_from_this(); }
TweenPtr Tween::SetRelative(bool on) {
    // Ignored after the start, when the start value has already been captured.
    if (!started_) relative_ = on;
    return shared_from_this();
}
TweenPtr Tween::OnStart(std::function<void()> fn) { onStart_ = std::move(fn); return shared_from_this(); }
TweenPtr Tween::OnUpdate(std::function<void()> fn) { onUpdate_ = std::move(fn); return shared_from_this(); }
TweenPtr Tween::OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return shared_from_this(); }

// The start value is captured before the callback, so changes made in onStart_ come too late to
// alter it. The callback may also kill the tween, so callers check active_ afterwards.
void Tween::Start() {
    started_ = true;
    CaptureStart();
    if (onStart_) onStart_();
}

// On a yoyo's second pass (cycle 1), t = 0.25 is eased as 0.75. A yoyo with an even number of
// passes therefore ends on its start value, since t = 1 becomes 0.
void Tween::WritePass(int cycle, float t) {
    // A yoyo's way back replays the way there in reverse, ease included.
    bool back = loopType_ == LoopType::Yoyo && (cycle % 2) == 1;
    Apply(cycle, Easing::Evaluate(ease_, back ? 1.0f - t : t));
}

void Tween::Finish(bool callComplete) {
    // Cleared before the callback, so a Kill from inside it returns at once and completion cannot
    // run twice.
    active_ = false;
    completed_ = callComplete;
    if (callComplete && onComplete_) {
        auto fn = std::move(onComplete_); // a callback that kills us must not free itself
        fn();
    }
}

void Tween::Advance(float dt) {
    if (!active_ || paused_) return;
    if (OwnerGone()) {
        // The tween ends silently: no value is written and onComplete_ is not called.
        active_ = false;
        return;
    }
    if (!started_) {
        delayLeft_ -= dt;
        if (delayLeft_ > kSlack) return;
        // Time beyond the delay goes into the first pass: with 0.05 s left and a step of 0.08, the
        // tween starts 0.03 s in.
        dt = static_cast<float>(std::max(0.0, -delayLeft_));
        delayLeft_ = 0;
        Start();
        // Start runs user code, which may have killed the tween or destroyed its owner.
        if (!active_ || OwnerGone()) return;
    }
    const int passes = PassCount();
    if (duration_ <= 0) {
        // nothing to wait for: land on the final value of the last pass at once
        int last = passes < 0 ? 0 : passes - 1;
        completedLoops_ = last + 1;
        WritePass(last, 1);
        if (onUpdate_) onUpdate_();
        // If onUpdate_ killed the tween, it must not be reported as complete.
        if (active_) Finish(true);
        return;
    }
    position_ += dt;
    if (position_ + kSlack >= duration_) {
        int whole = static_cast<int>(std::floor((position_ + kSlack) / duration_));
        // The last pass is never stepped over. With duration 1, 3 passes, cycle 0 and position
        // 3.2, whole is 3 but room is 2, which leaves cycle 2 at position 1.2 for the completion
        // test below.
        int room = passes < 0 ? whole : std::min(whole, passes - 1 - cycle_);
        if (passes < 0 && loopType_ != LoopType::Incremental) {
            // only the parity of a yoyo matters for endless tweens; keep the counter small
            cycle_ = (cycle_ + room) % 2;
        } else {
            // Incremental loops need the true pass number even when endless, because it is handed
            // on to Apply.
            cycle_ += room;
        }
        completedLoops_ += room;
        // Within the slack a pass can count as done slightly early, and the subtraction would then
        // go just below 0.
        position_ = std::max(0.0, position_ - static_cast<double>(room) * duration_);
    }
    if (passes >= 0 && cycle_ >= passes - 1 && position_ + kSlack >= duration_) {
        completedLoops_ = passes;
        // Writes exactly 1 rather than the ratio, so overshoot and rounding do not affect the
        // final value.
        WritePass(cycle_, 1);
        if (onUpdate_) onUpdate_();
        if (active_) Finish(true);
        return;
    }
    WritePass(cycle_, static_cast<float>(position_ / duration_));
    if (onUpdate_) onUpdate_();
}

void Tween::Kill(bool complete) {
    if (!active_) return;
    // Without a living owner there is nothing to write to, so even a completing kill just stops.
    if (!complete || OwnerGone()) {
        active_ = false;
        return;
    }
    // A tween killed during its delay still needs its start value before the final one can be
    // worked out. The rest of the delay is skipped.
    if (!started_) {
        Start();
        if (!active_) return;
    }
    int passes = PassCount();
    // An endless tween is completed as if it had one pass. onUpdate_ is not called on this route.
    int last = passes < 0 ? 0 : passes - 1;
    completedLoops_ = last + 1;
    WritePass(last, 1);
    Finish(true);
}

void Tween::Register(TweenPtr t) {
    assert(Runtime::Exists() && "tweens need a live runtime");
    Runtime::Get().System<TweenManager>().Add(std::move(t));
}

// ---- the running set -------------------------------------------------------------

int Tween::Kill(const Object* target, bool complete) {
    // A null target is refused because tweens made without an owner have a null target too and
    // would all match. KillAll is the way to reach those.
    if (!target || !Runtime::Exists()) return 0;
    auto* m = Runtime::Get().FindSystem<TweenManager>();
    return m ? m->Kill(target, complete) : 0;
}
int Tween::KillAll(bool complete) {
    if (!Runtime::Exists()) return 0;
    auto* m = Runtime::Get().FindSystem<TweenManager>();
    return m ? m->KillAll(complete) : 0;
}
bool Tween::IsTweening(const Object* target) {
    if (!target || !Runtime::Exists()) return false;
    auto* m = Runtime::Get().FindSystem<TweenManager>();
    return m && m->IsTweening(target);
}
int Tween::ActiveCount() {
    if (!Runtime::Exists()) return 0;
    auto* m = Runtime::Get().FindSystem<TweenManager>();
    return m ? m->ActiveCount() : 0;
}

void Tween::ReportMissing(std::string_view what) {
    // Each distinct text is logged once per run. The transparent comparison lets a string_view be
    // looked up without building a string.
    static std::set<std::string, std::less<>> seen;
    if (seen.count(what)) return;
    seen.emplace(what);
    Log::Warning("{}", what);
}

// ---- generic helpers ---------------------------------------------------------------

std::shared_ptr<Tweener<Color>> Tween::ToColor(const Object* owner, std::function<Color()> getter,
                                               std::function<void(Color)> setter, Color endValue, float duration) {
    return To<Color>(owner, std::move(getter), std::move(setter), endValue, duration);
}

std::shared_ptr<Tweener<float>> Tween::ToAlpha(const Object* owner, std::function<Color()> getter,
                                               std::function<void(Color)> setter, float endAlpha, float duration) {
    auto get = [getter] { return getter().a; };
    auto set = [getter, setter](float a) {
        // The colour is read again on every write, so changes made to red, green and blue while
        // the alpha runs are kept.
        Color c = getter();
        c.a = a;
        setter(c);
    };
    return To<float>(owner, get, set, endAlpha, duration);
}

std::shared_ptr<Tweener<int>> Tween::Count(const Object* owner, int from, int to, float duration,
                                           std::function<void(int)> onValue) {
    // The getter returns a constant, so the count does not depend on any outside value.
    auto t = To<int>(owner, [from] { return from; }, std::move(onValue), to, duration);
    t->From(from);
    return t;
}

std::shared_ptr<Tweener<float>> Tween::Value(const Object* owner, float from, float to, float duration,
                                             std::function<void(float)> onValue) {
    auto t = To<float>(owner, [from] { return from; }, std::move(onValue), to, duration);
    t->From(from);
    return t;
}

// ---- transforms ----------------------------------------------------------------------

namespace {

// one axis of a vector property of the transform
template <int Axis, Vector3 (Transform::*Get)() const, void (Transform::*Set)(Vector3)>
std::shared_ptr<Tweener<float>> AxisTween(Transform* t, float to, float d) {
    // Each write reads the whole vector and replaces one component, so tweens on different axes of
    // the same transform can run together. Capturing the vector once would make them undo each
    // other.
    return Tween::To<float>(
        t, [t] { return (t->*Get)()[Axis]; },
        [t](float v) {
            Vector3 p = (t->*Get)();
            p[Axis] = v;
            (t->*Set)(p);
        },
        to, d);
}
template <int Axis>
std::shared_ptr<Tweener<float>> WorldAxis(Transform* t, float to, float d) {
    return AxisTween<Axis, &Transform::position, &Transform::SetPosition>(t, to, d);
}
template <int Axis>
std::shared_ptr<Tweener<float>> LocalAxis(Transform* t, float to, float d) {
    return AxisTween<Axis, &Transform::localPosition, &Transform::SetLocalPosition>(t, to, d);
}
template <int Axis>
std::shared_ptr<Tweener<float>> ScaleAxis(Transform* t, float to, float d) {
    return AxisTween<Axis, &Transform::localScale, &Transform::SetLocalScale>(t, to, d);
}

// Fast turns the angles into a quaternion, which holds an orientation but no number of turns, so a
// target of 360 degrees equals 0. The other modes interpolate the angles as plain numbers, and
// from 0 to 360 makes a full turn.
TweenPtr RotateImpl(Transform* t, Vector3 euler, float d, RotateMode mode, bool local) {
    if (mode == RotateMode::Fast) {
        return local ? Tween::LocalRotateQuaternion(t, Quaternion::Euler(euler), d)
                     : Tween::RotateQuaternion(t, Quaternion::Euler(euler), d);
    }
    if (local)
        return Tween::To<Vector3>(
            t, [t] { return t->localEulerAngles(); }, [t](Vector3 e) { t->SetLocalEulerAngles(e); }, euler, d);
    return Tween::To<Vector3>(
        t, [t] { return t->eulerAngles(); }, [t](Vector3 e) { t->SetEulerAngles(e); }, euler, d);
}

} // namespace

// As in the other transform helpers, the lambdas hold a raw pointer, so the transform is also
// passed as the owner: Advance checks the owner before it calls them.
std::shared_ptr<Tweener<Vector3>> Tween::Move(Transform* t, Vector3 to, float d) {
    return To<Vector3>(t, [t] { return t->position(); }, [t](Vector3 p) { t->SetPosition(p); }, to, d);
}
std::shared_ptr<Tweener<float>> Tween::MoveX(Transform* t, float to, float d) { return WorldAxis<0>(t, to, d); }
std::shared_ptr<Tweener<float>> Tween::MoveY(Transform* t, float to, float d) { return WorldAxis<1>(t, to, d); }
std::shared_ptr<Tweener<float>> Tween::MoveZ(Transform* t, float to, float d) { return WorldAxis<2>(t, to, d); }
std::shared_ptr<Tweener<Vector3>> Tween::LocalMove(Transform* t, Vector3 to, float d) {
    return To<Vector3>(t, [t] { return t->localPosition(); }, [t](Vector3 p) { t->SetLocalPosition(p); }, to, d);
}
std::shared_ptr<Tweener<float>> Tween::LocalMoveX(Transform* t, float to, float d) { return LocalAxis<0>(t, to, d); }
std::shared_ptr<Tweener<float>> Tween::LocalMoveY(Transform* t, float to, float d) { return LocalAxis<1>(t, to, d); }
std::shared_ptr<Tweener<float>> Tween::LocalMoveZ(Transform* t, float to, float d) { return LocalAxis<2>(t, to, d); }
std::shared_ptr<Tweener<Vector3>> Tween::Scale(Transform* t, Vector3 to, float d) {
    return To<Vector3>(t, [t] { return t->localScale(); }, [t](Vector3 s) { t->SetLocalScale(s); }, to, d);
}
std::shared_ptr<Tweener<Vector3>> Tween::Scale(Transform* t, float uniform, float d) {
    return Scale(t, Vector3(uniform, uniform, uniform), d);
}
std::shared_ptr<Tweener<float>> Tween::ScaleX(Transform* t, float to, float d) { return ScaleAxis<0>(t, to, d); }
std::shared_ptr<Tweener<float>> Tween::ScaleY(Transform* t, float to, float d) { return ScaleAxis<1>(t, to, d); }
std::shared_ptr<Tweener<float>> Tween::ScaleZ(Transform* t, float to, float d) { return ScaleAxis<2>(t, to, d); }
TweenPtr Tween::Rotate(Transform* t, Vector3 euler, float d, RotateMode mode) {
    return RotateImpl(t, euler, d, mode, false);
}
TweenPtr Tween::LocalRotate(Transform* t, Vector3 euler, float d, RotateMode mode) {
    return RotateImpl(t, euler, d, mode, true);
}
std::shared_ptr<Tweener<Quaternion>> Tween::RotateQuaternion(Transform* t, Quaternion to, float d) {
    return To<Quaternion>(t, [t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, to, d);
}
std::shared_ptr<Tweener<Quaternion>> Tween::LocalRotateQuaternion(Transform* t, Quaternion to, float d) {
    return To<Quaternion>(t, [t] { return t->localRotation(); }, [t](Quaternion q) { t->SetLocalRotation(q); }, to,
                          d);
}

// ---- the manager -----------------------------------------------------------------------

TweenManager::TweenManager() {
    Runtime& r = Runtime::Get();
    // Scaled and unscaled tweens share this hook but run as two separate passes, scaled first.
    frameHook_ = r.AddHook(Phase::Animation, [this] {
        Update(UpdateType::Normal, Time::deltaTime);
        Update(UpdateType::Unscaled, Time::unscaledDeltaTime);
    });
    fixedHook_ = r.AddHook(Phase::FixedStep, [this] { Update(UpdateType::Fixed, Time::fixedDeltaTime); });
}

TweenManager::~TweenManager() {
    // The hooks capture this and must not outlive the manager.
    if (Runtime::Exists()) {
        Runtime::Get().RemoveHook(frameHook_);
        Runtime::Get().RemoveHook(fixedHook_);
    }
}

void TweenManager::Add(TweenPtr t) {
    // During a pass the new tween waits in added_, so the list being walked does not change. Its
    // first step comes in a later Update call at the earliest.
    if (passDepth_ > 0) added_.push_back(std::move(t));
    else tweens_.push_back(std::move(t));
}

void TweenManager::Update(UpdateType kind, float dt) {
    // A depth counter rather than a flag, because a callback can call Kill inside this pass. Only
    // the outermost level sweeps; an inner sweep could free the tween whose callback is still
    // running.
    ++passDepth_;
    for (size_t i = 0, n = tweens_.size(); i < n; ++i) {
        Tween* t = tweens_[i].get();
        // A callback earlier in the same pass may already have ended this tween.
        if (t->active_ && t->updateType_ == kind) t->Advance(dt);
    }
    --passDepth_;
    if (passDepth_ == 0) Sweep();
}

void TweenManager::Sweep() {
    // Finished tweens go first, then waiting ones join, except those killed while they waited.
    std::erase_if(tweens_, [](const TweenPtr& t) { return !t->active_; });
    if (!added_.empty()) {
        for (auto& t : added_)
            if (t->active_) tweens_.push_back(std::move(t));
        added_.clear();
    }
}

int TweenManager::Kill(const Object* target, bool complete) {
    int n = 0;
    ++passDepth_;
    auto killIn = [&](std::vector<TweenPtr>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            TweenPtr t = list[i]; // a completion callback may add to the list
            if (t->active_ && t->target_ == target) {
                t->Kill(complete);
                ++n;
            }
        }
    };
    killIn(tweens_);
    // Depth is raised, so tweens started by completion callbacks land in added_. Those on the same
    // target are therefore killed and counted here too, unlike in KillAll.
    killIn(added_);
    --passDepth_;
    if (passDepth_ == 0) Sweep();
    return n;
}

int TweenManager::KillAll(bool complete) {
    int n = 0;
    ++passDepth_;
    // only what runs now: tweens that completion callbacks start survive
    std::vector<TweenPtr> now = tweens_;
    // The copy shares ownership, which keeps each tween alive through its own callbacks. One that
    // an earlier callback has already ended is skipped and not counted.
    now.insert(now.end(), added_.begin(), added_.end());
    for (auto& t : now)
        if (t->active_) {
            t->Kill(complete);
            ++n;
        }
    --passDepth_;
    if (passDepth_ == 0) Sweep();
    return n;
}

bool TweenManager::IsTweening(const Object* target) const {
    // An owner may be gone before the next Advance notices, so active_ alone is not enough.
    auto match = [target](const TweenPtr& t) { return t->active_ && t->target_ == target && !t->OwnerGone(); };
    return std::any_of(tweens_.begin(), tweens_.end(), match) || std::any_of(added_.begin(), added_.end(), match);
}

int TweenManager::ActiveCount() const {
    // Paused and delayed tweens count as well, since both are still active.
    auto live = [](const TweenPtr& t) { return t->active_ && !t->OwnerGone(); };
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), live) +
                            std::count_if(added_.begin(), added_.end(), live));
}

} // namespace engine

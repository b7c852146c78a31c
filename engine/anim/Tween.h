#pragma once
// Tweens: a value moved from a start to an end over time along an easing curve.
//
//   Tween::LocalMoveY(arrow, 3, 1)->SetLoops(-1, LoopType::Yoyo);
//   Tween::Scale(ring, 4.0f, 1)->From(1.0f)->SetEase(Ease::OutCubic)->SetDelay(0.5f)
//       ->SetLoops(-1)->OnStart([&] { ring->gameObject()->SetActive(true); });
//   Tween::Kill(ring->transform());           // stops, no completion callbacks
//
// The generic form moves any value through a getter and a setter:
//   Tween::To<float>(owner, [&] { return v; }, [&](float x) { v = x; }, 10.0f, 2);
// `owner` is the object the value belongs to: once it is destroyed the tween ends
// silently (no OnComplete). It is also the target that Kill(target) matches, unless
// SetTarget names another. Null means nothing to watch and nothing to kill by.
//
// Colours and opacities of widgets, materials and lights are thin wrappers over
// ToColor / ToAlpha / To<float> in the module that owns the type, e.g.
//   Tween::ToColor(image, [image] { return image->color; },
//                  [image](Color c) { image->color = c; }, to, d);
//   Tween::To<float>(light, [light] { return light->intensity; },
//                    [light](float v) { light->intensity = v; }, 0.0f, 0.2f);
// A wrapper that looks a property up by name (a material's "_EmissionColor") and
// does not find it calls Tween::ReportMissing once and returns a tween that does
// nothing (Tween::Nothing()).
//
// Timing: a tween created during a frame gets its first update in the next tween
// pass of its kind (frame tweens: this frame's Animation phase). The delay runs
// first; when it ends the start value is read (unless From gave one), OnStart runs,
// and the rest of that update already counts toward the tween. A tween of zero
// duration lands on its end value and completes on its first update after the
// delay. Loops: n passes in all (-1: for ever). With Yoyo every pass is one
// direction, so 2 loops go there and back. Incremental passes each add the
// change (end - start) once more.
//
// Threads: the main thread only, like everything else in the runtime.

#include "engine/anim/Ease.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

namespace engine {

class Transform;
class TweenManager;
template <class T> class Tweener;

enum class LoopType { Restart, Yoyo, Incremental };
/// Normal: scaled frame time; Fixed: each physics step; Unscaled: real frame time
enum class UpdateType { Normal, Fixed, Unscaled };
/// Fast: the shortest way to the end orientation; FastBeyond360: through the Euler
/// angles as given, so (0, 720, 0) turns twice
enum class RotateMode { Fast, FastBeyond360 };

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // ---- set-up (fluent; call right after creation) --------------------------
    TweenPtr SetEase(Ease ease);
    /// seconds before the tween starts; default 0
    TweenPtr SetDelay(float seconds);
    /// `loops` passes (-1 for ever, 0 treated as 1); default 1, Restart
    TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenPtr SetUpdate(UpdateType type);
    /// true: unscaled time, false: scaled frame time
    TweenPtr SetUpdate(bool independentOfTimeScale);
    /// the object Kill(target) matches; does not change which object's death ends it
    TweenPtr SetTarget(const Object* target);
    /// the end value is an offset from the start value
    TweenPtr SetRelative(bool relative = true);
    /// when the delay has ended, before the first value is written; once
    TweenPtr OnStart(std::function<void()> fn);
    /// after every update that wrote a value
    TweenPtr OnUpdate(std::function<void()> fn);
    /// after the last pass, or on Kill(true)
    TweenPtr OnComplete(std::function<void()> fn);

    // ---- control -----------------------------------------------------------
    /// ends the tween; complete = true writes its final value and calls OnComplete
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause() { paused_ = true; }
    void Play() { paused_ = false; }

    /// not yet ended (killed, completed, or its owner destroyed)
    bool IsActive() const { return active_; }
    bool IsPlaying() const { return active_ && !paused_; }
    bool IsStarted() const { return started_; }
    bool IsComplete() const { return completed_; }
    int CompletedLoops() const { return completedLoops_; }
    float duration() const { return duration_; }
    float delay() const { return delay_; }
    int loops() const { return loops_; }
    LoopType loopType() const { return loopType_; }
    Ease ease() const { return ease_; }
    UpdateType updateType() const { return updateType_; }
    const Object* target() const { return target_; }

    // ---- running tweens ----------------------------------------------------
    /// ends every tween whose target is `target`; returns how many
    static int Kill(const Object* target, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const Object* target);
    /// running tweens of the live runtime
    static int ActiveCount();
    /// the ease of tweens that name none
    static inline Ease defaultEase = Ease::OutQuad;

    // ---- generic forms -----------------------------------------------------
    template <class T, class Get, class Set>
    static std::shared_ptr<Tweener<T>> To(const Object* owner, Get getter, Set setter, T endValue,
                                          float duration);
    /// a colour with all four channels
    static std::shared_ptr<Tweener<Color>> ToColor(const Object* owner, std::function<Color()> getter,
                                                   std::function<void(Color)> setter, Color endValue,
                                                   float duration);
    /// only the alpha of a colour; the other channels are read afresh at each write
    static std::shared_ptr<Tweener<float>> ToAlpha(const Object* owner, std::function<Color()> getter,
                                                   std::function<void(Color)> setter, float endAlpha,
                                                   float duration);
    /// counters: `onValue` receives every value (integers rounded halves to even)
    static std::shared_ptr<Tweener<int>> Count(const Object* owner, int from, int to, float duration,
                                               std::function<void(int)> onValue);
    static std::shared_ptr<Tweener<float>> Value(const Object* owner, float from, float to, float duration,
                                                 std::function<void(float)> onValue);
    /// a tween that is already over: what a helper returns for a bad request
    template <class T = float>
    static std::shared_ptr<Tweener<T>> Nothing();
    /// logs "<what>" once per text for the life of the process
    static void ReportMissing(std::string_view what);

    // ---- transforms (the owner and target is the transform) ---------------
    static std::shared_ptr<Tweener<Vector3>> Move(Transform* t, Vector3 to, float duration);
    static std::shared_ptr<Tweener<float>> MoveX(Transform* t, float to, float duration);
    static std::shared_ptr<Tweener<float>> MoveY(Transform* t, float to, float duration);
    static std::shared_ptr<Tweener<float>> MoveZ(Transform* t, float to, float duration);
    static std::shared_ptr<Tweener<Vector3>> LocalMove(Transform* t, Vector3 to, float duration);
    static std::shared_ptr<Tweener<float>> LocalMoveX(Transform* t, float to, float duration);
    static std::shared_ptr<Tweener<float>> LocalMoveY(Transform* t, float to, float duration);
    static std::shared_ptr<Tweener<float>> LocalMoveZ(Transform* t, float to, float duration);
    /// local scale
    static std::shared_ptr<Tweener<Vector3>> Scale(Transform* t, Vector3 to, float duration);
    static std::shared_ptr<Tweener<Vector3>> Scale(Transform* t, float uniform, float duration);
    static std::shared_ptr<Tweener<float>> ScaleX(Transform* t, float to, float duration);
    static std::shared_ptr<Tweener<float>> ScaleY(Transform* t, float to, float duration);
    static std::shared_ptr<Tweener<float>> ScaleZ(Transform* t, float to, float duration);
    /// world rotation to Euler angles (degrees). Fast: a Tweener<Quaternion>;
    /// FastBeyond360: a Tweener<Vector3> of Euler angles (use ->SetRelative() for turns)
    static TweenPtr Rotate(Transform* t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
    static TweenPtr LocalRotate(Transform* t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
    static std::shared_ptr<Tweener<Quaternion>> RotateQuaternion(Transform* t, Quaternion to, float duration);
    static std::shared_ptr<Tweener<Quaternion>> LocalRotateQuaternion(Transform* t, Quaternion to, float duration);

protected:
    Tween(const Object* owner, float duration);
    /// reads the start value (and makes a relative end absolute)
    virtual void CaptureStart() = 0;
    /// writes the value `eased` of the way through pass `cycle`
    virtual void Apply(int cycle, float eased) = 0;
    static void Register(TweenPtr t);

private:
    friend class TweenManager;
    /// advances by `dt` seconds of the tween's own clock
    void Advance(float dt);
    void Start();
    void Finish(bool callComplete);
    bool OwnerGone() const { return watchOwner_ && !owner_.get(); }
    int PassCount() const { return loops_ < 0 ? -1 : loops_; }
    void WritePass(int cycle, float t);

protected:
    bool relative_ = false;

private:
    Ref<Object> owner_;
    bool watchOwner_ = false;
    const Object* target_ = nullptr;
    float duration_ = 0;
    float delay_ = 0;
    // double, so that 50 steps of 0.02 s make exactly one second
    double delayLeft_ = 0;
    double position_ = 0; // seconds into the current pass
    int cycle_ = 0;
    int completedLoops_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_;
    UpdateType updateType_ = UpdateType::Normal;
    bool started_ = false;
    bool active_ = true;
    bool completed_ = false;
    bool paused_ = false;
    std::function<void()> onStart_, onUpdate_, onComplete_;
};

namespace tween_detail {

template <class T>
T Lerp(const T& a, const T& b, float t) {
    if constexpr (std::is_same_v<T, int>) {
        return Mathf::RoundToInt(static_cast<float>(a) + static_cast<float>(b - a) * t);
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        return Quaternion(glm::slerp(a.glm(), b.glm(), t)); // shortest way, unclamped for Back/Elastic
    } else if constexpr (std::is_same_v<T, Color>) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    } else {
        return static_cast<T>(a + (b - a) * t);
    }
}
/// value moved on by `times` the change from `a` to `b`
template <class T>
T Offset(const T& value, const T& a, const T& b, int times) {
    if constexpr (std::is_same_v<T, Quaternion>) {
        Quaternion step = b * Quaternion::Inverse(a);
        Quaternion q = value;
        for (int i = 0; i < times; ++i) q = step * q;
        return q;
    } else if constexpr (std::is_same_v<T, Color>) {
        float k = static_cast<float>(times);
        return {value.r + (b.r - a.r) * k, value.g + (b.g - a.g) * k, value.b + (b.b - a.b) * k,
                value.a + (b.a - a.a) * k};
    } else if constexpr (std::is_same_v<T, int>) {
        return value + (b - a) * times;
    } else {
        return static_cast<T>(value + (b - a) * static_cast<float>(times));
    }
}
template <class T>
T Add(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Quaternion>) return a * b;
    else if constexpr (std::is_same_v<T, Color>) return a + b;
    else return static_cast<T>(a + b);
}

} // namespace tween_detail

/// A tween of one value type. The fluent set-up calls return the typed pointer so
/// that From() can follow any of them.
template <class T>
class Tweener final : public Tween {
public:
    using Ptr = std::shared_ptr<Tweener>;
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    Tweener(const Object* owner, Getter getter, Setter setter, T endValue, float duration)
        : Tween(owner, duration), getter_(std::move(getter)), setter_(std::move(setter)), end_(endValue) {}

    /// starts from `from` instead of the value at start; written at once, so a
    /// delayed tween shows its start value during the delay
    Ptr From(T from) {
        from_ = from;
        hasFrom_ = true;
        if (setter_) setter_(from);
        return Self();
    }
    /// runs from the end value given at creation to the value it has now
    Ptr From() {
        T now = getter_ ? getter_() : T{};
        return SwapToFrom(now);
    }
    /// uniform from-scale for Vector3 tweens
    Ptr From(float uniform)
        requires std::is_same_v<T, Vector3>
    {
        return From(Vector3(uniform, uniform, uniform));
    }

    Ptr SetEase(Ease e) { Tween::SetEase(e); return Self(); }
    Ptr SetDelay(float s) { Tween::SetDelay(s); return Self(); }
    Ptr SetLoops(int n, LoopType type = LoopType::Restart) { Tween::SetLoops(n, type); return Self(); }
    Ptr SetUpdate(UpdateType u) { Tween::SetUpdate(u); return Self(); }
    Ptr SetUpdate(bool unscaled) { Tween::SetUpdate(unscaled); return Self(); }
    Ptr SetTarget(const Object* target) { Tween::SetTarget(target); return Self(); }
    Ptr SetRelative(bool on = true) { Tween::SetRelative(on); return Self(); }
    Ptr OnStart(std::function<void()> fn) { Tween::OnStart(std::move(fn)); return Self(); }
    Ptr OnUpdate(std::function<void()> fn) { Tween::OnUpdate(std::move(fn)); return Self(); }
    Ptr OnComplete(std::function<void()> fn) { Tween::OnComplete(std::move(fn)); return Self(); }

    T startValue() const { return start_; }
    T endValue() const { return end_; }
    /// the value last written
    T value() const { return last_; }

private:
    Ptr Self() { return std::static_pointer_cast<Tweener>(shared_from_this()); }
    Ptr SwapToFrom(T now) {
        T to = end_;
        end_ = now;
        return From(to);
    }
    void CaptureStart() override {
        start_ = hasFrom_ ? from_ : (getter_ ? getter_() : T{});
        if (relative_) {
            end_ = tween_detail::Add(start_, end_);
            relative_ = false;
        }
    }
    void Apply(int cycle, float eased) override {
        T v = tween_detail::Lerp(start_, end_, eased);
        if (loopType() == LoopType::Incremental && cycle > 0) v = tween_detail::Offset(v, start_, end_, cycle);
        last_ = v;
        if (setter_) setter_(v);
    }

    Getter getter_;
    Setter setter_;
    T start_{}, end_{}, from_{}, last_{};
    bool hasFrom_ = false;
};

template <class T>
std::shared_ptr<Tweener<T>> Tween::Nothing() {
    auto t = std::make_shared<Tweener<T>>(nullptr, nullptr, nullptr, T{}, 0.0f);
    t->active_ = false;
    return t;
}

template <class T, class Get, class Set>
std::shared_ptr<Tweener<T>> Tween::To(const Object* owner, Get getter, Set setter, T endValue, float duration) {
    auto t = std::make_shared<Tweener<T>>(owner, typename Tweener<T>::Getter(std::move(getter)),
                                          typename Tweener<T>::Setter(std::move(setter)), endValue, duration);
    Register(t);
    return t;
}

} // namespace engine

/*
 * Turns each co_await inside a routine into a CoroutineWait stored in its promise, then suspends
 * the routine. Nothing here resumes it: that is left to the scheduler, which takes the frame over
 * through Release. Until then the Coroutine object owns the frame and destroys it.
 */
#include "engine/core/Coroutine.h"

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

bool CoroutineHandle::IsRunning() const {
    return id != 0 && Runtime::Exists() && Runtime::Get().IsCoroutineRunning(id);
}

Coroutine& Coroutine::operator=(Coroutine&& o) noexcept {
    // Without this test a self-move would destroy the frame and then lose its handle.
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Coroutine::~Coroutine() {
    if (h_) h_.destroy();
}

using P = Coroutine::promise_type;

P::Awaiter P::Suspend(CoroutineWait w) {
    w.frame = Time::frameCount;
    wait = std::move(w);
    return Awaiter{false};
}

P::Awaiter P::await_transform(NextFrame) {
    CoroutineWait w;
    w.kind = CoroutineWait::Kind::NextFrame;
    return Suspend(std::move(w));
}

P::Awaiter P::await_transform(WaitForSeconds s) {
    CoroutineWait w;
    w.kind = CoroutineWait::Kind::Seconds;
    // The deadline is absolute: waiting 0.5 at time 10 stores 10.5.
    w.until = Time::timeAsDouble + s.seconds;
    return Suspend(std::move(w));
}

P::Awaiter P::await_transform(WaitForSecondsRealtime s) {
    CoroutineWait w;
    w.kind = CoroutineWait::Kind::Realtime;
    w.until = Time::unscaledTimeAsDouble + s.seconds;
    return Suspend(std::move(w));
}

P::Awaiter P::await_transform(WaitForFixedUpdate) {
    CoroutineWait w;
    w.kind = CoroutineWait::Kind::FixedUpdate;
    return Suspend(std::move(w));
}

P::Awaiter P::await_transform(WaitUntil u) {
    CoroutineWait w;
    w.kind = CoroutineWait::Kind::Until;
    w.condition = std::move(u.condition);
    return Suspend(std::move(w));
}

P::Awaiter P::await_transform(WaitWhile u) {
    CoroutineWait w;
    w.kind = CoroutineWait::Kind::Until;
    // The condition moves into a negating lambda, so WaitWhile needs no kind of its own.
    auto c = std::move(u.condition);
    w.condition = [c = std::move(c)] { return !c(); };
    return Suspend(std::move(w));
}

P::Awaiter P::await_transform(Coroutine&& child) {
    // A child needs a component to run on; without one the await completes at once and the child
    // is not started.
    if (!owner) return Awaiter{true};
    CoroutineHandle h = owner->StartCoroutine(std::move(child));
    return await_transform(h);
}

P::Awaiter P::await_transform(CoroutineHandle running) {
    // A child that ended during its first run, before any wait, lets the parent go on without
    // suspending.
    if (!running.IsRunning()) return Awaiter{true};
    CoroutineWait w;
    w.kind = CoroutineWait::Kind::Child;
    w.child = running.id;
    return Suspend(std::move(w));
}

} // namespace engine

#pragma once
// Routines that wait and resume: C++20 coroutines owned by a component.
//
//   Coroutine Blink() {
//       for (;;) { Toggle(); co_await WaitForSeconds{0.5f}; }
//   }
//   auto h = StartCoroutine(Blink());   // runs up to the first co_await at once
//   StopCoroutine(h);
//
// A routine object is created suspended and does nothing until it is started.
// It ends with its component, with its object, and when its object is deactivated.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

/// The engine's long-running operations (scene loads, web requests) that a routine can await.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    /// 0..1
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

struct NextFrame {};
struct WaitForSeconds {
    float seconds = 0;
};
struct WaitForSecondsRealtime {
    float seconds = 0;
};
struct WaitForFixedUpdate {};
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

/// What a suspended routine waits for.
struct CoroutineWait {
    enum class Kind { None, NextFrame, Seconds, Realtime, FixedUpdate, Until, Operation, Child };
    Kind kind = Kind::None;
    double until = 0;
    int64_t frame = 0;
    std::function<bool()> condition;
    std::shared_ptr<AsyncOperation> operation;
    uint64_t child = 0;
};

class Coroutine;

/// Handle to a started routine; 0 is no routine.
struct CoroutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const CoroutineHandle&) const = default;
    /// true while the routine has not ended or been stopped
    bool IsRunning() const;
};

class Coroutine {
public:
    struct promise_type {
        CoroutineWait wait;
        std::exception_ptr error;
        /// set by the scheduler when the routine starts
        class Component* owner = nullptr;

        Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Awaiter {
            bool ready = false;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter Suspend(CoroutineWait w);

        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitForSeconds w);
        Awaiter await_transform(WaitForSecondsRealtime w);
        Awaiter await_transform(WaitForFixedUpdate);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(WaitWhile w);
        template <class Op>
            requires std::is_base_of_v<AsyncOperation, Op>
        Awaiter await_transform(std::shared_ptr<Op> op) {
            CoroutineWait w;
            w.kind = CoroutineWait::Kind::Operation;
            w.operation = std::move(op);
            return Suspend(std::move(w));
        }
        /// waits for a nested routine, started on the same component
        Awaiter await_transform(Coroutine&& child);
        Awaiter await_transform(CoroutineHandle running);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : h_(h) {}
    Coroutine(Coroutine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Coroutine& operator=(Coroutine&& o) noexcept;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine();

    bool valid() const { return static_cast<bool>(h_); }
    /// gives up ownership of the frame (the scheduler takes it)
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_{};
};

} // namespace engine

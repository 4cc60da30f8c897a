#pragma once
// Routines: C++20 coroutines stepped by the world's scheduler.
//
//   engine::Routine Blink() { while (true) { toggle(); co_await engine::WaitSeconds{0.5f}; } }
//   _blink = startRoutine(Blink());     // first step runs here, up to the first co_await
//   stopRoutine(_blink);                // the frame is destroyed without resuming
//
// Every timed wait names its clock: WaitSeconds counts scaled game time (stands still at a time
// scale of 0), WaitRealSeconds counts unscaled time. Awaiting a RoutineHandle waits for that
// routine's end. WaitUntil waits for a condition, or for an event through a flag its listener
// sets:
//
//   co_await engine::WaitUntil{[this] { return _adClosed; }};
#include <coroutine>
#include <cstdint>
#include <functional>

namespace engine {

class Scheduler;

struct WaitCondition {
    enum class Kind { None, NextFrame, ScaledSeconds, RealSeconds, RoutineEnd, Condition };
    Kind kind = Kind::None;
    long frame = 0;               // frame in which the routine suspended
    double until = 0;             // clock value that ends a timed wait
    std::uint64_t routineId = 0;  // routine awaited by RoutineEnd
    std::function<bool()> condition;  // ends a Condition wait once it returns true
};

class [[nodiscard]] Routine {
public:
    struct promise_type {
        WaitCondition wait;
        Scheduler* scheduler = nullptr;

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();  // logged as an error; the routine ends
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the frame over to a scheduler.
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Names a started routine; it reads as not running once the routine ended or was stopped.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;

    // co_await handle: resumes once that routine has ended.
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

// Resumes once this many seconds of scaled game time have passed (0: the next frame).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

// Resumes once this many seconds of unscaled time have passed.
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

// Resumes once the condition holds. It is asked at once (when it already holds the routine goes
// on without waiting), then at every scheduler pass (frame phase 7, after Update) until it
// holds, so the routine resumes in the first frame that makes it true by then. A condition that
// throws is logged and ends the routine.
struct WaitUntil {
    // A constructor, not an aggregate: GCC 12 destroys an aggregate temporary of a co_await
    // expression twice.
    explicit WaitUntil(std::function<bool()> holds) : condition(std::move(holds)) {}
    std::function<bool()> condition;
    bool await_ready() const;
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

}  // namespace engine

/*
 * Steps coroutines and delayed calls against the game clock. An awaiter's await_suspend records in
 * the promise what the routine waits for; tick() later tests that record and resumes the routine
 * once the wait is over. Code run from here may start, stop or cancel entries, so both vectors can
 * grow mid-pass: work goes on by index or id, and ended entries stay in place, marked, until
 * compact() runs at depth 0. A frame that is executing is likewise marked by finish() and
 * destroyed once control is back.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"

namespace engine {

// Leaves the source empty, so one Routine owns the frame and it is destroyed once. A self-move is
// skipped, as it would destroy the frame being kept.
Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

// Rethrowing recovers the type of the exception in flight. Swallowing it lets the coroutine reach
// its final suspend, where resume() finds it done and frees the frame.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        log::error("Routine failed with an unknown exception");
    }
}

namespace {
Scheduler& schedulerOf(Routine::Handle h) {
    return *h.promise().scheduler;
}
}  // namespace

bool RoutineHandle::await_ready() const noexcept {
    return id == 0;
}

void RoutineHandle::await_suspend(Routine::Handle waiting) const {
    WaitCondition& w = waiting.promise().wait;
    w.kind = WaitCondition::Kind::RoutineEnd;
    w.routineId = id;
    w.frame = schedulerOf(waiting).time().frameCount;
}

void NextFrame::await_suspend(Routine::Handle waiting) const {
    WaitCondition& w = waiting.promise().wait;
    w.kind = WaitCondition::Kind::NextFrame;
    w.frame = schedulerOf(waiting).time().frameCount;
}

// With 0.5 s asked at time 2.0 in frame 10, until is 2.5 and the routine resumes in a later frame
// whose time has reached that. Zero or negative seconds become a one-frame wait.
void WaitSeconds::await_suspend(Routine::Handle waiting) const {
    const Time& t = schedulerOf(waiting).time();
    WaitCondition& w = waiting.promise().wait;
    w.kind = seconds > 0 ? WaitCondition::Kind::ScaledSeconds : WaitCondition::Kind::NextFrame;
    w.frame = t.frameCount;
    w.until = t.time + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle waiting) const {
    const Time& t = schedulerOf(waiting).time();
    WaitCondition& w = waiting.promise().wait;
    w.kind = seconds > 0 ? WaitCondition::Kind::RealSeconds : WaitCondition::Kind::NextFrame;
    w.frame = t.frameCount;
    w.until = t.unscaledTime + seconds;
}

Scheduler::~Scheduler() {
    for (Entry& e : routines_)
        if (!e.finished && e.frame) e.frame.destroy();
}

RoutineHandle Scheduler::start(Routine routine, ObjectId owner) {
    Routine::Handle frame = routine.release();
    if (!frame) return {};
    // Set before the first step, since the awaiters reach the clock through this pointer as soon
    // as the routine suspends.
    frame.promise().scheduler = this;
    std::uint64_t id = nextId_++;
    routines_.push_back({id, owner, frame});
    // Holding depth_ up keeps nested start() and stop() calls from erasing entries, which resume()
    // relies on when it looks its entry up again.
    ++depth_;
    resume(routines_.size() - 1);
    --depth_;
    compact();
    return {id};
}

bool WaitUntil::await_ready() const {
    return !condition || condition();
}

void WaitUntil::await_suspend(Routine::Handle waiting) const {
    WaitCondition& w = waiting.promise().wait;
    w.kind = WaitCondition::Kind::Condition;
    w.condition = condition;
    w.frame = schedulerOf(waiting).time().frameCount;
}

// Marks the entry ended and frees its frame, unless the frame is running: code that is executing
// can't be destroyed, so resume() or conditionHolds() does it on return. The finished check keeps
// a second stop from destroying it twice.
void Scheduler::finish(Entry& entry) {
    if (entry.finished) return;
    entry.finished = true;
    if (!entry.running && entry.frame) {
        entry.frame.destroy();
        entry.frame = {};
    }
}

Scheduler::Entry* Scheduler::find(std::uint64_t id) {
    for (Entry& e : routines_)
        if (e.id == id) return &e;
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(std::uint64_t id) const {
    for (const Entry& e : routines_)
        if (e.id == id) return &e;
    return nullptr;
}

void Scheduler::stop(RoutineHandle handle) {
    if (Entry* e = find(handle.id)) finish(*e);
    compact();
}

void Scheduler::stopOwnedBy(ObjectId owner) {
    for (Entry& e : routines_)
        if (e.owner == owner) finish(e);
    compact();
}

bool Scheduler::isRunning(RoutineHandle handle) const {
    const Entry* e = find(handle.id);
    return e && !e->finished;
}

std::size_t Scheduler::runningCount() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                  [](const Entry& e) { return !e.finished; }));
}

void Scheduler::resume(std::size_t index) {
    // The vector may grow while the routine runs (it can start others), so re-index afterwards.
    Routine::Handle frame = routines_[index].frame;
    std::uint64_t id = routines_[index].id;
    routines_[index].running = true;
    frame.promise().wait = {};
    frame.resume();
    // Still present, because both callers hold depth_ above 0. Its finished flag may have been set
    // by a stop() from within the routine.
    Entry* e = find(id);
    e->running = false;
    if (frame.done() || e->finished) {
        e->finished = true;
        frame.destroy();
        e->frame = {};
    }
}

bool Scheduler::waitOver(const WaitCondition& w) const {
    switch (w.kind) {
        case WaitCondition::Kind::None:
            return true;
        case WaitCondition::Kind::NextFrame:
            return time_.frameCount > w.frame;
        case WaitCondition::Kind::ScaledSeconds:
            return time_.frameCount > w.frame && time_.time >= w.until;
        case WaitCondition::Kind::RealSeconds:
            return time_.frameCount > w.frame && time_.unscaledTime >= w.until;
        // No frame check here: a routine that ended earlier in this pass releases waiters placed
        // after it in the same pass, and those before it in the next. A missing entry counts as
        // ended, since compact() erases those.
        case WaitCondition::Kind::RoutineEnd: {
            const Entry* awaited = find(w.routineId);
            return !awaited || awaited->finished;
        }
        case WaitCondition::Kind::Condition:
            return false;  // asked by conditionHolds
    }
    return true;
}

bool Scheduler::conditionHolds(std::size_t index) {
    // The condition may start routines (the vector grows) or stop this one: keep the frame alive
    // while it runs, as resume() does, and find the entry again afterwards.
    Routine::Handle frame = routines_[index].frame;
    const std::uint64_t id = routines_[index].id;
    const std::function<bool()>& condition = frame.promise().wait.condition;
    // Makes finish() leave the frame alone, since the condition being called lives in its promise.
    routines_[index].running = true;
    bool holds = false;
    bool failed = false;
    try {
        holds = !condition || condition();
    } catch (const std::exception& e) {
        log::error(std::string("Routine wait condition failed: ") + e.what());
        failed = true;
    } catch (...) {
        log::error("Routine wait condition failed with an unknown exception");
        failed = true;
    }
    Entry* e = find(id);
    e->running = false;
    if (failed) e->finished = true;
    if (e->finished) {
        frame.destroy();
        e->frame = {};
        return false;
    }
    return holds;
}

void Scheduler::fire(DelayedCall& call) {
    // Moved out: calls_ may grow while it runs.
    std::function<void()> operation = std::move(call.call);
    // A copy, because call may dangle in the handlers below once the vector has grown.
    const std::string name = call.name;
    try {
        operation();
    } catch (const std::exception& e) {
        log::error("Delayed call " + name + " failed: " + e.what());
    } catch (...) {
        log::error("Delayed call " + name + " failed with an unknown exception");
    }
}

void Scheduler::tick() {
    ++depth_;
    // Routines started during this pass wait for a later frame: only look at the current ones.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = routines_[i];
        if (e.finished) continue;
        if (!ObjectRegistry::find(e.owner) && e.owner) {
            finish(e);
            continue;
        }
        const bool due = e.frame.promise().wait.kind == WaitCondition::Kind::Condition
                             ? conditionHolds(i)
                             : waitOver(e.frame.promise().wait);
        // conditionHolds() may have moved the entries, so the index is passed on and e is no
        // longer used.
        if (due) resume(i);
    }
    const std::size_t callCount = calls_.size();
    for (std::size_t i = 0; i < callCount; ++i) {
        if (calls_[i].cancelled) continue;
        // A call queued in this same frame, even by a routine above, waits for the frame count to
        // move on.
        if (calls_[i].frame >= time_.frameCount || time_.time < calls_[i].due) continue;
        calls_[i].cancelled = true;  // fires once
        // Already marked, so a call whose owner is gone is dropped for good, and one that invokes
        // its own name again adds a fresh entry past callCount.
        if (calls_[i].owner && !ObjectRegistry::find(calls_[i].owner)) continue;
        fire(calls_[i]);
    }
    --depth_;
    compact();
}

std::size_t Scheduler::pendingCallCount() const {
    return static_cast<std::size_t>(std::count_if(
        calls_.begin(), calls_.end(), [](const DelayedCall& c) { return !c.cancelled; }));
}

void Scheduler::compact() {
    if (depth_ > 0) return;
    std::erase_if(routines_, [](const Entry& e) { return e.finished && !e.running; });
    std::erase_if(calls_, [](const DelayedCall& c) { return c.cancelled; });
}

// Negative delays count as 0. At time 5.0 in frame 10, a delay of 1.5 is due at 6.5; a delay of 0
// is due at 5.0, but tick() rules out frame 10 itself.
void Scheduler::invoke(ObjectId owner, std::string name, std::function<void()> call, float delay) {
    calls_.push_back({owner, std::move(name), std::move(call), time_.time + (delay > 0 ? delay : 0),
                      time_.frameCount});
}

void Scheduler::cancelInvoke(ObjectId owner, std::string_view name) {
    for (DelayedCall& c : calls_)
        if (c.owner == owner && (name.empty() || c.name == name)) c.cancelled = true;
    compact();
}

bool Scheduler::isInvoking(ObjectId owner, std::string_view name) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& c) {
        return !c.cancelled && c.owner == owner && (name.empty() || c.name == name);
    });
}

// Takes the soonest of several calls with the same name. An overdue one reads 0, not a negative
// number. Unlike in cancelInvoke(), an empty name is no wildcard here.
std::optional<double> Scheduler::secondsToInvoke(ObjectId owner, std::string_view name) const {
    std::optional<double> soonest;
    for (const DelayedCall& c : calls_)
        if (!c.cancelled && c.owner == owner && c.name == name && (!soonest || c.due < *soonest))
            soonest = c.due;
    if (!soonest) return std::nullopt;
    return std::max(0.0, *soonest - time_.time);
}

}  // namespace engine

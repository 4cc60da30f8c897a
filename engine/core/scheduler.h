#pragma once
// Steps routines and delayed calls (frame phase 7). Each belongs to an owner object; a routine
// or call whose owner is gone is dropped without running again.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Registers the routine under its owner and runs its first step at once.
    RoutineHandle start(Routine routine, ObjectId owner);
    // Destroys the routine's frame without resuming it; a no-op for ended routines.
    void stop(RoutineHandle handle);
    void stopOwnedBy(ObjectId owner);
    bool isRunning(RoutineHandle handle) const;
    std::size_t runningCount() const;
    // Delayed calls waiting to fire (cancelled ones not counted).
    std::size_t pendingCallCount() const;

    // Calls `call` once `delay` seconds of scaled time have passed, under a name the log and tests
    // can see. A delay of 0 or less fires in the next scheduler pass.
    void invoke(ObjectId owner, std::string name, std::function<void()> call, float delay);
    void cancelInvoke(ObjectId owner, std::string_view name);  // empty name: all of the owner's
    bool isInvoking(ObjectId owner, std::string_view name) const;
    // Scaled seconds until the owner's next pending call of that name fires (0 when it is due);
    // nothing when none is pending. For tools that show what is scheduled.
    std::optional<double> secondsToInvoke(ObjectId owner, std::string_view name) const;

    // Resumes every routine whose wait is over, then fires every delayed call that is due. What a
    // routine step, a wait condition or a delayed call throws is logged and the pass goes on.
    void tick();

    const Time& time() const { return time_; }

private:
    struct Entry {
        std::uint64_t id;
        ObjectId owner;
        Routine::Handle frame;
        bool running = false;   // inside resume()
        bool finished = false;  // frame destroyed or to be destroyed
    };
    struct DelayedCall {
        ObjectId owner;
        std::string name;
        std::function<void()> call;
        double due;
        long frame;
        bool cancelled = false;
    };

    void resume(std::size_t index);
    bool waitOver(const WaitCondition& wait) const;
    bool conditionHolds(std::size_t index);  // a WaitUntil's; a throwing one ends the routine
    void fire(DelayedCall& call);            // logs and swallows what the call throws
    void finish(Entry& entry);
    Entry* find(std::uint64_t id);
    const Entry* find(std::uint64_t id) const;

    const Time& time_;
    std::vector<Entry> routines_;
    std::vector<DelayedCall> calls_;
    std::uint64_t nextId_ = 1;
    int depth_ = 0;  // nesting of tick/start, so erasure waits until nothing iterates
    void compact();
};

}  // namespace engine

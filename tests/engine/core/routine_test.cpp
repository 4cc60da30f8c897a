/*
 * Tests coroutine routines and delayed calls by stepping a World by hand with fixed frame times. A
 * component starts a routine, whose code runs at once up to the first co_await that has to wait;
 * the scheduler then resumes it in a later step, when the awaited frame, time, condition or other
 * routine is due. Delayed calls are registered under a name and fire from the same stepping.
 * Routines and calls write to lists or counters that the tests compare after a stretch of frames.
 * Stopping, destroying or deactivating the owner and exceptions from conditions and calls are
 * covered too.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

using engine::Component;
using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::WaitRealSeconds;
using engine::WaitSeconds;
using engine::WaitUntil;
using engine::World;

struct Runner : Component {
    std::vector<std::string> steps;
    RoutineHandle handle;

    Routine Counting() {
        steps.push_back("first");
        co_await NextFrame{};
        steps.push_back("second");
        co_await WaitSeconds{1.0f};
        steps.push_back("after wait");
    }
    Routine RealWait() {
        co_await WaitRealSeconds{0.5f};
        steps.push_back("real");
    }
    Routine Waiter(RoutineHandle other) {
        co_await other;
        steps.push_back("other ended");
    }
};

// Sets a flag in Update (before the scheduler's pass) or LateUpdate (after it) of one frame.
struct FlagSetter : Component {
    long atFrame = -1;
    bool inLateUpdate = false;
    bool flag = false;
    void Update() override {
        if (!inLateUpdate && world().time().frameCount == atFrame) flag = true;
    }
    void LateUpdate() override {
        if (inLateUpdate && world().time().frameCount == atFrame) flag = true;
    }
};

// Notes each step in a journal that outlives the component, so a step that runs after the
// component is gone is seen (and does not touch freed memory).
struct Walker : Component {
    std::vector<std::string>* journal = nullptr;
    Routine Walk(bool destroySelfAfterFirstStep) {
        journal->push_back("step 1");
        // The body runs on after this to the co_await; the destroyed object must then keep the
        // routine from reaching step 2.
        if (destroySelfAfterFirstStep) world().destroy(gameObject());
        co_await NextFrame{};
        journal->push_back("step 2");
        co_await NextFrame{};
        journal->push_back("step 3");
    }
};

// Each test gets a world with one Runner. The world owns it, so the pointer is of no use once a
// test has destroyed the object and stepped on.
class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        world.loadSceneNow({"s", [](World& w) { w.createObject("r").addComponent<Runner>(); }});
        runner = world.find("r")->getComponent<Runner>();
    }
    World world;
    Runner* runner = nullptr;
};

TEST_F(Routines, FirstStepRunsInsideTheStartCall) {
    runner->handle = runner->startRoutine(runner->Counting());
    EXPECT_EQ(runner->steps, std::vector<std::string>{"first"});
    world.step(0.1f);
    EXPECT_EQ(runner->steps.back(), "second");
    // The one second wait began in the frame that logged "second": 0.85 s more falls short of it,
    // and the next 0.2 s goes past it.
    world.run(0.85f, 0.1f);
    EXPECT_EQ(runner->steps.size(), 2u);
    world.run(0.2f, 0.1f);
    EXPECT_EQ(runner->steps.back(), "after wait");
    EXPECT_FALSE(world.scheduler().isRunning(runner->handle));
}

TEST_F(Routines, ScaledWaitStandsStillAtTimeScaleZeroButRealWaitDoesNot) {
    runner->startRoutine(runner->Counting());
    runner->startRoutine(runner->RealWait());
    world.step(0.1f);  // "second": now waiting one scaled second
    world.time().timeScale = 0;
    world.run(0, 0.1f);
    // 30 frames of 0.1 s are 3 s of real time, well past the half second real wait, while game
    // time stands still.
    for (int i = 0; i < 30; ++i) world.step(0.1f);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"first", "second", "real"}));
    world.time().timeScale = 1;
    world.run(1.05f, 0.1f);
    EXPECT_EQ(runner->steps.back(), "after wait");
}

TEST_F(Routines, StoppedRoutineNeverResumes) {
    runner->handle = runner->startRoutine(runner->Counting());
    runner->stopRoutine(runner->handle);
    // stopRoutine also clears the handle it is given.
    EXPECT_FALSE(runner->handle);
    world.run(3, 0.1f);
    EXPECT_EQ(runner->steps, std::vector<std::string>{"first"});
    EXPECT_EQ(world.scheduler().runningCount(), 0u);
}

TEST_F(Routines, RoutineOfADestroyedOrDeactivatedObjectNeverResumes) {
    runner->startRoutine(runner->Counting());
    world.destroy(runner->gameObject());
    // Copied while the component still exists, since runner->steps cannot be read after the next
    // step.
    std::vector<std::string> before = runner->steps;
    world.step(0.1f);  // the memory is gone after this frame; only the scheduler is left to check
    EXPECT_EQ(world.scheduler().runningCount(), 0u);
    EXPECT_EQ(before, std::vector<std::string>{"first"});

    auto& other = world.createObject("other").addComponent<Runner>();
    other.startRoutine(other.Counting());
    // Deactivation keeps the component alive, so here its steps can still be read after the run.
    other.gameObject().setActive(false);
    world.run(2, 0.1f);
    EXPECT_EQ(other.steps, std::vector<std::string>{"first"});
}

TEST_F(Routines, ARoutineWhoseObjectIsDestroyedMidWayDoesNotRunItsNextStep) {
    // Destroyed by other code between two steps, and by the routine itself within a step.
    for (const bool bySelf : {false, true}) {
        SCOPED_TRACE(bySelf ? "destroyed by the routine" : "destroyed between steps");
        std::vector<std::string> journal;
        auto& walker = world.createObject("walker").addComponent<Walker>();
        walker.journal = &journal;
        // Step 1 runs inside this call, so in the second round the object is marked for
        // destruction before startRoutine returns.
        walker.startRoutine(walker.Walk(bySelf));
        if (!bySelf) {
            world.step(0.1f);
            ASSERT_EQ(journal, (std::vector<std::string>{"step 1", "step 2"}));
            world.destroy(walker.gameObject());
        }
        // One entry when the routine destroyed its own object, two when the test did; the frames
        // that follow must add none.
        const std::vector<std::string> before = journal;
        world.run(1, 0.1f);
        EXPECT_EQ(journal, before);
        EXPECT_EQ(world.scheduler().runningCount(), 0u);
    }
}

TEST_F(Routines, WaitUntilResumesInTheFrameTheConditionFirstHolds) {
    struct Case {
        const char* name;
        long setAtFrame;
        bool inLateUpdate;
        long resumesAt;  // set in Update: the same frame's pass sees it; in LateUpdate: the next
    };
    for (const Case& c : {Case{"set in Update", 6, false, 6}, Case{"set in LateUpdate", 6, true, 7},
                          Case{"set in the first frame", 1, false, 1}}) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case, so frames count from the start again and the numbers in the
        // table hold.
        World w;
        w.loadSceneNow({"s", [](World& s) {
                            s.createObject("flag").addComponent<FlagSetter>();
                            s.createObject("r").addComponent<Runner>();
                        }});
        auto* setter = w.find("flag")->getComponent<FlagSetter>();
        setter->atFrame = c.setAtFrame;
        setter->inLateUpdate = c.inLateUpdate;
        auto* r = w.find("r")->getComponent<Runner>();
        long resumedAt = -1;
        // Everything the routine needs comes in as parameters, which a coroutine keeps in its own
        // frame. Captures would sit in the lambda object, which is gone at the end of this
        // statement while the routine is still suspended.
        r->startRoutine([](FlagSetter& s, long& at, World& world) -> Routine {
            co_await WaitUntil{[&s] { return s.flag; }};
            at = world.time().frameCount;
        }(*setter, resumedAt, w));
        // At most 12 frames, so a routine that never resumes leaves -1 and fails the check instead
        // of hanging.
        for (int i = 0; i < 12 && resumedAt < 0; ++i) w.step(1.0f / 60);
        EXPECT_EQ(resumedAt, c.resumesAt);
    }
}

TEST_F(Routines, WaitUntilAsksEveryFrameGoesOnAtOnceWhenItHoldsAndEndsWhenTheConditionThrows) {
    // A condition that holds in one frame only is still caught.
    long pulseFrame = 9, resumedAt = -1, asked = 0;
    runner->startRoutine([](World& w, long& pulse, long& at, long& count) -> Routine {
        co_await WaitUntil{[&] {
            ++count;
            // Equality, not >=: the condition holds in frame 9 alone, so a scheduler that skipped
            // a frame could miss it.
            return w.time().frameCount == pulse;
        }};
        at = w.time().frameCount;
    }(world, pulseFrame, resumedAt, asked));
    // About 30 frames, far beyond frame 9, so the count of 10 also shows that asking stops once
    // the condition has held.
    world.run(0.5f, 1.0f / 60);
    EXPECT_EQ(resumedAt, 9);
    EXPECT_EQ(asked, 10);  // at the co_await, then in frames 1..9

    // Already true: no frame is lost.
    runner->steps.clear();
    runner->startRoutine([](Runner& r) -> Routine {
        co_await WaitUntil{[] { return true; }};
        r.steps.push_back("went on");
    }(*runner));
    EXPECT_EQ(runner->steps, std::vector<std::string>{"went on"});

    engine::LogCapture log;
    bool throwNow = false;
    RoutineHandle failing = runner->startRoutine([](Runner& r, bool& fail) -> Routine {
        co_await WaitUntil{[&fail]() -> bool {
            if (fail) throw std::runtime_error("no ad loaded");
            return false;
        }};
        r.steps.push_back("after a failed condition");
    }(*runner, throwNow));
    world.step(0.1f);
    // By now the condition has returned false and the routine is suspended, so the throw comes
    // during a step, not inside startRoutine.
    throwNow = true;
    world.step(0.1f);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Routine wait condition failed: no ad loaded"), 1);
    EXPECT_FALSE(world.scheduler().isRunning(failing));
    world.step(0.1f);
    EXPECT_EQ(runner->steps, std::vector<std::string>{"went on"});
}

TEST_F(Routines, AThrowingDelayedCallIsLoggedAndTheFrameGoesOn) {
    struct LateCounter : Component {
        int lateUpdates = 0;
        void LateUpdate() override { ++lateUpdates; }
    };
    auto& late = world.createObject("late").addComponent<LateCounter>();
    std::vector<std::string> calls;
    runner->registerInvokable("Fail", [] { throw std::runtime_error("store offline"); });
    runner->registerInvokable("Ping", [&] { calls.push_back("ping"); });
    // Both calls fall due in the same pass, the failing one first, so a ping shows that the pass
    // went on after the throw.
    runner->invoke("Fail", 0.1f);
    runner->invoke("Ping", 0.1f);
    // 0.05 s is short of the 0.1 s delay; the next step brings the total to 0.15 s and fires both.
    world.step(0.05f);
    const int lateBefore = late.lateUpdates;
    engine::LogCapture log;
    EXPECT_NO_THROW(world.step(0.1f));
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Delayed call Fail failed: store offline"), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"ping"});  // the next call of the pass
    EXPECT_EQ(late.lateUpdates, lateBefore + 1);         // the rest of the frame
    EXPECT_FALSE(runner->isInvoking("Fail"));            // fired once, not again
    world.run(1, 0.1f);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Delayed call Fail failed: store offline"), 1);

    // And later frames still step routines and calls.
    runner->invoke("Ping", 0.2f);
    world.run(0.5f, 0.1f);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Routines, AwaitingAnotherRoutineResumesAfterItsEnd) {
    RoutineHandle counting = runner->startRoutine(runner->Counting());
    runner->startRoutine(runner->Waiter(counting));
    // The first step logs "second" and starts the 1 s wait, which 0.5 s cannot end. By 1.5 s the
    // counting routine is over, and after it the waiter has gone on.
    world.run(0.5f, 0.1f);
    EXPECT_EQ(runner->steps.back(), "second");
    world.run(1.0f, 0.1f);
    EXPECT_EQ(runner->steps.back(), "other ended");
}

TEST_F(Routines, DelayedCallByNameFiresAfterItsScaledDelay) {
    int calls = 0;
    runner->registerInvokable("Ping", [&] { ++calls; });
    runner->invoke("Ping", 1.0f);
    EXPECT_TRUE(runner->isInvoking("Ping"));
    world.time().timeScale = 0.5f;
    world.run(1.9f * 0.5f, 0.1f);  // 1.9 s of real time = 0.95 s of game time
    EXPECT_EQ(calls, 0);
    world.run(0.1f, 0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(runner->isInvoking("Ping"));

    runner->invoke("Ping", 0.5f);
    runner->cancelInvoke("Ping");
    world.run(1, 0.1f);
    EXPECT_EQ(calls, 1);

    // How long until a pending call fires, in game time: the soonest of its name.
    const double start = world.time().time;
    runner->invoke("Ping", 2.0f);
    runner->invoke("Ping", 0.6f);
    auto left = world.scheduler().secondsToInvoke(runner->id(), "Ping");
    ASSERT_TRUE(left);
    EXPECT_NEAR(*left, 0.6, 1e-6);
    world.step(0.1f);
    // Measured instead of taken as 0.1, because the time scale is still 0.5 and the step adds 0.05
    // s of game time.
    const double passed = world.time().time - start;
    EXPECT_NEAR(*world.scheduler().secondsToInvoke(runner->id(), "Ping"), 0.6 - passed, 1e-5);
    while (calls < 2) world.step(0.1f);
    // The 0.6 s call has fired and is gone, so the answer now comes from the 2 s one.
    EXPECT_NEAR(*world.scheduler().secondsToInvoke(runner->id(), "Ping"),
                2.0 - (world.time().time - start), 1e-5);
    runner->cancelInvoke("Ping");
    EXPECT_FALSE(world.scheduler().secondsToInvoke(runner->id(), "Ping"));
    EXPECT_FALSE(world.scheduler().secondsToInvoke(runner->id(), "Other"));

    engine::LogCapture log;
    runner->invoke("Missing", 0.1f);
    // Logged by invoke itself: no frame has run since the call.
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Invoke: Runner has no operation named Missing"),
              1);
}

TEST_F(Routines, DelayedCallOfADestroyedComponentNeverFires) {
    int calls = 0;
    runner->registerInvokable("Ping", [&] { ++calls; });
    runner->invoke("Ping", 0.2f);
    world.destroy(*runner);
    world.run(1, 0.1f);
    EXPECT_EQ(calls, 0);
}

}  // namespace

#include <gtest/gtest.h>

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
    for (int i = 0; i < 30; ++i) world.step(0.1f);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"first", "second", "real"}));
    world.time().timeScale = 1;
    world.run(1.05f, 0.1f);
    EXPECT_EQ(runner->steps.back(), "after wait");
}

TEST_F(Routines, StoppedRoutineNeverResumes) {
    runner->handle = runner->startRoutine(runner->Counting());
    runner->stopRoutine(runner->handle);
    EXPECT_FALSE(runner->handle);
    world.run(3, 0.1f);
    EXPECT_EQ(runner->steps, std::vector<std::string>{"first"});
    EXPECT_EQ(world.scheduler().runningCount(), 0u);
}

TEST_F(Routines, RoutineOfADestroyedOrDeactivatedObjectNeverResumes) {
    runner->startRoutine(runner->Counting());
    world.destroy(runner->gameObject());
    std::vector<std::string> before = runner->steps;
    world.step(0.1f);  // the memory is gone after this frame; only the scheduler is left to check
    EXPECT_EQ(world.scheduler().runningCount(), 0u);
    EXPECT_EQ(before, std::vector<std::string>{"first"});

    auto& other = world.createObject("other").addComponent<Runner>();
    other.startRoutine(other.Counting());
    other.gameObject().setActive(false);
    world.run(2, 0.1f);
    EXPECT_EQ(other.steps, std::vector<std::string>{"first"});
}

TEST_F(Routines, AwaitingAnotherRoutineResumesAfterItsEnd) {
    RoutineHandle counting = runner->startRoutine(runner->Counting());
    runner->startRoutine(runner->Waiter(counting));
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

    engine::LogCapture log;
    runner->invoke("Missing", 0.1f);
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

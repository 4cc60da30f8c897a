/*
 * Drives a World frame by frame and checks which component callbacks run, in what order, and when
 * destroyed or inactive things stop being found. Recorder components append "label.callback" lines
 * through a file-level pointer to the running test's event list, which the tests of callbacks
 * compare or search. Scenes are lambdas that create objects: loadSceneNow builds one inside the
 * call, loadScene leaves it to the end of the next step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Ref;
using engine::World;

std::vector<std::string>* journal = nullptr;

struct Recorder : Component {
    std::string label;
    void note(const char* what) {
        if (journal) journal->push_back(label + "." + what);
    }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    // An unstarted component writes two lines, "B.Pause" then "B.(not started)", so one list shows
    // both who was told and at what stage.
    void OnApplicationPause(bool paused) override {
        note(paused ? "Pause" : "Resume");
        if (!started()) note("(not started)");
    }
    void OnApplicationFocus(bool focused) override { note(focused ? "Focus" : "Blur"); }
};

struct Counter : Component {
    int value = 0;
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { journal = &events; }
    // The fixture's world is destroyed after TearDown, so any callbacks that run while it goes
    // down find a null journal and are dropped by note.
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> events;
    World world;
};

// The label has to be set before Awake runs; setting it after a run-time add would record ".Awake"
// instead of "R.Awake". It is moved out of the parameter, so the callback is good for one run.
Recorder& addRecorder(GameObject& o, std::string label) {
    return o.addConfiguredComponent<Recorder>([&](Recorder& r) { r.label = std::move(label); });
}

TEST_F(Lifecycle, EveryWakeOfASceneComesBeforeAnyFirstFrame) {
    world.setBuildList({{"a",
                         [](World& w) {
                             addRecorder(w.createObject("one"), "A");
                             addRecorder(w.createObject("two"), "B");
                         }},
                        {"b", [](World& w) {
                             addRecorder(w.createObject("three"), "C");
                             addRecorder(w.createObject("four"), "D");
                         }}});
    world.loadSceneNow(0);
    world.step(0.016f);
    events.clear();
    world.loadScene(1);  // carried out at the end of this frame
    // This step plays the last frame of scene a, then tears it down and wakes scene b; the next
    // one gives b its first frame.
    world.step(0.016f);
    world.step(0.016f);
    // Awake and OnEnable run as a pair, object by object, yet both objects are awake before either
    // Start. So C's Start may count on D having woken, while C's Awake may not.
    std::vector<std::string> expected{"A.Update",     "B.Update",    "A.LateUpdate", "B.LateUpdate",
                                      "A.OnDisable",  "A.OnDestroy", "B.OnDisable",  "B.OnDestroy",
                                      "C.Awake",      "C.OnEnable",  "D.Awake",      "D.OnEnable",
                                      "C.Start",      "D.Start",     "C.Update",     "D.Update",
                                      "C.LateUpdate", "D.LateUpdate"};
    EXPECT_EQ(events, expected);
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeWakesInsideTheAddCall) {
    world.loadSceneNow({"s", [](World& w) { w.createObject("holder"); }});
    GameObject* holder = world.find("holder");
    addRecorder(*holder, "R");
    // No frame has been stepped, so both lines must come from the add call itself, and Start is
    // still to come.
    EXPECT_EQ(events, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
}

TEST_F(Lifecycle, StartRunsOnlyWhileEnabledAndDisablingStopsUpdates) {
    world.loadSceneNow({"s", [](World& w) {
                            auto& r = addRecorder(w.createObject("o"), "R");
                            // Runs before the wake, which waits during a scene build: had R woken
                            // in the add call, OnEnable and OnDisable would be in the list too.
                            // Awake still runs on a disabled component.
                            r.setEnabled(false);
                        }});
    world.step(0.016f);
    EXPECT_EQ(events, (std::vector<std::string>{"R.Awake"}));
    auto* r = world.find("o")->getComponent<Recorder>();
    r->setEnabled(true);
    world.step(0.016f);
    EXPECT_EQ(events, (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.Start", "R.Update",
                                                "R.LateUpdate"}));
}

// The Start pass looks at the behaviours only after something not started yet could have become
// startable; frames that merely toggle started components must not leave a waiting one behind,
// nor start a started one again.
TEST_F(Lifecycle, WaitingComponentsStartWhateverStartedOnesDoMeanwhile) {
    GameObject* hidden = nullptr;
    Recorder* off = nullptr;
    world.loadSceneNow({"s", [&](World& w) {
                            addRecorder(w.createObject("busy"), "B");
                            hidden = &w.createObject("hidden");
                            addRecorder(*hidden, "H");
                            hidden->setActive(false);
                            off = &addRecorder(w.createObject("off"), "O");
                            off->setEnabled(false);
                        }});
    world.step(0.016f);
    GameObject& busy = *world.find("busy");
    auto* b = busy.getComponent<Recorder>();
    // Switches b off and on both ways, by component and by object, and ends in the state it began
    // in.
    auto toggleBusy = [&] {
        b->setEnabled(false);
        b->setEnabled(true);
        busy.setActive(false);
        busy.setActive(true);
    };
    toggleBusy();
    world.step(0.016f);
    toggleBusy();
    // B started in the first step, so from here on a "B.Start" would be a second one, while H and
    // O have yet to start.
    events.clear();
    hidden->setActive(true);
    world.step(0.016f);
    EXPECT_NE(std::find(events.begin(), events.end(), "H.Start"), events.end());
    // O is still waiting through this toggling and the frame after it, and must start all the same
    // once it is enabled.
    toggleBusy();
    world.step(0.016f);
    off->setEnabled(true);
    world.step(0.016f);
    EXPECT_NE(std::find(events.begin(), events.end(), "O.Start"), events.end());
    EXPECT_EQ(std::count(events.begin(), events.end(), "B.Start"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "H.Start"), 1);
}

TEST_F(Lifecycle, DestroyedHandlesReadAbsentAtOnce) {
    world.loadSceneNow({"s", [](World& w) { w.createObject("o").addComponent<Counter>(); }});
    GameObject* o = world.find("o");
    Ref<Counter> counter = o->getComponent<Counter>();
    Ref<GameObject> object = o;
    ASSERT_TRUE(counter);
    // Taken before the destroy, since the Ref gives nothing afterwards. The raw pointer may be
    // used only until the next step frees the memory.
    Counter* raw = counter.get();
    world.destroy(*counter);
    EXPECT_FALSE(counter);
    EXPECT_FALSE(raw->alive());  // its memory stays until the end of the frame
    EXPECT_EQ(o->getComponent<Counter>(), nullptr);
    EXPECT_TRUE(object);
    world.step(0.016f);
    EXPECT_EQ(o->getComponent<Counter>(), nullptr);
    world.destroy(*o);
    EXPECT_FALSE(object);
    world.step(0.016f);
    EXPECT_EQ(world.find("o"), nullptr);
}

TEST_F(Lifecycle, SurvivorKeepsItsStateAcrossLoadsAndOthersAreDestroyed) {
    world.setBuildList({{"a",
                         [](World& w) {
                             auto& keeper = w.createObject("keeper");
                             keeper.addComponent<Counter>();
                             w.dontDestroyOnLoad(keeper);
                             w.createObject("local");
                         }},
                        {"b", [](World& w) { w.createObject("other"); }}});
    world.loadSceneNow(0);
    Ref<Counter> kept = world.find("keeper")->getComponent<Counter>();
    // 42 differs from the initial 0, so the check after the load tells the same component from one
    // built anew.
    kept->value = 42;
    Ref<GameObject> local = world.find("local");
    world.loadScene(1);
    world.step(0.016f);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value, 42);
    EXPECT_FALSE(local);
    EXPECT_NE(world.find("other"), nullptr);
    EXPECT_EQ(world.activeSceneIndex(), 1);
}

TEST_F(Lifecycle, DeactivationStopsCallbacksAndLookupsHonourTheInactiveSwitch) {
    world.loadSceneNow({"s", [](World& w) {
                            auto& parent = w.createObject("parent");
                            auto& child = w.createObject("child");
                            child.transform().setParent(&parent.transform());
                            child.addComponent<Counter>();
                        }});
    GameObject* parent = world.find("parent");
    // Only the parent is switched off; the child counts as inactive through it. The lookups below
    // skip it unless passed true.
    parent->setActive(false);
    EXPECT_EQ(parent->getComponentInChildren<Counter>(), nullptr);
    EXPECT_NE(parent->getComponentInChildren<Counter>(true), nullptr);
    EXPECT_EQ(world.findObjectOfType<Counter>(), nullptr);
    EXPECT_NE(world.findObjectOfType<Counter>(true), nullptr);
    // Found by the bare class name, without the unnamed namespace that encloses Counter.
    EXPECT_NE(world.findObjectOfTypeName("Counter", true), nullptr);
    auto* child = world.findObjectOfType<Counter>(true);
    // The upward search begins at the object itself: the Counter sits on the child, not on the
    // parent.
    EXPECT_EQ(child->gameObject().getComponentInParent<Counter>(true), child);
}

TEST_F(Lifecycle, PauseAndFocusSentInTheFrameASceneLoadsReachItsComponentsBeforeTheyStart) {
    world.setBuildList({{"a", [](World& w) { addRecorder(w.createObject("old"), "A"); }},
                        {"b", [](World& w) {
                             addRecorder(w.createObject("one"), "B");
                             addRecorder(w.createObject("two"), "C");
                             auto& off = w.createObject("off");
                             addRecorder(off, "Off");
                             off.setActive(false);
                         }}});
    world.loadSceneNow(0);
    world.step(0.016f);
    world.loadScene(1);
    world.step(0.016f);  // scene b is built at the end of this frame; nothing of it has started
    addRecorder(world.createObject("late"), "L");  // added at run time, not started either
    events.clear();

    // What the platform does when the app goes to the background ahead of the next frame.
    world.sendApplicationPause(true);
    world.sendApplicationFocus(false);
    // Off sits on an inactive object and hears nothing, so it has no line here. The others are
    // told in creation order, with L last.
    EXPECT_EQ(events, (std::vector<std::string>{"B.Pause", "B.(not started)", "C.Pause",
                                                "C.(not started)", "L.Pause", "L.(not started)",
                                                "B.Blur", "C.Blur", "L.Blur"}));

    // Once started they hear it once each, as before.
    world.step(0.016f);
    events.clear();
    world.sendApplicationPause(false);
    EXPECT_EQ(events, (std::vector<std::string>{"B.Resume", "C.Resume", "L.Resume"}));
}

TEST_F(Lifecycle, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    world.loadSceneNow({"s", [](World& w) {
                            w.createObject("t").addComponent<Thrower>();
                            addRecorder(w.createObject("r"), "R");
                        }});
    engine::LogCapture log;
    world.step(0.016f);
    // The message joins class name, callback and exception text. The Thrower's object was created
    // first, so finding R.Update shows that the same frame went on past the throw.
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Thrower.Update failed: boom"), 1);
    EXPECT_NE(std::find(events.begin(), events.end(), "R.Update"), events.end());
}

}  // namespace

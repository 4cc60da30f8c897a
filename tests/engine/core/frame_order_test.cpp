// The frame runs in declared phases whatever order systems were added in, and the per-type lists
// of enabled components follow enable, disable, deactivation and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/core/world.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::SystemPhase;
using engine::SystemSchedule;
using engine::World;

// Writers reach this through world.state<Journal>(), so a world's systems and components share one
// journal, and the order of its lines is the order in which the hooks ran.
struct Journal {
    std::vector<std::string> lines;
};

// A system that writes every hook it gets into the world's journal.
template <int Order, std::uint8_t Phases>
struct JournalSystem : engine::System {
    // The hooks below are overridden whatever Phases says, so one called outside the declared
    // phases shows up as an extra line. Physics declares FixedStep alone; a "500.render" would
    // break the expected list.
    SystemSchedule schedule() const override { return {Phases, Order}; }
    void note(World& w, const char* hook) {
        w.state<Journal>().lines.push_back(std::to_string(Order) + "." + hook);
    }
    void platformEvents(World& w) override { note(w, "platformEvents"); }
    void fixedStep(World& w, float) override { note(w, "fixedStep"); }
    void inputPhase(World& w) override { note(w, "inputPhase"); }
    void render(World& w) override { note(w, "render"); }
    void endFrame(World& w) override { note(w, "endFrame"); }
};

constexpr std::uint8_t kAll = SystemPhase::PlatformEvents | SystemPhase::FixedStep |
                              SystemPhase::Input | SystemPhase::Render | SystemPhase::EndFrame;
using Platform = JournalSystem<engine::systemOrder::kPlatform, kAll>;
using Ui = JournalSystem<engine::systemOrder::kUi, SystemPhase::Input | SystemPhase::Render>;
using Physics =
    JournalSystem<engine::systemOrder::kPhysics, static_cast<std::uint8_t>(SystemPhase::FixedStep)>;
using Render =
    JournalSystem<engine::systemOrder::kRender, SystemPhase::Render | SystemPhase::EndFrame>;

struct UpdateNote : Component {
    void Update() override { world().state<Journal>().lines.push_back("Update"); }
    void LateUpdate() override { world().state<Journal>().lines.push_back("LateUpdate"); }
};

// Builds a fresh world for each call, so nothing carries over from one order of adding to the
// other. The lines are returned by value because the journal goes away with the world.
std::vector<std::string> oneFrame(const std::function<void(World&)>& addSystems) {
    World world;
    addSystems(world);
    world.createObject("Noter").addComponent<UpdateNote>();
    world.step(0.02f);
    return world.state<Journal>().lines;
}

TEST(FramePhases, SystemsAddedInAnyOrderRunTheSameFrame) {
    const auto forwards = oneFrame([](World& w) {
        w.addSystem<Platform>();
        w.addSystem<Ui>();
        w.addSystem<Physics>();
        w.addSystem<Render>();
    });
    const auto backwards = oneFrame([](World& w) {
        w.addSystem<Render>();
        w.addSystem<Physics>();
        w.addSystem<Ui>();
        w.addSystem<Platform>();
    });
    // Phase comes first, then the order number within it: fixedStep runs for 100 and 500 before
    // any inputPhase, and the component hooks fall between input and render. One fixedStep line
    // per declaring system means the 0.02 s frame must amount to a single fixed step.
    const std::vector<std::string> expected = {
        "100.platformEvents", "100.fixedStep", "500.fixedStep", "100.inputPhase",
        "300.inputPhase",     "Update",        "LateUpdate",    "100.render",
        "300.render",         "700.render",    "100.endFrame",  "700.endFrame"};
    EXPECT_EQ(forwards, expected);
    EXPECT_EQ(backwards, expected);
}

TEST(FramePhases, SystemLookupsFollowSystemsAddedLaterAndEachWorldKeepsItsOwn) {
    World world, other;
    EXPECT_EQ(world.system<Physics>(), nullptr);
    EXPECT_EQ(world.system<engine::System>(), nullptr);
    Physics& physics = world.addSystem<Physics>();
    EXPECT_EQ(world.system<Physics>(), &physics);       // not the missing one asked for before
    EXPECT_EQ(world.system<engine::System>(), &physics);  // a base type finds it too
    Render& render = world.addSystem<Render>();
    EXPECT_EQ(world.system<Render>(), &render);
    EXPECT_EQ(world.system<Physics>(), &physics);
    EXPECT_EQ(world.system<Ui>(), nullptr);
    // By now world has found its own Physics, so an answer remembered per type rather than per
    // world would surface here as a non-null result.
    EXPECT_EQ(other.system<Physics>(), nullptr);
    Physics& theirs = other.addSystem<Physics>();
    EXPECT_EQ(other.system<Physics>(), &theirs);
    EXPECT_EQ(world.system<Physics>(), &physics);
}

struct Drawable : Component {};
struct FancyDrawable : Drawable {};

// Reads the owner's name through each pointer, so the list may hold only components whose memory
// is still there.
std::vector<std::string> names(const std::vector<Drawable*>& list) {
    std::vector<std::string> out;
    for (const Drawable* d : list) out.push_back(d->gameObject().name());
    return out;
}

// Each frame walks only the components whose class has an Update (LateUpdate) of its own; the
// others leave those walks after their first frame. What runs, and in what order, stays the same:
// inherited hooks, execution orders, components added later, and ones disabled for a while.
struct Noted : Component {
    std::string name;
    void note(const char* hook) { world().state<Journal>().lines.push_back(name + "." + hook); }
};
struct OnlyUpdate : Noted {
    void Update() override { note("Update"); }
};
struct OnlyLate : Noted {
    void LateUpdate() override { note("LateUpdate"); }
};
struct InheritsUpdate : OnlyUpdate {};  // runs OnlyUpdate's
// Inherits its LateUpdate and only moves it forward: -5 runs ahead of the order the other
// components keep.
struct Early : OnlyLate {
    int executionOrder() const override { return -5; }
};
struct Neither : Noted {};

TEST(FramePhases, OnlyComponentsWithTheirOwnHookAreCalledInOrderFrameAfterFrame) {
    World world;
    GameObject& object = world.createObject("Mix");
    // Hands back the same reference with its own type, so a component can be added, named and kept
    // in one expression.
    auto named = [](auto& c, const char* name) -> auto& {
        c.name = name;
        return c;
    };
    named(object.addComponent<OnlyUpdate>(), "u");
    named(object.addComponent<Neither>(), "n");
    auto& late = named(object.addComponent<OnlyLate>(), "l");
    named(object.addComponent<InheritsUpdate>(), "i");
    // Clears first and returns a copy, not a reference into the journal, so each comparison sees
    // exactly one frame.
    auto frame = [&] {
        world.state<Journal>().lines.clear();
        world.step(0.02f);
        return world.state<Journal>().lines;
    };
    const std::vector<std::string> steady = {"u.Update", "i.Update", "l.LateUpdate"};
    // In the first frame n is still in the walks, in the second it has left them, and the result
    // must not differ.
    EXPECT_EQ(frame(), steady);
    EXPECT_EQ(frame(), steady);

    // Both are added after the walks have settled. e goes ahead of l although it is newer, because
    // -5 sorts first; u2 has the same order as u and i, so it follows them by creation.
    named(object.addComponent<Early>(), "e");
    named(object.addComponent<OnlyUpdate>(), "u2");
    EXPECT_EQ(frame(), (std::vector<std::string>{"u.Update", "i.Update", "u2.Update",
                                                 "e.LateUpdate", "l.LateUpdate"}));
    late.setEnabled(false);
    EXPECT_EQ(frame(), (std::vector<std::string>{"u.Update", "i.Update", "u2.Update",
                                                 "e.LateUpdate"}));
    late.setEnabled(true);
    EXPECT_EQ(frame(), (std::vector<std::string>{"u.Update", "i.Update", "u2.Update",
                                                 "e.LateUpdate", "l.LateUpdate"}));
}

TEST(EnabledComponents, ListFollowsEnableDeactivationAndDestructionInCreationOrder) {
    World world;
    auto& a = world.createObject("a").addComponent<Drawable>();
    GameObject& b = world.createObject("b");
    b.addComponent<FancyDrawable>();  // derived types are listed under their bases
    auto& c = world.createObject("c").addComponent<Drawable>();
    // Asked for late: the list starts with what already exists.
    const std::vector<Drawable*>& list = world.enabledComponents<Drawable>();
    // The reference is taken once and read after every change below, so the world must keep that
    // one vector up to date.
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b", "c"}));

    a.setEnabled(false);
    b.setActive(false);
    EXPECT_EQ(names(list), (std::vector<std::string>{"c"}));
    // Switched back on in the opposite order to creation: appending on return would give c, b, a.
    b.setActive(true);
    a.setEnabled(true);
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b", "c"})) << "back in creation order";

    world.destroy(c);  // leaves the list at once, before the end of the frame frees it
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b"}));
    world.destroy(b);
    world.step(0.02f);
    EXPECT_EQ(names(list), (std::vector<std::string>{"a"}));

    auto& d = world.createObject("d").addComponent<FancyDrawable>();
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "d"}));
    // The list for the derived type is asked for only now and holds d alone: a is a plain
    // Drawable, and b's FancyDrawable was destroyed.
    EXPECT_EQ(world.enabledComponents<FancyDrawable>(), (std::vector<FancyDrawable*>{&d}));
}

}  // namespace

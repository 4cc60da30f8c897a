/*
 * Checks which UI element receives a press, drag, lift or click, and in what order. Tests place
 * boxes in a UiTestWorld, feed it pointer input and run a frame before looking at the outcome.
 * Probe components on the boxes append their callbacks to one shared journal, so comparing it with
 * the expected list catches missing, extra and swapped events alike. Tests that try several setups
 * build a local world per case, which keeps objects and held pointers from carrying over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/pointer_events.h"
#include "tests/engine/ui/ui_test_world.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::ui::PointerEventData;
using uitest::UiTestWorld;

// Records every pointer callback it receives as "name.Event#pointer".
struct Probe : engine::Component,
               engine::ui::PointerDownHandler,
               engine::ui::DragHandler,
               engine::ui::PointerUpHandler,
               engine::ui::PointerClickHandler {
    std::string label;
    // Not owned: the list has to outlive the callbacks. Null means only data is recorded.
    std::vector<std::string>* journal = nullptr;
    std::vector<PointerEventData> data;
    void note(const char* what, const PointerEventData& e) {
        // Stores a copy, so a test can check position, delta and camera of each step after the
        // gesture has ended.
        data.push_back(e);
        if (journal) journal->push_back(label + "." + what + "#" + std::to_string(e.pointerId));
    }
    void OnPointerDown(PointerEventData& e) override { note("down", e); }
    void OnDrag(PointerEventData& e) override { note("drag", e); }
    void OnPointerUp(PointerEventData& e) override { note("up", e); }
    void OnPointerClick(PointerEventData& e) override { note("click", e); }
};

class EventSystemTest : public ::testing::Test {
protected:
    Probe& probe(GameObject& o, std::string label) {
        return o.addConfiguredComponent<Probe>([&](Probe& p) {
            p.label = std::move(label);
            p.journal = &journal;
        });
    }
    // Press and lift go in before a single frame, so a click must not depend on a frame running
    // between them.
    void tap(int finger, Vec2 p) {
        ui.down(finger, p);
        ui.up(finger, p);
        ui.frame();
    }
    UiTestWorld ui;
    std::vector<std::string> journal;
};

TEST_F(EventSystemTest, TheTopmostElementTakesThePress) {
    // Two overlapping siblings: the later one is drawn on top.
    auto& back = ui.box("back", {500, 500}, {400, 400});
    auto& front = ui.box("front", {600, 500}, {200, 200});
    probe(back, "back");
    probe(front, "front");
    // In x, back covers 300 to 700 and front 500 to 700, so 650 lies in both, 350 only in back and
    // 1500 in neither.
    tap(0, {650, 500});   // both
    tap(1, {350, 500});   // back only
    tap(2, {1500, 500});  // nothing
    EXPECT_EQ(journal, (std::vector<std::string>{"front.down#0", "front.up#0", "front.click#0",
                                                 "back.down#1", "back.up#1", "back.click#1"}));
}

TEST_F(EventSystemTest, CanvasSortingOrderComesBeforeCreationOrder) {
    struct Case {
        int firstOrder, secondOrder;
        const char* winner;
    };
    // The higher order wins, also below zero (-1 beats -2); on a tie, as in the first row, the
    // canvas created later is on top.
    const Case cases[] = {{0, 0, "second"}, {5, 0, "first"}, {0, 5, "second"}, {-1, -2, "first"}};
    for (const Case& c : cases) {
        UiTestWorld local;
        std::vector<std::string> seen;
        GameObject* canvases[] = {local.canvasObject, &local.world.createObject("c2")};
        canvases[1]->addComponent<engine::ui::Canvas>();
        canvases[0]->getComponent<engine::ui::Canvas>()->sortingOrder = c.firstOrder;
        canvases[1]->getComponent<engine::ui::Canvas>()->sortingOrder = c.secondOrder;
        const char* names[] = {"first", "second"};
        for (int i = 0; i < 2; ++i) {
            // Both boxes cover the same area, so only the canvases can decide who gets the press.
            auto& b = local.box(*canvases[i], names[i], {500, 500}, {100, 100});
            b.addConfiguredComponent<Probe>([&](Probe& p) {
                p.label = names[i];
                p.journal = &seen;
            });
        }
        local.down(0, {500, 500});
        local.frame();
        // Has to stop the test on failure, because the next check reads seen[0].
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], std::string(c.winner) + ".down#0")
            << c.firstOrder << " vs " << c.secondOrder;
    }
}

TEST_F(EventSystemTest, ElementsThatTakeNothingLetThePressFallThrough) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each gets
        // the top element and switches off one thing.
        void (*disable)(GameObject& top);
    };
    const Case cases[] = {
        {"inactive object", [](GameObject& top) { top.setActive(false); }},
        {"disabled graphic",
         [](GameObject& top) { top.getComponent<engine::ui::Image>()->setEnabled(false); }},
        {"not a raycast target",
         [](GameObject& top) { top.getComponent<engine::ui::Image>()->raycastTarget = false; }},
        {"group does not block raycasts",
         [](GameObject& top) {
             top.addComponent<engine::ui::CanvasGroup>().blocksRaycasts = false;
         }},
        {"parent group does not block raycasts",
         [](GameObject& top) {
             // The group goes on the holder, not on top itself, to show that the setting reaches
             // down to children.
             top.transform()
                 .parent()
                 ->gameObject()
                 .addComponent<engine::ui::CanvasGroup>()
                 .blocksRaycasts = false;
         }},
    };
    for (const Case& c : cases) {
        UiTestWorld local;
        std::vector<std::string> seen;
        auto& back = local.box("back", {500, 500}, {400, 400});
        auto& holder = local.box(*local.canvasObject, "holder", {500, 500}, {10, 10}, false);
        // The holder spans 495 to 505, so an offset of 5 from its corner centres top on 500, right
        // over the press and in front of back.
        auto& top = local.element(holder, "top", {0, 0}, {0, 0}, {0.5f, 0.5f}, {5, 5}, {300, 300});
        for (auto* o : {&back, &top})
            o->addConfiguredComponent<Probe>([&](Probe& p) {
                p.label = o->name();
                p.journal = &seen;
            });
        // Runs after the probes are attached: top still has its handler, so the press can reach
        // back only because top is passed over.
        c.disable(top);
        local.down(0, {500, 500});
        local.frame();
        EXPECT_EQ(seen, std::vector<std::string>{"back.down#0"}) << c.name;
    }
}

TEST_F(EventSystemTest, DisabledHandlersAndCanvasesTakeNothing) {
    auto& back = ui.box("back", {500, 500}, {400, 400});
    auto& front = ui.box("front", {500, 500}, {200, 200});
    probe(back, "back");
    Probe& frontProbe = probe(front, "front");
    frontProbe.setEnabled(false);
    tap(0, {500, 500});  // the front graphic still blocks, but its handler is off
    EXPECT_TRUE(journal.empty());

    // The handler is switched on again so that the second empty journal can only come from the
    // disabled canvas.
    frontProbe.setEnabled(true);
    ui.canvas->setEnabled(false);
    tap(1, {500, 500});
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventSystemTest, PressesBubbleToTheNearestHandlerAndAGraphicWithoutOneBlocks) {
    auto& back = ui.box("back", {500, 500}, {600, 600});
    auto& button = ui.box("button", {500, 500}, {200, 100});
    // Child positions count from the parent's corner: 100, 50 is the middle of the 200 by 100
    // button, which puts the label under the first tap.
    ui.box(button, "label", {100, 50}, {150, 40});  // child graphic, no handler of its own
    ui.box("cover", {800, 500}, {100, 100});        // plain panel over the back
    probe(back, "back");
    probe(button, "button");
    tap(0, {500, 500});  // lands on the label: the button takes it
    tap(1, {800, 500});  // lands on the panel: the back below gets nothing
    EXPECT_EQ(journal,
              (std::vector<std::string>{"button.down#0", "button.up#0", "button.click#0"}));
}

TEST_F(EventSystemTest, DragAndLiftGoToThePressedElementAndClickNeedsTheSameElement) {
    auto& a = ui.box("a", {300, 300}, {200, 200});
    auto& b = ui.box("b", {800, 300}, {200, 200});
    Probe& pa = probe(a, "a");
    probe(b, "b");

    ui.down(3, {300, 300});
    ui.frame();
    ui.move(3, {310, 320});
    ui.move(3, {310, 320});  // no movement: no drag
    ui.frame();
    // The delta counts from the last reported position, not from the press: 800 - 310 = 490 and
    // 300 - 320 = -20, as checked below.
    ui.move(3, {800, 300});  // off the element onto b: a still drags
    ui.up(3, {800, 300});    // lifted over b: no click
    ui.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.down#3", "a.drag#3", "a.drag#3", "a.up#3"}));

    // Four entries in order: down, two drags, up. The repeated move added none, and the size must
    // hold before the indexing below.
    ASSERT_EQ(pa.data.size(), 4u);
    EXPECT_EQ(pa.data[1].position, Vec2(310, 320));
    EXPECT_EQ(pa.data[1].delta, Vec2(10, 20));
    EXPECT_EQ(pa.data[1].pressPosition, Vec2(300, 300));
    EXPECT_EQ(pa.data[2].delta, Vec2(490, -20));
    EXPECT_EQ(pa.data[3].position, Vec2(800, 300));
    // This test gives the canvas no worldCamera, so the event carries none.
    EXPECT_EQ(pa.data[0].pressEventCamera, nullptr);

    journal.clear();
    ui.down(4, {300, 300});
    ui.move(4, {800, 300});
    // Only the element under the lift counts for the click, not the path taken: 320 is back inside
    // a, which spans 200 to 400.
    ui.move(4, {320, 300});  // back onto a before the lift: a click
    ui.up(4, {320, 300});
    ui.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.down#4", "a.drag#4", "a.drag#4", "a.up#4",
                                                 "a.click#4"}));
}

TEST_F(EventSystemTest, PointersAreTrackedIndependentlyIncludingTheMouse) {
    auto& a = ui.box("a", {300, 300}, {200, 200});
    auto& b = ui.box("b", {800, 300}, {200, 200});
    probe(a, "a");
    probe(b, "b");
    ui.down(0, {300, 300});
    // The left mouse button goes through the same tracking as a finger, under pointer id -1, so
    // both can be held at once.
    ui.input.mouseButton(engine::input::kMouseLeftPointerId, true, {800, 300});
    ui.frame();
    ui.move(0, {320, 300});
    ui.input.mouseMotion({790, 300}, {-10, 0});
    ui.up(0, {320, 300});
    ui.input.mouseButton(engine::input::kMouseLeftPointerId, false, {790, 300});
    ui.frame();
    EXPECT_FALSE(ui.events.isPointerPressed(-1));
    EXPECT_FALSE(ui.events.isPointerPressed(0));
    // Events keep the order of the input across pointers, and a click follows directly on its own
    // lift, before the other pointer's up.
    const std::vector<std::string> expected{"a.down#0", "b.down#-1", "a.drag#0", "b.drag#-1",
                                            "a.up#0",   "a.click#0", "b.up#-1",  "b.click#-1"};
    EXPECT_EQ(journal, expected);
}

TEST_F(EventSystemTest, AHandlerDestroyedWhilePressedGetsNoFurtherEvents) {
    auto& a = ui.box("a", {300, 300}, {200, 200});
    probe(a, "a");
    ui.down(0, {300, 300});
    ui.frame();
    ui.world.destroy(a);
    // 350 is still inside the area a covered, so the silence comes from its destruction and not
    // from a miss.
    ui.move(0, {350, 300});
    ui.up(0, {350, 300});
    ui.frame();
    // One more frame would reveal an event that is delivered late.
    ui.frame();
    EXPECT_EQ(journal, std::vector<std::string>{"a.down#0"});
}

TEST_F(EventSystemTest, EventsCarryTheCameraOfTheCanvasThatTookThePress) {
    auto& cameraObject = ui.world.createObject("Main Camera");
    auto& camera = cameraObject.addComponent<engine::render::Camera>();
    ui.canvas->worldCamera = &camera;
    Probe& p = probe(ui.box("a", {300, 300}, {200, 200}), "a");
    ui.down(0, {300, 300});
    ui.move(0, {310, 300});
    ui.frame();
    // Destroyed between press and lift, while the pointer is still held, so the up event is built
    // after the camera is gone.
    ui.world.destroy(cameraObject);
    ui.frame();
    ui.up(0, {310, 300});
    ui.frame();
    ASSERT_EQ(p.data.size(), 4u);  // down, drag, up, click
    // The recorded pointer is only compared by address; the camera no longer exists here and must
    // not be dereferenced.
    EXPECT_EQ(p.data[0].pressEventCamera, &camera);
    EXPECT_EQ(p.data[1].pressEventCamera, &camera);
    EXPECT_EQ(p.data[2].pressEventCamera, nullptr) << "a destroyed camera reads absent";
}

TEST_F(EventSystemTest, ButtonsClickOnlyWhileInteractable) {
    auto& o = ui.box("button", {500, 500}, {200, 100});
    auto& button = o.addComponent<engine::ui::Button>();
    int clicks = 0;
    button.onClick.addListener([&] { ++clicks; });

    tap(0, {500, 500});
    EXPECT_EQ(clicks, 1);

    // The press lands on the button but the lift at 900, 900 does not, so the count stays at 1.
    ui.down(0, {500, 500});
    ui.up(0, {900, 900});  // lifted elsewhere
    ui.frame();
    EXPECT_EQ(clicks, 1);

    button.interactable = false;
    tap(0, {500, 500});
    EXPECT_EQ(clicks, 1);

    // With the button's own flag back on, only the group on the canvas object above it can still
    // block the click.
    button.interactable = true;
    auto& group = ui.canvasObject->addComponent<engine::ui::CanvasGroup>();
    group.interactable = false;
    tap(0, {500, 500});
    EXPECT_EQ(clicks, 1);
    // Calling click() directly obeys the same rule as a tap: it returns false while blocked.
    EXPECT_FALSE(button.click());

    group.interactable = true;
    // Once allowed, click() runs the listeners without any pointer input, taking the count from 1
    // to 2.
    EXPECT_TRUE(button.click());
    EXPECT_EQ(clicks, 2);
}

}  // namespace

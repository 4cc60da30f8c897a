/*
 * Drives keyboard, gamepad and pointer input through whole frames and checks which button holds
 * the focus and which buttons get clicked. NavigationTest adds the Navigation system to a
 * UiTestWorld, and its helpers create buttons that count clicks and tap keys or pad buttons.
 * GridTest fills that world with four buttons for the tests about direction and pressing. Input is
 * set first and takes effect in the next frame, so each check follows a frame. Tests that damage a
 * button build a new world for each case, because the damage would spoil the cases after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/navigation.h"
#include "tests/engine/input/input_fixture.h"
#include "tests/engine/ui/ui_test_world.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::input::GamepadAxis;
using engine::input::GamepadButton;
using engine::input::Key;
using engine::ui::Button;
using engine::ui::Navigation;
using uitest::UiTestWorld;

// Members are built in the order they are declared, so ui must stay above nav, whose initialiser
// adds the system to ui's world.
class NavigationTest : public ::testing::Test {
public:
    // A button box that counts its clicks under its name.
    Button& button(GameObject& parent, const std::string& name, Vec2 centre) {
        // The box is centred on the given point, 200 wide and 100 high, which decides what
        // overlaps and what a pointer hits.
        Button& b = ui.box(parent, name, centre, {200, 100}).addComponent<Button>();
        // The name is copied into the listener because the parameter is a reference that may be
        // gone when the click comes.
        b.onClick.addListener([this, name] { ++clicks[name]; });
        return b;
    }
    Button& button(const std::string& name, Vec2 centre) {
        return button(*ui.canvasObject, name, centre);
    }
    // An empty string stands for no focus, so tests can compare one value without testing for null
    // first.
    std::string focusedName() const {
        const Button* b = nav.focused();
        return b ? b->gameObject().name() : "";
    }
    // Press and release each get a frame of their own. The second frame lets the release be seen,
    // so the next tap of the same key counts as a new press.
    void tapKey(Key key) {
        ui.input.keyDown(key);
        ui.frame();
        ui.input.keyUp(key);
        ui.frame();
    }
    void tapButton(GamepadButton b) {
        ui.input.gamepadButton(b, true);
        ui.frame();
        ui.input.gamepadButton(b, false);
        ui.frame();
    }

    UiTestWorld ui;
    Navigation& nav = ui.world.addSystem<Navigation>();
    std::map<std::string, int> clicks;
};

// A 2x2 grid:  A B
//              C D
class GridTest : public NavigationTest {
protected:
    // Y grows upwards, so A and B at 700 form the upper row and C and D at 300 the lower one.
    void SetUp() override {
        grid["A"] = &button("A", {400, 700});
        grid["B"] = &button("B", {800, 700});
        grid["C"] = &button("C", {400, 300});
        grid["D"] = &button("D", {800, 300});
    }
    std::map<std::string, Button*> grid;
};

// Arrows, pad and stick stop at the edge of the grid, while Tab runs through A, B, C, D and wraps
// at both ends.
TEST_F(GridTest, EachDirectionMovesToTheNearestButtonThatWay) {
    struct Case {
        const char* from;
        std::function<void(GridTest&)> input;
        const char* inputName;
        const char* to;
    };
    // These two build a row's input from a single key or pad button, copied into the returned
    // function because the argument is gone by the time the row runs.
    auto key = [](Key k) { return [k](GridTest& t) { t.tapKey(k); }; };
    auto pad = [](GamepadButton b) { return [b](GridTest& t) { t.tapButton(b); }; };
    // Shift stays down over both frames of the Tab tap and is let go afterwards; its release is
    // followed by the frame at the end of the loop.
    auto shiftTab = [](GridTest& t) {
        t.ui.input.keyDown(Key::LeftShift);
        t.tapKey(Key::Tab);
        t.ui.input.keyUp(Key::LeftShift);
    };
    const Case cases[] = {
        {"A", key(Key::Right), "Right", "B"},
        {"A", key(Key::Down), "Down", "C"},
        {"D", key(Key::Up), "Up", "B"},
        {"D", key(Key::Left), "Left", "C"},
        {"A", key(Key::Left), "Left at the edge", "A"},
        {"B", key(Key::Up), "Up at the edge", "B"},
        {"B", pad(GamepadButton::DpadDown), "DpadDown", "D"},
        {"C", pad(GamepadButton::DpadRight), "DpadRight", "D"},
        {"B", key(Key::Tab), "Tab", "C"},
        {"D", key(Key::Tab), "Tab wraps", "A"},
        {"A", shiftTab, "Shift+Tab wraps", "D"},
        {"D",
         [](GridTest& t) {
             // The stick has no tap helper, so the row pushes it for one frame and the loop brings
             // it back to rest.
             t.ui.input.gamepadAxis(GamepadAxis::LeftX, -1);
             t.ui.frame();
         },
         "stick left", "C"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(nav.focus(ui.world, *grid[c.from]));
        c.input(*this);
        // Without this the stick row would leave the stick pushed; the extra frame lets the
        // release take effect before the next row sets its focus.
        ui.input.gamepadAxis(GamepadAxis::LeftX, 0);
        ui.frame();
        EXPECT_EQ(focusedName(), c.to) << c.inputName << " from " << c.from;
    }
}

TEST_F(GridTest, TheFirstNavigationInputFocusesTheFirstButtonWithoutMoving) {
    ui.frame();
    EXPECT_EQ(focusedName(), "") << "nothing is focused before navigation input";
    // Down from A would reach C, so ending on A shows that the first input was spent on picking a
    // button.
    tapKey(Key::Down);
    EXPECT_EQ(focusedName(), "A");
}

// The canvases are tried from the highest sorting order down: 9 has no button, and 5 has one that
// cannot be used followed by "first". The button on the default canvas is created first and still
// loses.
TEST_F(NavigationTest, TheFirstFocusGoesToTheTopmostCanvasThatHasAButton) {
    button("lower", {300, 300});
    GameObject& upperObject = ui.world.createObject("Upper");
    upperObject.addComponent<engine::ui::Canvas>().sortingOrder = 5;
    Button& unusable = button(upperObject, "unusable", {1200, 700});
    unusable.interactable = false;
    button(upperObject, "first", {1500, 700});
    button(upperObject, "second", {1200, 300});
    GameObject& emptyTop = ui.world.createObject("EmptyTop");  // no buttons: passed over
    emptyTop.addComponent<engine::ui::Canvas>().sortingOrder = 9;
    tapButton(GamepadButton::DpadUp);
    EXPECT_EQ(focusedName(), "first");
}

// The spoiled button stands between two good ones, so a single press of Right must jump over it
// from left to right.
TEST(Navigation, ButtonsAFingerCouldNotPressAreSkipped) {
    using Spoil = std::function<void(UiTestWorld&, Button&)>;
    struct Case {
        const char* how;
        Spoil spoil;
    };
    const Case cases[] = {
        {"hidden", [](UiTestWorld&, Button& b) { b.gameObject().setActive(false); }},
        {"not interactable", [](UiTestWorld&, Button& b) { b.interactable = false; }},
        {"disabled", [](UiTestWorld&, Button& b) { b.setEnabled(false); }},
        {"not navigable", [](UiTestWorld&, Button& b) { b.navigable = false; }},
        {"in a group that is not interactable",
         [](UiTestWorld&, Button& b) {
             b.gameObject().addComponent<engine::ui::CanvasGroup>().interactable = false;
         }},
        {"under a panel",
         [](UiTestWorld& w, Button&) {
             // The cover spans x 550 to 850 and y 350 to 650. It hides the middle button, which
             // spans 600 to 800, but reaches neither neighbour. It is created last, so it lies on
             // top.
             w.box("cover", {700, 500}, {300, 300});
         }},
    };
    for (const Case& c : cases) {
        UiTestWorld local;
        Navigation& localNav = local.world.addSystem<Navigation>();
        auto make = [&](const char* name, Vec2 at) -> Button& {
            return local.box(name, at, {200, 100}).addComponent<Button>();
        };
        Button& left = make("left", {300, 500});
        Button& middle = make("middle", {700, 500});
        make("right", {1100, 500});
        c.spoil(local, middle);
        ASSERT_TRUE(localNav.focus(local.world, left));
        // A refused focus must leave the old one in place. If it dropped, the press of Right below
        // would only pick a first button instead of moving on from left.
        EXPECT_FALSE(localNav.focus(local.world, middle)) << c.how;
        local.input.keyDown(Key::Right);
        local.frame();
        // Stops the test here when nothing is focused, as the next line would follow a null
        // pointer.
        ASSERT_TRUE(localNav.focused()) << c.how;
        EXPECT_EQ(localNav.focused()->gameObject().name(), "right") << c.how;
    }
}

// The focus is taken while the button is good, then the button is destroyed, hidden, switched off
// or covered. One frame later the focus must be gone, and a press of South must reach no listener.
TEST(Navigation, TheFocusDropsWhenItsButtonCanNoLongerBePressed) {
    const std::function<void(UiTestWorld&, Button&)> spoils[] = {
        [](UiTestWorld& w, Button& b) { w.world.destroy(b.gameObject()); },
        [](UiTestWorld&, Button& b) { b.gameObject().setActive(false); },
        [](UiTestWorld&, Button& b) { b.interactable = false; },
        [](UiTestWorld& w, Button&) {
            w.box("full-screen ad", {960, 540}, {1920, 1080});
        },
    };
    int index = 0;
    for (const auto& spoil : spoils) {
        UiTestWorld local;
        Navigation& localNav = local.world.addSystem<Navigation>();
        int pressed = 0;
        Button& only = local.box("only", {500, 500}, {200, 100}).addComponent<Button>();
        only.onClick.addListener([&] { ++pressed; });
        ASSERT_TRUE(localNav.focus(local.world, only));
        // The first case destroys the button, so the reference to it must not be used after this
        // point.
        spoil(local, only);
        local.frame();
        EXPECT_EQ(localNav.focused(), nullptr) << "case " << index;
        local.input.gamepadButton(GamepadButton::South, true);
        local.frame();
        EXPECT_EQ(pressed, 0) << "case " << index;
        ++index;
    }
}

TEST_F(GridTest, EnterSpaceAndSouthClickTheFocusedButtonOncePerPress) {
    struct Case {
        const char* name;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"Enter",
         [&](bool down) { down ? ui.input.keyDown(Key::Enter) : ui.input.keyUp(Key::Enter); }},
        {"Space",
         [&](bool down) { down ? ui.input.keyDown(Key::Space) : ui.input.keyUp(Key::Space); }},
        {"South", [&](bool down) { ui.input.gamepadButton(GamepadButton::South, down); }},
    };
    for (const Case& c : cases) {
        clicks.clear();
        // The row before left B focused, and the presses below would click it.
        nav.clearFocus();
        c.set(true);
        ui.frame();
        c.set(false);
        ui.frame();
        EXPECT_EQ(clicks["A"] + clicks["B"] + clicks["C"] + clicks["D"], 0)
            << c.name << " presses nothing while nothing is focused";
        ASSERT_TRUE(nav.focus(ui.world, *grid["B"]));
        // Five frames of holding count as one click, and the second press after a release adds
        // another, hence two.
        c.set(true);
        for (int i = 0; i < 5; ++i) ui.frame();  // held
        c.set(false);
        ui.frame();
        c.set(true);
        ui.frame();
        c.set(false);
        ui.frame();
        EXPECT_EQ(clicks["B"], 2) << c.name;
    }
}

TEST_F(GridTest, TheJumpBindingHearsSouthOnlyWhileNothingIsFocused) {
    GameObject& player = ui.world.createObject("Player");
    player.addComponent<engine::input::PlayerInput>();
    auto& recorder = player.addComponent<engine::input::testing::ActionRecorder>();
    // Counts the Jump presses received since the last call and empties the recorder, so each check
    // covers only its own taps. Deliveries for the release are not counted.
    auto jumps = [&] {
        int n = 0;
        for (const auto& d : recorder.received) n += d.action == "Jump" && d.value.pressed;
        recorder.received.clear();
        return n;
    };
    tapButton(GamepadButton::South);
    EXPECT_EQ(jumps(), 1) << "no focus: South jumps";
    tapButton(GamepadButton::DpadRight);  // focuses A
    tapButton(GamepadButton::South);
    EXPECT_EQ(clicks["A"], 1);
    EXPECT_EQ(jumps(), 0) << "the focused button took the press";

    ui.input.keyDown(Key::Right);  // the arrows move the focus, not the character
    ui.frame();
    EXPECT_EQ(focusedName(), "B");
    // The recorder was emptied by the last call to jumps, so what it holds now comes from this
    // press of Right.
    for (const auto& d : recorder.received) EXPECT_NE(d.action, "Move");
    ui.input.keyUp(Key::Right);
    ui.frame();
}

// Runs the same steps with a finger and with the left mouse button. The press drops the focus from
// A, and the release clicks D, the button under the pointer.
TEST_F(GridTest, APointerPressClearsTheFocusAndPlaysAsBefore) {
    const std::function<void(UiTestWorld&, Vec2, bool)> pointers[] = {
        [](UiTestWorld& w, Vec2 p, bool down) { down ? w.down(0, p) : w.up(0, p); },
        [](UiTestWorld& w, Vec2 p, bool down) {
            w.input.mouseButton(engine::input::kMouseLeftPointerId, down, p);
        },
    };
    for (const auto& pointer : pointers) {
        clicks.clear();
        ASSERT_TRUE(nav.focus(ui.world, *grid["A"]));
        pointer(ui, {800, 300}, true);  // on D
        ui.frame();
        EXPECT_EQ(nav.focused(), nullptr);
        pointer(ui, {800, 300}, false);
        ui.frame();
        EXPECT_EQ(clicks["D"], 1);
        EXPECT_EQ(clicks["A"], 0);
        ASSERT_TRUE(nav.focus(ui.world, *grid["A"]));
        // Press and release fall within one frame and hit no button, yet the focus must still go.
        pointer(ui, {1700, 1000}, true);  // on nothing
        pointer(ui, {1700, 1000}, false);
        ui.frame();
        EXPECT_EQ(nav.focused(), nullptr);
    }
}

TEST_F(NavigationTest, AHeldStickStepsOnceThenRepeatsAfterTheDelay) {
    for (int i = 0; i < 6; ++i) button("b" + std::to_string(i), {200.0f + 300 * i, 500});
    nav.repeatDelay = 0.4f;
    nav.repeatInterval = 0.15f;
    // Thirty frames are half a second, longer than the repeat delay, so a push inside the dead
    // zone neither steps nor builds up to a repeat.
    ui.input.gamepadAxis(GamepadAxis::LeftX, 0.3f);  // inside the dead zone
    for (int i = 0; i < 30; ++i) ui.frame();
    EXPECT_EQ(focusedName(), "");

    // Frame times of 1/60 s: steps at 0 s (focus), 0.4 s, 0.55 s, 0.7 s.
    ui.input.gamepadAxis(GamepadAxis::LeftX, 0.9f);
    // Only changes are recorded, each with its frame: the delay is 0.4 * 60 = 24 frames and the
    // interval 0.15 * 60 = 9, giving 24, 33 and 42. The next step would fall on frame 51, past the
    // end of the loop.
    std::vector<std::pair<int, std::string>> steps;
    std::string last;
    for (int frame = 0; frame < 45; ++frame) {
        ui.frame();
        if (focusedName() != last) steps.emplace_back(frame, last = focusedName());
    }
    EXPECT_EQ(steps, (std::vector<std::pair<int, std::string>>{
                         {0, "b0"}, {24, "b1"}, {33, "b2"}, {42, "b3"}}));
    // One frame at rest ends the repeat, so the push to the left steps in its first frame without
    // waiting out an interval.
    ui.input.gamepadAxis(GamepadAxis::LeftX, 0);
    ui.frame();
    ui.input.gamepadAxis(GamepadAxis::LeftX, -1);
    ui.frame();
    EXPECT_EQ(focusedName(), "b2") << "a fresh push steps at once";
}

// A push that began with no button to focus stays spent, even over a full second with one on
// screen. The stick must return to rest before it can pick a button.
TEST_F(NavigationTest, AStickHeldBeforeAnyButtonAppearsDoesNotPickOne) {
    ui.input.gamepadAxis(GamepadAxis::LeftY, 1);  // running when the panel opens
    ui.frame();
    button("panel button", {500, 500});
    for (int i = 0; i < 60; ++i) ui.frame();
    EXPECT_EQ(focusedName(), "");
    ui.input.gamepadAxis(GamepadAxis::LeftY, 0);
    ui.frame();
    ui.input.gamepadAxis(GamepadAxis::LeftY, 1);
    ui.frame();
    EXPECT_EQ(focusedName(), "panel button");
}

}  // namespace

/*
 * Checks the input system below the level of actions: pointer events, held state, per-frame marks
 * and clean-up of odd sequences. Each test feeds device calls, steps the world once or more, and
 * reads the fixture's probe, which collects the pointer events shown during the steps. Events,
 * deltas and pressed marks last one frame, while held keys, buttons and touches persist until let
 * go.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "input_fixture.h"

namespace engine::input::testing {
namespace {

using Events = std::vector<PointerEvent>;
constexpr auto kDown = PointerPhase::Down;
constexpr auto kMove = PointerPhase::Move;
constexpr auto kUp = PointerPhase::Up;

// Fingers and mouse share one event list. Fingers keep their own ids from 0 up, while the left
// button appears as pointer -1 and the right one as -2, so the two can't clash.
TEST_F(InputWorld, PointerEventsKeepArrivalOrderAndAreClearedAtTheEndOfTheFrame) {
    input.touchDown(0, {10, 20});
    input.mouseMotion({300, 300}, {0, 0});  // moved without a button: no pointer event
    input.mouseButton(kMouseLeftPointerId, true, {300, 300});
    input.touchDown(1, {40, 50});
    input.touchMove(0, {12, 24});
    input.mouseMotion({310, 305}, {10, 5});  // drag with the left button
    input.touchUp(1, {41, 51});
    step();
    EXPECT_EQ(probe.seen, (Events{{0, kDown, {10, 20}},
                                  {-1, kDown, {300, 300}},
                                  {1, kDown, {40, 50}},
                                  {0, kMove, {12, 24}},
                                  {-1, kMove, {310, 305}},
                                  {1, kUp, {41, 51}}}));
    EXPECT_TRUE(input.pointerEvents().empty()) << "cleared at the end of the frame";
    EXPECT_EQ(input.mouseDelta(), Vec2{0});
    // Finger 0 is still down: a touch outlives the events that reported it.
    EXPECT_EQ(input.touches().size(), 1u);

    probe.seen.clear();
    input.mouseButton(kMouseLeftPointerId, false, {311, 306});
    input.mouseButton(kMouseRightPointerId, true, {311, 306});
    input.touchUp(0, {13, 25});
    step();
    EXPECT_EQ(probe.seen,
              (Events{{-1, kUp, {311, 306}}, {-2, kDown, {311, 306}}, {0, kUp, {13, 25}}}));
    EXPECT_TRUE(input.touches().empty());
    EXPECT_TRUE(input.isMouseButtonDown(kMouseRightPointerId));
}

// A receiver of pointer events can rely on each Down being closed by an Up before the same id goes
// down again, and on no Move or Up without a Down. Of the seven calls here only the two touchDown
// calls for finger 2 leave a trace.
TEST_F(InputWorld, InconsistentPointerSequencesAreRepaired) {
    LogCapture log;
    input.touchMove(5, {1, 1});          // never went down
    input.touchUp(6, {1, 1});            // never went down
    input.touchDown(-4, {1, 1});         // would collide with the mouse ids
    input.mouseButton(7, true, {1, 1});  // not a mouse pointer id
    input.touchDown(2, {5, 5});
    input.touchDown(2, {8, 8});                             // the lift was lost: it is ended first
    input.mouseButton(kMouseLeftPointerId, false, {0, 0});  // released while not held
    step();
    // The added Up carries the last known position {5, 5}, not the {8, 8} of the new touch.
    EXPECT_EQ(probe.seen, (Events{{2, kDown, {5, 5}}, {2, kUp, {5, 5}}, {2, kDown, {8, 8}}}));
    EXPECT_EQ(
        log.count(LogLevel::Warning,
                  "input: touch with finger id -4 ignored (negative ids belong to the mouse)"),
        1);
    EXPECT_EQ(log.countContaining("pointer id 7 ignored"), 1);
}

// Held pointers end with an Up at their last position, so the receiver of the events does not keep
// them pressed.
TEST_F(InputWorld, ReleaseAllLetsGoOfEverythingWithoutCountingAsUse) {
    input.gamepadButton(GamepadButton::LeftShoulder, true);
    input.gamepadAxis(GamepadAxis::RightX, 0.8f);
    input.mouseButton(kMouseLeftPointerId, true, {5, 5});
    input.touchDown(3, {9, 9});
    input.keyDown(Key::W);
    step();
    probe.seen.clear();
    // Copied before the release, to show that letting go does not change which device counts as
    // used last.
    const std::string before = input.lastUsedScheme();
    input.releaseAll();
    step();
    EXPECT_FALSE(input.isKeyDown(Key::W));
    EXPECT_FALSE(input.isButtonDown(GamepadButton::LeftShoulder));
    EXPECT_EQ(input.axis(GamepadAxis::RightX), 0.0f);
    EXPECT_TRUE(input.touches().empty());
    EXPECT_EQ(probe.seen, (Events{{-1, kUp, {5, 5}}, {3, kUp, {9, 9}}}));
    EXPECT_EQ(input.lastUsedScheme(), before);
    // The first step's deliveries were never taken, so only the last one belongs to the release.
    EXPECT_EQ(take().back(), move(0, 0)) << "the player sees the keys go up";
}

// State can be read right after a device call, before any step.
TEST_F(InputWorld, DeviceReadsAndPerFrameMarks) {
    input.gamepadAxis(GamepadAxis::LeftY, 3.0f);  // clamped
    // NaN fails every comparison and could slip through a plain clamp, so it has to read as 0.
    input.gamepadAxis(GamepadAxis::LeftX, std::numeric_limits<float>::quiet_NaN());
    input.keyDown(Key::Q);
    input.keyDown(Key::Q);  // repeat
    EXPECT_EQ(input.axis(GamepadAxis::LeftY), 1.0f);
    EXPECT_EQ(input.axis(GamepadAxis::LeftX), 0.0f);
    EXPECT_TRUE(input.wasKeyPressedThisFrame(Key::Q));
    step();
    EXPECT_TRUE(input.isKeyDown(Key::Q));
    EXPECT_FALSE(input.wasKeyPressedThisFrame(Key::Q)) << "marks last one frame";
    input.setScreenSize({0, 100});  // nonsense sizes are ignored
    EXPECT_EQ(input.screenSize(), (Vec2{1920, 1080}));
    input.setScreenSize({1280, 720});
    EXPECT_EQ(input.screenSize(), (Vec2{1280, 720}));
}

}  // namespace
}  // namespace engine::input::testing

/*
 * Checks how held controls turn into the actions a player receives. A test feeds device calls,
 * steps the world and drains the recorded deliveries with take(), so each expectation covers the
 * steps since the last drain. Delivery depends on three things: the active control scheme, whether
 * the value differs from the one sent before, and whether a press was claimed. Mouse look is the
 * exception to the second, since it is a movement and not a state.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "input_fixture.h"

namespace engine::input::testing {
namespace {

using Deliveries = std::vector<Delivered>;

// Opposite keys cancel and two keys for one direction count once, so W with Up gives {0, 1} and
// not {0, 2}. A diagonal is scaled to length 1, about 0.707 on each axis, so it is no faster than
// a straight move.
TEST_F(InputWorld, MoveIsTheNormalisedCompositeOfWasdAndArrows) {
    const float d = glm::normalize(Vec2{1, 1}).x;
    struct Case {
        std::vector<Key> keys;
        Vec2 expected;
    };
    const std::vector<Case> cases{
        {{Key::W}, {0, 1}},          {{Key::S}, {0, -1}},
        {{Key::A}, {-1, 0}},         {{Key::D}, {1, 0}},
        {{Key::W, Key::D}, {d, d}},  {{Key::Down, Key::Left}, {-d, -d}},
        {{Key::W, Key::S}, {0, 0}},  {{Key::A, Key::Right}, {0, 0}},
        {{Key::W, Key::Up}, {0, 1}}, {{Key::Up, Key::A, Key::D}, {0, 1}},
    };
    for (const Case& c : cases) {
        for (Key k : c.keys) input.keyDown(k);
        step();
        for (Key k : c.keys) input.keyUp(k);
        const Deliveries got = take();
        // Keys that cancel give the rest value, which the player already has, so nothing is
        // delivered at all.
        const Deliveries expected =
            c.expected == Vec2{0} ? Deliveries{} : Deliveries{move(c.expected.x, c.expected.y)};
        EXPECT_EQ(got, expected) << "keys " << c.keys.size() << " first "
                                 << keyName(c.keys.front());
        // Delivers the return to zero and drops it, so each case starts from rest.
        step();  // back to rest
        take();
    }
}

// The vector is compared as a whole: adding D to a held W gives one new Move, not one per key.
TEST_F(InputWorld, ActionsAreDeliveredOnlyWhenTheirValueChanges) {
    input.keyDown(Key::W);
    input.keyDown(Key::LeftShift);
    step();
    EXPECT_EQ(take(), (Deliveries{move(0, 1), sprint(true)}));
    step();
    step();
    EXPECT_EQ(take(), Deliveries{}) << "held keys are not delivered again";
    input.keyDown(Key::D);
    step();
    const float d = glm::normalize(Vec2{1, 1}).x;
    EXPECT_EQ(take(), Deliveries{move(d, d)});
    input.keyUp(Key::W);
    input.keyUp(Key::D);
    input.keyUp(Key::LeftShift);
    step();
    EXPECT_EQ(take(), (Deliveries{move(0, 0), sprint(false)})) << "the rest value is delivered";
    step();
    EXPECT_EQ(take(), Deliveries{});
}

// The deliveries of six steps are checked together. The moves give (5, -2), then 3 + 2 = 5, then 5
// twice. Of the two steps without movement the first sends zero and the second sends nothing.
TEST_F(InputWorld, MouseLookIsDeliveredEveryFrameItMovesThenOnceAsZero) {
    input.setCursorLocked(true);
    input.mouseMotion({100, 100}, {5, -2});
    step();
    input.mouseMotion({105, 98}, {3, 0});
    input.mouseMotion({108, 98}, {2, 0});  // summed within the frame
    step();
    input.mouseMotion({113, 98}, {5, 0});
    step();
    input.mouseMotion({118, 98}, {5, 0});  // same delta as last frame: still delivered
    step();
    step();
    step();
    EXPECT_EQ(take(), (Deliveries{look(5, -2), look(5, 0), look(5, 0), look(5, 0), look(0, 0)}));
}

// The first move is dropped and not saved up: once the button is held, only the 3 of the second
// move arrives.
TEST_F(InputWorld, AFreeCursorLooksOnlyWhileTheRightButtonIsHeld) {
    input.setCursorLocked(false);
    input.mouseMotion({100, 100}, {5, -2});  // pointing at the on-screen controls
    step();
    EXPECT_EQ(take(), Deliveries{});
    input.mouseButton(engine::input::kMouseRightPointerId, true, {105, 98});
    input.mouseMotion({108, 98}, {3, 0});
    step();
    EXPECT_EQ(take(), Deliveries{look(3, 0)});
}

// A tap leaves the key as it was before the frame, so comparing the state at two frame ends would
// miss it. Both edges have to be delivered, in the order they happened.
TEST_F(InputWorld, ButtonTappedWithinOneFrameIsDeliveredAsPressThenRelease) {
    input.keyDown(Key::Space);
    input.keyUp(Key::Space);
    step();
    EXPECT_EQ(take(), (Deliveries{jump(true), jump(false)}));

    input.keyDown(Key::Space);
    step();
    input.keyUp(Key::Space);
    input.keyDown(Key::Space);  // released and pressed again within one frame
    step();
    // The key is down at the end of both frames, yet the release in between still gives a false
    // and a second true.
    EXPECT_EQ(take(), (Deliveries{jump(true), jump(false), jump(true)}));
}

// The starting scheme is not announced, and the listener hears of each later switch once. South
// stays held throughout, which shows that leaving a scheme lets go of its controls for the player.
TEST_F(InputWorld, SchemeFollowsTheDeviceUsedLast) {
    std::vector<std::string> changes;
    playerInput.controlsChanged.addListener(
        [&](std::string_view scheme) { changes.emplace_back(scheme); });
    EXPECT_EQ(playerInput.currentControlScheme(), "KeyboardMouse");
    EXPECT_EQ(input.lastUsedScheme(), "") << "nothing used yet";

    input.gamepadButton(GamepadButton::South, true);
    step();
    EXPECT_EQ(playerInput.currentControlScheme(), "Gamepad");
    EXPECT_EQ(take(), Deliveries{jump(true)});

    input.touchDown(0, {10, 10});
    step();
    EXPECT_EQ(playerInput.currentControlScheme(), "Touch");
    EXPECT_EQ(take(), Deliveries{jump(false)}) << "the gamepad no longer feeds the actions";

    input.keyDown(Key::A);
    step();
    EXPECT_EQ(playerInput.currentControlScheme(), "KeyboardMouse");
    EXPECT_EQ(input.lastUsedScheme(), "KeyboardMouse");
    EXPECT_EQ(take(), Deliveries{move(-1, 0)});

    input.gamepadAxis(GamepadAxis::LeftX, 0.1f);  // stick noise is not use
    step();
    EXPECT_EQ(playerInput.currentControlScheme(), "KeyboardMouse");
    EXPECT_EQ(changes, (std::vector<std::string>{"Gamepad", "Touch", "KeyboardMouse"}));
}

// What was used last and which scheme is active are kept apart: the first still follows the
// devices, the second stays put.
TEST_F(InputWorld, ForbiddenAutoSwitchKeepsTheSchemeAndItsDevices) {
    playerInput.neverAutoSwitchControlSchemes = true;
    input.gamepadAxis(GamepadAxis::LeftX, 1.0f);
    input.gamepadButton(GamepadButton::South, true);
    input.touchDown(3, {50, 50});
    step();
    EXPECT_EQ(playerInput.currentControlScheme(), "KeyboardMouse");
    EXPECT_EQ(input.lastUsedScheme(), "Touch") << "the system still knows what was used";
    EXPECT_EQ(take(), Deliveries{}) << "devices of other schemes are not listened to";

    input.keyDown(Key::W);
    step();
    EXPECT_EQ(take(), Deliveries{move(0, 1)});

    playerInput.switchControlScheme("Gamepad");  // an explicit switch is still allowed
    step();
    EXPECT_EQ(playerInput.currentControlScheme(), "Gamepad");
    // The stick and South have been held since before the switch, and their values reach the
    // player with the first step after it.
    EXPECT_EQ(take(), (Deliveries{move(1, 0), jump(true)}));
}

// A bad name is logged and leaves a working scheme in place, both for a switch at run time and for
// the default set while a component is being added.
TEST_F(InputWorld, UnknownSchemeNamesAreRejected) {
    LogCapture log;
    playerInput.switchControlScheme("Joystick");
    EXPECT_EQ(playerInput.currentControlScheme(), "KeyboardMouse");
    EXPECT_EQ(log.countContaining("unknown control scheme \"Joystick\""), 1);

    GameObject& other = world.createObject("Other");
    // The callback sets the default while the component is being added. Set afterwards, it would
    // come too late for the starting scheme.
    auto& configured = other.addConfiguredComponent<PlayerInput>(
        [](PlayerInput& p) { p.defaultControlScheme = "Wheel"; });
    EXPECT_EQ(configured.currentControlScheme(), "KeyboardMouse");
    EXPECT_EQ(log.countContaining("unknown default control scheme \"Wheel\""), 1);
}

TEST_F(InputWorld, GamepadSticksUseADeadzoneAndLookIsInDegreesPerSecond) {
    playerInput.switchControlScheme("Gamepad");
    // Keeps the scheme fixed, so the test depends on the stick values alone.
    playerInput.neverAutoSwitchControlSchemes = true;
    input.gamepadAxis(GamepadAxis::LeftX, 0.1f);  // inside the deadzone
    input.gamepadAxis(GamepadAxis::RightY, 1.0f);
    step();
    EXPECT_EQ(take(), Deliveries{look(0, 180)}) << "full deflection: 180 degrees a second";
    // Past the 0.15 deadzone the deflection is rescaled: 0.575 is half way to full.
    input.gamepadAxis(GamepadAxis::RightY, 0.575f);
    step();
    const Deliveries half = take();
    ASSERT_EQ(half.size(), 1u);
    EXPECT_EQ(half[0].action, "Look");
    // (0.575 - 0.15) / 0.85 is 0.5, and half of 180 is 90. The tolerance allows for rounding in
    // that division.
    EXPECT_NEAR(half[0].value.vector.y, 90, 1e-3f);
    input.gamepadAxis(GamepadAxis::LeftX, -1.0f);
    input.gamepadAxis(GamepadAxis::RightY, 0.0f);
    step();
    // A second step with the stick at rest must add nothing; the zero look is delivered once.
    step();
    EXPECT_EQ(take(), (Deliveries{move(-1, 0), look(0, 0)})) << "stick Look only on change";
}

TEST_F(InputWorld, TheLookPreferencesScaleAndInvertTheMouseAndTheStickAlike) {
    playerInput.lookScale = 2;
    playerInput.invertLookY = true;
    input.setCursorLocked(true);
    input.mouseMotion({100, 100}, {5, -2});
    step();
    // Scaling by 2 turns (5, -2) into (10, -4), and inverting Y then gives (10, 4).
    EXPECT_EQ(take(), (Deliveries{look(10, 4)}));
    playerInput.switchControlScheme("Gamepad");
    playerInput.neverAutoSwitchControlSchemes = true;
    input.gamepadAxis(GamepadAxis::RightY, 1.0f);
    step();
    // Full deflection is 180 degrees a second, doubled and inverted to -360. The look goes
    // straight from the mouse's value to the stick's, with no zero between them.
    EXPECT_EQ(take(), (Deliveries{look(0, -360)}));
}

// D was delivered before the pause and Space went down during it. Both arrive after enabling, so a
// receiver that was reset meanwhile is brought up to date.
TEST_F(InputWorld, DisabledPlayerInputDeliversNothingAndResendsHeldControlsWhenEnabled) {
    input.keyDown(Key::D);
    step();
    take();
    playerInput.setEnabled(false);
    input.keyDown(Key::Space);
    step();
    EXPECT_EQ(take(), Deliveries{});
    playerInput.setEnabled(true);
    step();
    EXPECT_EQ(take(), (Deliveries{move(1, 0), jump(true)}));
}

// The throwing receiver is added before the recorder that must still get the action. One exception
// may therefore neither end the loop over the receivers nor leave the step.
TEST_F(InputWorld, DisabledReceiversAreSkippedAndAThrowingReceiverDoesNotStopDelivery) {
    struct Thrower : Component, ActionReceiver {
        void onInputAction(std::string_view, const InputValue&) override {
            throw std::runtime_error("broken handler");
        }
    };
    GameObject& p = world.createObject("Second");
    p.addComponent<Thrower>();
    auto& after = p.addComponent<ActionRecorder>();
    p.addComponent<PlayerInput>();
    auto& off = p.addComponent<ActionRecorder>();
    off.setEnabled(false);
    LogCapture log;
    input.keyDown(Key::W);
    step();
    EXPECT_EQ(after.received, Deliveries{move(0, 1)});
    EXPECT_TRUE(off.received.empty());
    // At least one, since the test does not fix how often a repeated failure is logged.
    EXPECT_GE(log.countContaining("broken handler"), 1);
}

// A claim lasts exactly as long as the press it was made for. The same sequence runs for a key and
// for a gamepad button, since each has its own claim call.
TEST_F(InputWorld, AClaimedPressIsHiddenFromTheActionsUntilItIsReleased) {
    struct Control {
        const char* name;
        std::function<void(bool)> set;
        std::function<void()> claim;
    };
    const Control controls[] = {
        {"Space", [&](bool down) { down ? input.keyDown(Key::Space) : input.keyUp(Key::Space); },
         [&] { input.claimKey(Key::Space); }},
        {"South", [&](bool down) { input.gamepadButton(GamepadButton::South, down); },
         [&] { input.claimButton(GamepadButton::South); }},
    };
    for (const Control& c : controls) {
        c.set(true);
        // Claimed before the step, because the step is what would deliver the press.
        c.claim();
        step();
        step();
        c.set(false);
        step();
        EXPECT_EQ(take(), Deliveries{}) << c.name << ": press, hold and release are the UI's";
        c.set(true);
        step();
        EXPECT_EQ(take(), Deliveries{jump(true)}) << c.name << ": the next press is the game's";
        // Lets go and drains the release, so the next control starts from rest.
        c.set(false);
        step();
        take();
    }
}

}  // namespace
}  // namespace engine::input::testing

/*
 * Checks the values that the on-screen joystick, touch zone and button send for given finger
 * positions. Each test builds a scene, feeds it presses, drags and lifts, runs a frame and
 * compares what reached the input state or the recorded lists with a worked result. The joystick
 * and the touch zone differ in where they clamp: the joystick limits just its knob, while the zone
 * limits the drag it sends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/controls/controls_fixture.h"

namespace {

using namespace controlstest;  // ControlsScene, expectVec, Vec2, NO_POINTER, UIInputRegistry

TEST(UIVirtualJoystick, OutputGrowsPastOneWhileTheKnobStaysInItsCircle) {
    // On the diagonal the knob's offset has length 50, so each axis gets 50 / sqrt(2), about
    // 35.36.
    const float d = 50 / std::sqrt(2.0f);
    struct Case {
        const char* name;
        Vec2 screen;
        Vec2 fraction;  // of the container's size, from the pivot
        float multiplier;
        bool invertX, invertY;
        Vec2 output, knob;
    };
    // Output is fraction * 2.5 * multiplier, with no upper limit: 0.5 gives 1.25. The knob uses
    // the unscaled, uninverted value cut to length 1 and times 50, so 0.2 with multiplier 2 sends
    // 1 but moves the knob by 25. The larger and smaller screens show that the fraction counts,
    // not the pixels.
    const Case cases[] = {
        {"0.4 of the width", {1920, 1080}, {0.4f, 0}, 1, false, false, {1, 0}, {50, 0}},
        {"right edge", {1920, 1080}, {0.5f, 0}, 1, false, false, {1.25f, 0}, {50, 0}},
        {"halfway", {1920, 1080}, {0.2f, 0}, 1, false, false, {0.5f, 0}, {25, 0}},
        {"0.4 of the height", {1920, 1080}, {0, -0.4f}, 1, false, false, {0, -1}, {0, -50}},
        {"diagonal", {1920, 1080}, {0.4f, 0.4f}, 1, false, false, {1, 1}, {d, d}},
        {"on a 4K screen", {3840, 2160}, {0.4f, 0}, 1, false, false, {1, 0}, {50, 0}},
        {"on a small screen", {1280, 720}, {0.5f, 0}, 1, false, false, {1.25f, 0}, {50, 0}},
        {"multiplier", {1920, 1080}, {0.2f, 0.1f}, 2, false, false, {1, 0.5f}, {25, 12.5f}},
        {"inverted x", {1920, 1080}, {0.2f, 0.1f}, 1, true, false, {-0.5f, 0.25f}, {25, 12.5f}},
        {"inverted y", {1920, 1080}, {0.2f, 0.1f}, 1, false, true, {0.5f, -0.25f}, {25, 12.5f}},
    };
    for (const Case& c : cases) {
        ControlsScene s(c.screen);
        SCOPED_TRACE(c.name);
        s.joystick->magnitudeMultiplier = c.multiplier;
        s.joystick->invertXOutputValue = c.invertX;
        s.joystick->invertYOutputValue = c.invertY;
        // The press itself drives the stick, and so does a later drag to the same point.
        s.ui.down(0, s.stickPoint(c.fraction));
        s.ui.frame();
        expectVec(s.inputs->move, c.output, "press");
        expectVec(s.knob(), c.knob, "press");
        // Moving almost to the centre first means the drag has to bring the output back; otherwise
        // the press's value could pass for it.
        s.ui.move(0, s.stickPoint(Vec2{0.01f, 0}));
        s.ui.move(0, s.stickPoint(c.fraction));
        s.ui.frame();
        expectVec(s.inputs->move, c.output, "drag");
        expectVec(s.knob(), c.knob, "drag");
    }
}

TEST(UIVirtualJoystick, FirstFrameCentresTheKnobAndTheLiftSendsZero) {
    ControlsScene s;
    EXPECT_EQ(s.knob(), Vec2(0, 0));
    // Putting the knob off centre by hand means the zero checked at the end has to be written by
    // the control.
    s.joystick->handleRect->anchoredPosition = {12, 7};
    s.ui.down(0, s.stickPoint({0.3f, 0.1f}));
    s.ui.move(0, s.stickPoint({-0.3f, 0.45f}));
    s.ui.up(0, s.stickPoint({-0.3f, 0.45f}));
    // Press, drag and lift all fall before one frame, and the result must still be the lift's:
    // zero output, centred knob and no claim left.
    s.ui.frame();
    expectVec(s.inputs->move, {0, 0});
    expectVec(s.knob(), {0, 0});
    EXPECT_EQ(s.joystick->activePointerId, NO_POINTER);
    EXPECT_FALSE(s.claims().IsClaimed(0));
}

TEST(UIVirtualJoystick, WorksWithoutAKnob) {
    ControlsScene s;
    // The knob is optional: with a null handle the output is still worked out and sent, 0.4 * 2.5
    // = 1.
    s.joystick->handleRect = nullptr;
    s.ui.down(0, s.stickPoint({0.4f, 0}));
    s.ui.frame();
    expectVec(s.inputs->move, {1, 0});
}

TEST(UIVirtualTouchZone, SendsTheDragClampedToOneLocalUnit) {
    struct Case {
        Vec2 drag;  // canvas units from the press
        float multiplier;
        bool invertX, invertY;
        Vec2 output;
    };
    // A drag up to length 1 is sent as it is, and a longer one keeps its direction at length 1:
    // (3, 4) has length 5 and becomes (0.6, 0.8). Multiplier and inversion come after the clamp,
    // so (150, 0) with multiplier 3 gives 3 and not 1.
    const Case cases[] = {
        {{0.5f, 0}, 1, false, false, {0.5f, 0}},   {{0.6f, -0.8f}, 1, false, false, {0.6f, -0.8f}},
        {{1.5f, 0}, 1, false, false, {1, 0}},      {{3, 4}, 1, false, false, {0.6f, 0.8f}},
        {{150, 0}, 1, false, false, {1, 0}},       {{0, -120}, 1, false, false, {0, -1}},
        {{150, 0}, 3, false, false, {3, 0}},       {{30, 40}, 1, true, false, {-0.6f, 0.8f}},
        {{30, 40}, 1, false, true, {0.6f, -0.8f}},
    };
    for (const Case& c : cases) {
        ControlsScene s;
        s.zone->magnitudeMultiplier = c.multiplier;
        s.zone->invertXOutputValue = c.invertX;
        s.zone->invertYOutputValue = c.invertY;
        // The press is off the zone's centre so that an output measured from the centre instead of
        // from the press would fail.
        const Vec2 press = ControlsScene::kZoneCenter + Vec2{-20, 10};
        s.ui.down(0, press);
        s.ui.move(0, press + c.drag);
        s.ui.frame();
        // Stops the case here if the list is empty, since calling back() on an empty vector is
        // undefined.
        ASSERT_EQ(s.zoneValues.size(), 1u) << "the press sends nothing";
        expectVec(s.zoneValues.back(), c.output,
                  std::to_string(c.drag.x) + "," + std::to_string(c.drag.y));
        // Both positions are relative to the zone's centre and are kept unclamped, whatever was
        // sent.
        expectVec(s.zone->pointerDownPosition, {-20, 10});
        expectVec(s.zone->currentPointerPosition, Vec2{-20, 10} + c.drag);
    }
}

TEST(UIVirtualTouchZone, TheMarkerShowsThePressPointOnlyWhileAFingerIsDown) {
    ControlsScene s;
    auto& marker = s.zone->handleRect->gameObject();
    EXPECT_FALSE(marker.activeSelf()) << "hidden on the first frame";

    const Vec2 press = ControlsScene::kZoneCenter + Vec2{-50, 40};
    s.ui.down(0, press);
    // The drag goes 90 units to the right, yet the marker must stay where the finger first landed.
    s.ui.move(0, press + Vec2{90, 0});
    s.ui.frame();
    EXPECT_TRUE(marker.activeSelf());
    expectVec(s.zone->handleRect->anchoredPosition, {-50, 40}, "stays at the press point");

    s.ui.up(0, press + Vec2{90, 0});
    s.ui.frame();
    EXPECT_FALSE(marker.activeSelf());
    // The lift clears everything from the drag: marker position, both stored points and the sent
    // value go back to zero, and the claim is freed.
    expectVec(s.zone->handleRect->anchoredPosition, {0, 0});
    expectVec(s.zoneValues.back(), {0, 0});
    expectVec(s.zone->pointerDownPosition, {0, 0});
    expectVec(s.zone->currentPointerPosition, {0, 0});
    EXPECT_FALSE(s.claims().IsClaimed(0));
}

TEST(UIVirtualButton, PressAndLiftSendTrueThenFalseAndClicksComeFromAnyPointer) {
    ControlsScene s;
    const Vec2 p = ControlsScene::kButtonCenter;
    s.ui.down(0, p);
    s.ui.frame();
    EXPECT_TRUE(s.inputs->jump);
    s.ui.up(0, p);
    s.ui.frame();
    EXPECT_FALSE(s.inputs->jump);
    // One entry for each change of state, so holding or repeating a state adds nothing.
    EXPECT_EQ(s.buttonStates, (std::vector<bool>{true, false}));
    EXPECT_EQ(s.clicks, 1);

    // Finger 0 holds the button; finger 1 taps it: no state change, but a click.
    s.ui.down(0, p);
    s.ui.frame();
    // A click needs a press and a lift of the same finger on the button, but no claim. The held
    // state follows finger 0 alone, so the list gains no entry from this tap.
    s.ui.down(1, p + Vec2{10, 10});
    s.ui.up(1, p + Vec2{10, 10});
    s.ui.frame();
    EXPECT_EQ(s.buttonStates, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(s.clicks, 2);
    EXPECT_EQ(s.button->activePointerId, 0);

    // Lifted off the button: released, but no click.
    s.ui.move(0, {900, 900});
    s.ui.up(0, {900, 900});
    s.ui.frame();
    EXPECT_EQ(s.buttonStates, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(s.clicks, 2);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "tests/game/controls/controls_fixture.h"

namespace {

using namespace controlstest;  // ControlsScene, expectVec, Vec2, NO_POINTER, UIInputRegistry

const Vec2 kLookPoint{1500, 800};

TEST(CameraLookTouchArea, DragsAreRescaledToAReferenceHeightOf1080Pixels) {
    struct Case {
        Vec2 screen;
        float sensitivity;
        bool invertX, invertY;
        Vec2 drag;  // pixels
        Vec2 look;
    };
    const Case cases[] = {
        {{1920, 1080}, 4, false, false, {10, 5}, {12, 6}},   // scale 1.2
        {{3840, 2160}, 4, false, false, {10, 5}, {6, 3}},    // scale 0.6
        {{1280, 720}, 4, false, false, {10, -5}, {18, -9}},  // scale 1.8
        {{1920, 1080}, 1, false, false, {10, 5}, {3, 1.5f}},
        {{1920, 1080}, 4, true, false, {10, 5}, {-12, 6}},
        {{1920, 1080}, 4, false, true, {10, 5}, {12, -6}},
        {{1920, 1080}, 4, true, true, {-10, 5}, {12, -6}},
    };
    for (const Case& c : cases) {
        ControlsScene s(c.screen);
        s.look->smoothSpeed = 0;
        s.look->sensitivity = c.sensitivity;
        s.look->invertX = c.invertX;
        s.look->invertY = c.invertY;
        const Vec2 press = kLookPoint * (c.screen.y / 1080.0f);
        s.ui.down(0, press);
        s.ui.frame();
        s.ui.move(0, press + c.drag);
        s.ui.frame();
        expectVec(s.inputs->look, c.look, std::to_string(c.screen.y) + " px high");
    }
}

TEST(CameraLookTouchArea, SmoothingMovesTowardsTheTargetAndDragsOverwriteInsteadOfSumming) {
    ControlsScene s;  // 1080 px high: scale 1.2; smoothSpeed 35 at 60 fps
    const float t = 35.0f / 60.0f;
    s.ui.down(0, kLookPoint);
    s.ui.frame();
    s.ui.move(0, kLookPoint + Vec2{10, 0});  // target (12, 0)
    s.ui.frame();
    expectVec(s.inputs->look, {12 * t, 0});

    const float first = 12 * t;
    s.ui.move(0, kLookPoint + Vec2{20, 0});   // target (12, 0) again
    s.ui.move(0, kLookPoint + Vec2{20, 10});  // target (0, 12)
    s.ui.frame();
    const float x1 = first + (12 - first) * t;
    const Vec2 expected{x1 + (0 - x1) * t, 12 * t};
    expectVec(s.inputs->look, expected);
    expectVec(s.look->smoothedLook(), expected);
}

TEST(CameraLookTouchArea, AFingerHeldStillForAFrameStopsTheCamera) {
    ControlsScene s;
    s.ui.down(0, kLookPoint);
    s.ui.frame();
    s.ui.move(0, kLookPoint + Vec2{30, 0});
    s.ui.frame();
    ASSERT_GT(s.inputs->look.x, 0);
    const Vec2 smoothed = s.look->smoothedLook();

    s.ui.frame();  // no movement
    expectVec(s.inputs->look, {0, 0});
    expectVec(s.look->smoothedLook(), smoothed, "the next drag smooths from here");

    s.ui.move(0, kLookPoint + Vec2{60, 0});
    s.ui.frame();
    const float t = 35.0f / 60.0f;
    expectVec(s.inputs->look, {smoothed.x + (36 - smoothed.x) * t, 0});
}

TEST(CameraLookTouchArea, ASecondFingerTakesOverAndTheFirstIsReleased) {
    ControlsScene s;
    s.look->smoothSpeed = 0;
    s.ui.down(0, kLookPoint);
    s.ui.frame();
    s.ui.move(0, kLookPoint + Vec2{10, 0});
    s.ui.frame();
    expectVec(s.inputs->look, {12, 0});

    s.ui.move(0, kLookPoint + Vec2{20, 0});
    s.ui.down(1, {1200, 700});
    s.ui.frame();
    EXPECT_EQ(s.look->pointerId(), 1);
    EXPECT_FALSE(s.claims().IsClaimed(0));
    EXPECT_TRUE(s.claims().IsClaimed(1));
    expectVec(s.inputs->look, {0, 0}, "the take-over clears look");

    s.ui.move(0, kLookPoint + Vec2{40, 0});  // the old finger is ignored, its lift too
    s.ui.frame();
    expectVec(s.inputs->look, {0, 0});
    s.ui.up(0, kLookPoint + Vec2{40, 0});
    s.ui.move(1, {1200, 705});
    s.ui.frame();
    EXPECT_EQ(s.look->pointerId(), 1);
    expectVec(s.inputs->look, {0, 6}, "the new finger drags from its own press point");
}

TEST(CameraLookTouchArea, LiftingOrDisablingClearsLookAtOnce) {
    enum class End { Lift, DisableComponent, DeactivateObject };
    for (End end : {End::Lift, End::DisableComponent, End::DeactivateObject}) {
        ControlsScene s;
        s.ui.down(3, kLookPoint);
        s.ui.frame();
        s.ui.move(3, kLookPoint + Vec2{25, -10});
        if (end == End::Lift) s.ui.up(3, kLookPoint + Vec2{25, -10});  // same frame as the drag
        s.ui.frame();
        if (end == End::DisableComponent) s.look->setEnabled(false);
        if (end == End::DeactivateObject) s.look->gameObject().setActive(false);

        SCOPED_TRACE(static_cast<int>(end));
        expectVec(s.inputs->look, {0, 0});
        expectVec(s.look->smoothedLook(), {0, 0});
        EXPECT_EQ(s.look->pointerId(), NO_POINTER);
        EXPECT_FALSE(s.claims().IsClaimed(3));
    }
}

TEST(CameraLookTouchArea, AFingerPressedOnTheJoystickAndSlidOntoTheAreaDoesNotTurnTheCamera) {
    ControlsScene s;
    s.ui.down(0, s.stickPoint({0.1f, 0}));
    s.ui.frame();
    s.ui.move(0, {1200, 700});
    s.ui.frame();
    s.ui.move(0, {1300, 750});
    s.ui.frame();
    expectVec(s.inputs->look, {0, 0});
    EXPECT_EQ(s.look->pointerId(), NO_POINTER);
    EXPECT_EQ(s.joystick->activePointerId, 0);
}

TEST(CameraLookTouchArea, WithoutAnInputStateItStillOwnsAndReleasesFingers) {
    ControlsScene s;
    s.look->pacekitInputs = nullptr;
    s.inputs->look = {5, 5};
    s.ui.down(0, kLookPoint);
    s.ui.move(0, kLookPoint + Vec2{10, 0});
    s.ui.frame();
    EXPECT_EQ(s.look->pointerId(), 0);
    EXPECT_TRUE(s.claims().IsClaimed(0));
    s.ui.up(0, kLookPoint + Vec2{10, 0});
    s.ui.frame();
    EXPECT_FALSE(s.claims().IsClaimed(0));
    expectVec(s.inputs->look, {5, 5});
}

}  // namespace

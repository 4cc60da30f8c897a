#include <gtest/gtest.h>

#include <string>

#include "engine/input/player_input.h"

#include "tests/game/controls/controls_fixture.h"

namespace {

using namespace controlstest;  // ControlsScene, expectVec, Vec2, NO_POINTER, UIInputRegistry

const Vec2 kLookPoint{1500, 800};
// The fraction of the way to the target one frame of smoothing goes at 60 fps with smoothSpeed 35:
// 35 / 60 of a rate, taken as rate / (1 + rate).
constexpr float kStepAt60 = 35.0f / 95.0f;

// The scene's input state has no player-input component: look holds degrees per second, while
// the area's smoothed value is the frame's turn in degrees.
Vec2 frameTurn(const ControlsScene& s) {
    return s.look->smoothedLook();
}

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
        expectVec(frameTurn(s), c.look, std::to_string(c.screen.y) + " px high");
    }
}

TEST(CameraLookTouchArea, TheDragsOfAFrameAddUpAndAreSmoothedOnce) {
    ControlsScene s;  // 1080 px high: scale 1.2; smoothSpeed 35 at 60 fps
    const float t = kStepAt60;
    s.ui.down(0, kLookPoint);
    s.ui.frame();
    s.ui.move(0, kLookPoint + Vec2{10, 0});  // target (12, 0)
    s.ui.frame();
    expectVec(frameTurn(s), {12 * t, 0});

    const float first = 12 * t;
    s.ui.move(0, kLookPoint + Vec2{20, 0});
    s.ui.move(0, kLookPoint + Vec2{20, 10});  // the frame moved (10, 10): target (12, 12)
    s.ui.frame();
    const Vec2 expected{first + (12 - first) * t, 12 * t};
    expectVec(frameTurn(s), expected);
    expectVec(s.inputs->look, expected * 60.0f, "degrees per second at 60 fps");
}

// An even drag of 600 px a second on a 1080-pixel-high screen asks for 720 degrees a second.
// Smoothed at 35 a second, the camera trails the finger by 720 / 35 degrees at every frame rate,
// and the first frame of the drag turns less than the finger moved, however slow the frames.
TEST(CameraLookTouchArea, SmoothingTrailsTheFingerByTheSameAngleAtEveryFrameRate) {
    const float degreesPerSecond = 720;
    for (int fps : {20, 30, 60, 120}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        ControlsScene s;
        const float frame = 1.0f / static_cast<float>(fps);
        const float pixelsPerFrame = 600 * frame;
        s.ui.down(0, kLookPoint);
        s.ui.world.step(frame);
        float turned = 0;
        Vec2 finger = kLookPoint;
        for (int f = 0; f < fps / 2; ++f) {  // half a second
            finger.x += pixelsPerFrame;
            s.ui.move(0, finger);
            s.ui.world.step(frame);
            if (f == 0) {
                EXPECT_GT(frameTurn(s).x, 0);
                EXPECT_LT(frameTurn(s).x, 0.9f * 1.2f * pixelsPerFrame) << "not smoothed";
            }
            turned += frameTurn(s).x;
        }
        EXPECT_NEAR(degreesPerSecond / 2 - turned, degreesPerSecond / 35, 0.2f);
    }
}

// The input state's look is a turn per frame under the mouse's scheme and per second under the
// others (and without a player-input component), so the motor turns by the frame's drag either way.
TEST(CameraLookTouchArea, LookIsWrittenInTheUnitOfTheSchemeInForce) {
    const float frame = 1.0f / 30.0f;
    struct Case {
        const char* scheme;  // nullptr: no player-input component
        float lookX;         // a 10 px drag on a 1080-pixel-high screen turns 12 degrees
    };
    for (Case c : {Case{"KeyboardMouse", 12}, Case{"Touch", 12 * 30}, Case{"Gamepad", 12 * 30},
                   Case{nullptr, 12 * 30}}) {
        SCOPED_TRACE(c.scheme ? c.scheme : "no player input");
        ControlsScene s;
        s.look->smoothSpeed = 0;
        if (c.scheme) {
            auto& playerInput = s.inputs->gameObject().addComponent<engine::input::PlayerInput>();
            playerInput.neverAutoSwitchControlSchemes = true;
            playerInput.switchControlScheme(c.scheme);
        }
        s.ui.down(0, kLookPoint);
        s.ui.world.step(frame);
        s.ui.move(0, kLookPoint + Vec2{10, 0});
        s.ui.world.step(frame);
        EXPECT_NEAR(s.inputs->look.x, c.lookX, 1e-3f);
    }
}

TEST(CameraLookTouchArea, AFingerHeldStillForAFrameStopsTheCamera) {
    ControlsScene s;
    s.ui.down(0, kLookPoint);
    s.ui.frame();
    s.ui.move(0, kLookPoint + Vec2{30, 0});
    s.ui.frame();
    ASSERT_GT(s.inputs->look.x, 0);
    const Vec2 smoothed = frameTurn(s);

    s.ui.frame();  // no movement
    expectVec(s.inputs->look, {0, 0});
    expectVec(s.look->smoothedLook(), smoothed, "the next drag smooths from here");

    s.ui.move(0, kLookPoint + Vec2{60, 0});
    s.ui.frame();
    expectVec(frameTurn(s), {smoothed.x + (36 - smoothed.x) * kStepAt60, 0});
}

TEST(CameraLookTouchArea, ASecondFingerTakesOverAndTheFirstIsReleased) {
    ControlsScene s;
    s.look->smoothSpeed = 0;
    s.ui.down(0, kLookPoint);
    s.ui.frame();
    s.ui.move(0, kLookPoint + Vec2{10, 0});
    s.ui.frame();
    expectVec(frameTurn(s), {12, 0});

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
    expectVec(frameTurn(s), {0, 6}, "the new finger drags from its own press point");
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

// One swipe across the look area of the game scene turns the camera by the same angle whether a
// finger or the mouse makes it and whatever the frame rate. The pointer's events go through the
// input system and the UI event system to the look area, the player-input component follows the
// device into its control scheme, and the motor turns the camera target.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/devices.h"
#include "engine/input/player_input.h"
#include "game/controls/camera_look_touch_area.h"
#include "game/player/third_person_controller.h"
#include "game/settings/comfort_settings.h"
#include "tests/content/game_world.h"

namespace {

using engine::Vec2;

// The designed look speed: sensitivity 4 x 0.3, in degrees per pixel of a 1080-pixel-high screen.
constexpr float kDegreesPerReferencePixel = 1.2f;
constexpr float kSwipePixels = 600;
constexpr float kSwipeSeconds = 0.5f;

enum class Pointer { Finger, Mouse };

// Touch screens report about 240 positions a second, mice about 1000: several events per frame.
int eventsPerSecond(Pointer pointer) {
    return pointer == Pointer::Finger ? 240 : 1000;
}

struct LookSwipes {
    explicit LookSwipes(Vec2 screen, float storedSensitivity = 0)
        : game(screen,
               [&](engine::World& world) {
                   if (storedSensitivity > 0)
                       world.store().setFloat(game::ComfortSettings::LookSensitivityKey,
                                              storedSensitivity);
               }),
          screen(screen) {
        motor = game.player->getComponent<Pacekit::ThirdPersonController>();
        playerInput = game.player->getComponent<engine::input::PlayerInput>();
        area = game.world.findObjectOfType<game::CameraLookTouchArea>();
    }

    // The expected turn of the whole swipe without smoothing.
    float swipeDegrees() const { return kSwipePixels * kDegreesPerReferencePixel * 1080 / screen.y; }

    // Presses on the look area, moves kSwipePixels to the right at an even speed over
    // kSwipeSeconds, rests for a frame and lifts; returns the camera's turn in degrees.
    float swipe(Pointer pointer, int framesPerSecond) {
        const float frame = 1.0f / static_cast<float>(framesPerSecond);
        const Vec2 from{screen.x * 0.5f + 20, screen.y * 0.6f};
        const int events = static_cast<int>(kSwipeSeconds * eventsPerSecond(pointer));
        const int frames = static_cast<int>(kSwipeSeconds * framesPerSecond);
        float turned = 0;
        float yaw = motor->CameraTargetYaw();
        auto step = [&] {
            game.world.step(frame);
            turned += engine::math::deltaAngle(yaw, motor->CameraTargetYaw());
            yaw = motor->CameraTargetYaw();
        };

        Vec2 at = from;
        if (pointer == Pointer::Finger)
            game.input->touchDown(kFinger, at);
        else
            game.input->mouseButton(engine::input::kMouseLeftPointerId, true, at);
        step();
        int event = 1;
        for (int f = 1; f <= frames; ++f) {
            // The events whose time falls in this frame, counted in whole events and frames.
            for (; event <= events && event * framesPerSecond <= f * eventsPerSecond(pointer);
                 ++event) {
                const Vec2 next = from + Vec2{kSwipePixels * event / events, 0};
                if (pointer == Pointer::Finger)
                    game.input->touchMove(kFinger, next);
                else
                    game.input->mouseMotion(next, next - at);
                at = next;
            }
            step();
        }
        step();  // the finger rests
        if (pointer == Pointer::Finger)
            game.input->touchUp(kFinger, at);
        else
            game.input->mouseButton(engine::input::kMouseLeftPointerId, false, at);
        step();
        return turned;
    }

    static constexpr int kFinger = 0;
    contenttest::GameWorld game;
    Vec2 screen;
    Pacekit::ThirdPersonController* motor = nullptr;
    engine::input::PlayerInput* playerInput = nullptr;
    game::CameraLookTouchArea* area = nullptr;
};

struct SwipeCase {
    Pointer pointer;
    const char* scheme;  // the scheme the pointer puts the player's input in
};
const SwipeCase kPointers[] = {{Pointer::Finger, "Touch"}, {Pointer::Mouse, "KeyboardMouse"}};
const int kFrameRates[] = {30, 60, 120};
const Vec2 kScreens[] = {{1280, 720}, {1920, 1080}};

std::string label(const SwipeCase& c, int fps, Vec2 screen) {
    return std::string(c.scheme) + " at " + std::to_string(fps) + " fps on a " +
           std::to_string(static_cast<int>(screen.y)) + "-pixel-high screen";
}

TEST(LookSwipe, UnsmoothedTheSwipeTurnsItsPixelsTimesTheLookSpeedWithAnyPointerAtAnyFrameRate) {
    for (Vec2 screen : kScreens) {
        LookSwipes swipes(screen);
        ASSERT_TRUE(swipes.motor && swipes.playerInput && swipes.area);
        swipes.area->smoothSpeed = 0;
        for (const SwipeCase& c : kPointers)
            for (int fps : kFrameRates) {
                const float turned = swipes.swipe(c.pointer, fps);
                SCOPED_TRACE(label(c, fps, screen));
                EXPECT_EQ(swipes.playerInput->currentControlScheme(), c.scheme);
                // 600 px: 1080 degrees on the smaller screen, 720 on the larger; either is well
                // past the half turn a phone player needs.
                EXPECT_NEAR(turned, swipes.swipeDegrees(), 0.5f);
            }
    }
}

TEST(LookSwipe, TwiceTheStoredSensitivityTurnsTwiceAsFarWithAnyPointer) {
    LookSwipes normal({1280, 720});
    LookSwipes doubled({1280, 720}, 2.0f);
    ASSERT_TRUE(normal.area && doubled.area);
    normal.area->smoothSpeed = doubled.area->smoothSpeed = 0;
    for (const SwipeCase& c : kPointers) {
        SCOPED_TRACE(c.scheme);
        const float once = normal.swipe(c.pointer, 60);
        EXPECT_NEAR(doubled.swipe(c.pointer, 60), 2 * once, 1.0f);
        EXPECT_NEAR(once, normal.swipeDegrees(), 0.5f);
    }
}

TEST(LookSwipe, SmoothedTheSwipeTrailsTheFingerByTheSameAngleWithAnyPointerAtAnyFrameRate) {
    for (Vec2 screen : kScreens) {
        LookSwipes swipes(screen);
        ASSERT_TRUE(swipes.area);
        ASSERT_EQ(swipes.area->smoothSpeed, 35);
        // An even drag of v degrees a second, smoothed at 35 a second, trails by v / 35 degrees,
        // which the finger's rest and lift give up.
        const float speed = swipes.swipeDegrees() / kSwipeSeconds;
        const float expected = swipes.swipeDegrees() - speed / 35;
        for (const SwipeCase& c : kPointers)
            for (int fps : kFrameRates) {
                const float turned = swipes.swipe(c.pointer, fps);
                SCOPED_TRACE(label(c, fps, screen));
                EXPECT_EQ(swipes.playerInput->currentControlScheme(), c.scheme);
                EXPECT_NEAR(turned, expected, 1.0f);
            }
    }
}

}  // namespace

/*
 * Checks how look input turns into the motor's camera yaw and pitch, and how those turn the camera
 * target. Each frame adds the current look input to the stored angles, which are then clamped or
 * wrapped; SetCameraYawPitch writes them directly.
 */
#include "motor_fixture.h"

namespace {

class CameraRotation : public test::MotorWorld {
protected:
    engine::Quat targetRotation() const { return motor->CameraTarget->transform().rotation(); }
    void useScheme(const char* scheme) {
        player->getComponent<engine::input::PlayerInput>()->switchControlScheme(scheme);
    }
};

TEST_F(CameraRotation, PitchStaysWithinTheClampsAndYawOnlyWraps) {
    useScheme("KeyboardMouse");
    // Ten frames ask for 500 degrees, far past the upper clamp of 70.
    inputs->LookInput({0, 50});  // degrees per frame with the mouse
    frames(10);
    EXPECT_FLOAT_EQ(motor->CameraTargetPitch(), 70.0f);
    // From 70 the pitch goes to 20 and then -30, where the clamp holds it for the remaining
    // frames.
    inputs->LookInput({0, -50});
    frames(10);
    EXPECT_FLOAT_EQ(motor->CameraTargetPitch(), -30.0f);
    // Five frames add 500 degrees, which wraps to 140.
    inputs->LookInput({100, 0});
    frames(5);
    EXPECT_GT(motor->CameraTargetYaw(), 0.0f);
    EXPECT_LE(motor->CameraTargetYaw(), 360.0f);
}

TEST_F(CameraRotation, SetCameraYawPitchStoresYawUnwrappedAndClampsPitch) {
    // With no look input the later frame can only wrap the yaw, not add to it: 400 becomes 40.
    inputs->LookInput({0, 0});
    motor->SetCameraYawPitch(400, 90, true);
    EXPECT_FLOAT_EQ(motor->CameraTargetYaw(), 400.0f);
    EXPECT_FLOAT_EQ(motor->CameraTargetPitch(), 70.0f);
    const engine::Vec3 euler = engine::math::toEuler(targetRotation());
    EXPECT_NEAR(euler.x, 70.0f, 1e-3f);
    EXPECT_NEAR(euler.y, 40.0f, 1e-3f);  // turned at once
    frames(1);
    EXPECT_FLOAT_EQ(motor->CameraTargetYaw(), 40.0f);  // the next rotation wraps it
}

TEST_F(CameraRotation, LookBelowTheThresholdDoesNotTurn) {
    useScheme("KeyboardMouse");
    // If this got through, ten frames would add 0.7 degrees to each angle.
    inputs->LookInput({0.07f, 0.07f});  // length 0.099
    frames(10);
    EXPECT_FLOAT_EQ(motor->CameraTargetYaw(), 0.0f);
    EXPECT_FLOAT_EQ(motor->CameraTargetPitch(), 0.0f);
}

TEST_F(CameraRotation, MouseLookIsPerFrameAndOtherSchemesAreTimesFrameTime) {
    struct Case {
        const char* scheme;
        float expectedYawPerFrame;
    };
    for (Case c : {Case{"KeyboardMouse", 2.0f}, Case{"Gamepad", 2.0f * kFrame},
                   Case{"Touch", 2.0f * kFrame}}) {
        SCOPED_TRACE(c.scheme);
        useScheme(c.scheme);
        // Resets the angles so that one case's turn does not carry into the next.
        motor->SetCameraYawPitch(0, 0, true);
        inputs->LookInput({2.0f, 0});
        frames(3);
        // Three frames give 6 degrees with the mouse and about 0.1 with the other schemes.
        EXPECT_NEAR(motor->CameraTargetYaw(), 3 * c.expectedYawPerFrame, 1e-4f);
        inputs->LookInput({0, 0});
    }
}

TEST_F(CameraRotation, TheRightStickHeldFullyRightTurnsHalfATurnASecond) {
    auto& input = *world.system<engine::input::InputSystem>();
    // Goes through the input system instead of LookInput, so using the stick must itself select
    // the Gamepad scheme.
    input.gamepadAxis(engine::input::GamepadAxis::RightX, 1.0f);
    frames(60);
    EXPECT_EQ(player->getComponent<engine::input::PlayerInput>()->currentControlScheme(),
              "Gamepad");
    EXPECT_NEAR(motor->CameraTargetYaw(), 180.0f, 0.01f);
}

TEST_F(CameraRotation, LockCameraPositionIgnoresLookButStillTurnsTheTarget) {
    useScheme("KeyboardMouse");
    motor->LockCameraPosition = true;
    motor->CameraAngleOverride = 10;
    inputs->LookInput({5, 5});
    frames(3);
    EXPECT_FLOAT_EQ(motor->CameraTargetYaw(), 0.0f);
    // The override is added to the target's rotation only: a stored pitch of 0 plus 10 gives 10.
    EXPECT_NEAR(engine::math::toEuler(targetRotation()).x, 10.0f, 1e-3f);
}

}  // namespace

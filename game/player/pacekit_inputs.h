#pragma once
// The player's current input: where to go, how to turn the camera, whether jump and sprint are
// held. Every input source writes it (input actions, on-screen controls, the look area, the
// knock-out sequence); only the motor interprets it. Values stay as written until the next write.
#include "engine/core/component.h"
#include "engine/input/devices.h"
#include "engine/input/player_input.h"
#include "engine/math/math.h"

namespace Pacekit {

// The unit of `look` under the scheme of a player-input component: degrees per frame with
// "KeyboardMouse", degrees per second with any other scheme or without the component.
inline bool LookIsPerFrame(const engine::input::PlayerInput* playerInput) {
    return playerInput &&
           playerInput->currentControlScheme() == engine::input::kKeyboardMouseScheme;
}

class PacekitInputs : public engine::Component, public engine::input::ActionReceiver {
public:
    engine::Vec2 move{0, 0};  // x right, y forward, relative to the camera heading
    engine::Vec2 look{0, 0};  // degrees per frame with "KeyboardMouse", per second otherwise
    bool jump = false;
    bool sprint = false;
    bool analogMovement = false;
    bool cursorLocked = true;
    bool cursorInputForLook = true;

    // Action handlers, called with the action's value when the input system delivers it.
    void OnMove(engine::Vec2 value) { MoveInput(value); }
    void OnLook(engine::Vec2 value) {
        if (cursorInputForLook) LookInput(value);
    }
    void OnJump(bool pressed) { JumpInput(pressed); }
    void OnSprint(bool pressed) { SprintInput(pressed); }

    void MoveInput(engine::Vec2 newMoveDirection) { move = newMoveDirection; }
    void LookInput(engine::Vec2 newLookDirection) { look = newLookDirection; }
    void JumpInput(bool newJumpState) { jump = newJumpState; }
    void SprintInput(bool newSprintState) { sprint = newSprintState; }

    // Routes the player-input component's actions to the handlers above.
    void onInputAction(std::string_view action, const engine::input::InputValue& value) override;
    void OnApplicationFocus(bool focused) override;

private:
    void SetCursorState(bool newState);
};

}  // namespace Pacekit

/*
 * Turns named input actions into writes to the input state, and reapplies the wanted pointer lock
 * when the application's focus changes.
 */
#include "game/player/pacekit_inputs.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace Pacekit {

void PacekitInputs::onInputAction(std::string_view action, const engine::input::InputValue& value) {
    // Names are compared exactly, case included; an action with any other name is ignored.
    if (action == "Move")
        OnMove(value.vector);
    else if (action == "Look")
        OnLook(value.vector);
    else if (action == "Jump")
        OnJump(value.pressed);
    else if (action == "Sprint")
        OnSprint(value.pressed);
}

void PacekitInputs::OnApplicationFocus(bool /*focused*/) {
    // Gaining and losing focus both restore the wanted pointer lock.
    SetCursorState(cursorLocked);
}

void PacekitInputs::SetCursorState(bool newState) {
    if (auto* input = world().system<engine::input::InputSystem>())
        input->setCursorLocked(newState);
}

}  // namespace Pacekit

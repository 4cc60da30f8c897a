#pragma once
// Sits on the on-screen control canvas and forwards the controls' values into an input state.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/player/pacekit_inputs.h"

namespace Pacekit {

class UICanvasControllerInput : public engine::Component {
public:
    engine::Ref<PacekitInputs> pacekitInputs;

    // Without an input state the calls do nothing.
    void VirtualMoveInput(engine::Vec2 virtualMoveDirection) {
        if (pacekitInputs) pacekitInputs->MoveInput(virtualMoveDirection);
    }
    void VirtualLookInput(engine::Vec2 virtualLookDirection) {
        if (pacekitInputs) pacekitInputs->LookInput(virtualLookDirection);
    }
    void VirtualJumpInput(bool virtualJumpState) {
        if (pacekitInputs) pacekitInputs->JumpInput(virtualJumpState);
    }
    void VirtualSprintInput(bool virtualSprintState) {
        if (pacekitInputs) pacekitInputs->SprintInput(virtualSprintState);
    }
};

}  // namespace Pacekit

#pragma once
// Keeps the control scheme in force on phones: on its first frame it forbids the player-input
// component from switching schemes when another device sends input.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/input/player_input.h"

namespace Pacekit {

class MobileDisableAutoSwitchControls : public engine::Component {
public:
    engine::Ref<engine::input::PlayerInput> playerInput;  // must be set

    void Start() override { DisableAutoSwitchControls(); }

private:
    void DisableAutoSwitchControls() {
        if (playerInput) playerInput->neverAutoSwitchControlSchemes = true;
    }
};

}  // namespace Pacekit

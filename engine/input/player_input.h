#pragma once
// The player-input component: turns device state into the actions "Move", "Look", "Jump" and
// "Sprint" for the ActionReceiver components on its own object.
//
// Control schemes: "KeyboardMouse" (keyboard and mouse), "Gamepad" and "Touch" (the touch screen
// produces no actions; on-screen controls write the player's input themselves). Only the devices
// of the current scheme feed the actions. When a device of another scheme is used the component
// switches to that scheme, unless `neverAutoSwitchControlSchemes` is set.
//
// Bindings:
//   Move    W/A/S/D and the arrow keys as one normalised 2D composite; the left stick
//   Look    mouse delta in pixels per frame (y up) while the cursor is locked, or while the right
//           button is held when it is free; the right stick in degrees per second
//   Jump    Space; the South button
//   Sprint  Left Shift; the left shoulder
// Actions are delivered in the input phase, in the order above, and only when their value
// changes; the mouse Look is delivered every frame it is not zero, then once as zero. A button
// pressed and released within one frame is delivered as a press and then a release.
// While the component is disabled nothing is delivered; once enabled again, every action whose
// device value is not at rest is delivered anew.
#include <array>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/components_of_kind.h"
#include "engine/core/event.h"
#include "engine/math/math.h"

namespace engine::input {

class InputSystem;

struct InputValue {
    Vec2 vector{0};        // Move, Look
    bool pressed = false;  // Jump, Sprint
    bool operator==(const InputValue&) const = default;
};

// Mixin for components (second base class) that want the player's actions.
class ActionReceiver {
public:
    virtual ~ActionReceiver() = default;
    virtual void onInputAction(std::string_view action, const InputValue& value) = 0;
};

class PlayerInput : public engine::Component {
public:
    bool neverAutoSwitchControlSchemes = false;
    std::string defaultControlScheme = "KeyboardMouse";
    // Stick values below this length read as zero; above it they are rescaled to reach 1.
    float stickDeadzone = 0.15f;
    // Right stick Look at full deflection, in degrees per second.
    float gamepadLookSpeed = 180.0f;
    // The player's look preferences, applied to the mouse and the stick alike: a factor on Look
    // and a flip of its vertical part.
    float lookScale = 1.0f;
    bool invertLookY = false;

    // The scheme in use; before the component wakes, the default scheme.
    const std::string& currentControlScheme() const;
    // Explicit switch (allowed even when automatic switching is forbidden). Unknown names are
    // logged and ignored.
    void switchControlScheme(std::string_view scheme);
    engine::Event<std::string_view> controlsChanged;  // the new scheme

    // Called by the input system in its input phase.
    void processInput(const InputSystem& input);

    void Awake() override;
    void OnDisable() override;

private:
    engine::ComponentsOfKind<ActionReceiver> receivers_;
    std::vector<engine::ComponentsOfKind<ActionReceiver>::Found>
        receiversScratch_;  // deliver's, reused
    static constexpr std::array<std::string_view, 4> kActions{"Move", "Look", "Jump", "Sprint"};
    void deliver(std::string_view action, const InputValue& value);

    std::string currentScheme_;
    std::array<InputValue, 4> delivered_{};
};

}  // namespace engine::input

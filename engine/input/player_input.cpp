#include "engine/input/player_input.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace engine::input {
namespace {

enum ActionIndex { kMove, kLook, kJump, kSprint };

bool anyDown(const InputSystem& in, std::initializer_list<Key> keys) {
    for (Key k : keys)
        if (in.isKeyDown(k)) return true;
    return false;
}

Vec2 keyComposite(const InputSystem& in) {
    Vec2 v{0};
    if (anyDown(in, {Key::D, Key::Right})) v.x += 1;
    if (anyDown(in, {Key::A, Key::Left})) v.x -= 1;
    if (anyDown(in, {Key::W, Key::Up})) v.y += 1;
    if (anyDown(in, {Key::S, Key::Down})) v.y -= 1;
    return v == Vec2{0} ? v : glm::normalize(v);
}

Vec2 stick(const InputSystem& in, GamepadAxis x, GamepadAxis y, float deadzone) {
    Vec2 v{in.axis(x), in.axis(y)};
    const float length = glm::length(v);
    if (!(length > deadzone) || deadzone >= 1) return Vec2{0};
    const float scaled = std::min(1.0f, (length - deadzone) / (1 - deadzone));
    return v * (scaled / length);
}

// A button's state now, and whether it went through a whole press-release (or release-press)
// within this frame, which a plain comparison with the last value would miss.
struct ButtonState {
    bool down = false;
    bool pressed = false;
    bool released = false;
};

ButtonState keyButton(const InputSystem& in, Key key) {
    return {in.isKeyDown(key), in.wasKeyPressedThisFrame(key), in.wasKeyReleasedThisFrame(key)};
}
ButtonState padButton(const InputSystem& in, GamepadButton button) {
    return {in.isButtonDown(button), in.wasButtonPressedThisFrame(button),
            in.wasButtonReleasedThisFrame(button)};
}

}  // namespace

const std::string& PlayerInput::currentControlScheme() const {
    return currentScheme_.empty() ? defaultControlScheme : currentScheme_;
}

void PlayerInput::switchControlScheme(std::string_view scheme) {
    if (!isKnownScheme(scheme)) {
        log::warning("PlayerInput: unknown control scheme \"" + std::string(scheme) +
                     "\" ignored (KeyboardMouse, Gamepad or Touch)");
        return;
    }
    if (scheme == currentControlScheme()) return;
    currentScheme_ = scheme;
    controlsChanged.invoke(currentScheme_);
}

void PlayerInput::Awake() {
    if (isKnownScheme(defaultControlScheme)) {
        currentScheme_ = defaultControlScheme;
    } else {
        log::warning("PlayerInput: unknown default control scheme \"" + defaultControlScheme +
                     "\"; using KeyboardMouse");
        currentScheme_ = kKeyboardMouseScheme;
    }
}

void PlayerInput::OnDisable() {
    // Forget what was delivered, so held controls are delivered again when re-enabled.
    delivered_ = {};
}

void PlayerInput::deliver(std::string_view action, const InputValue& value) {
    // The list's storage is kept: the stick moves nearly every frame while a thumb is on it.
    receiversScratch_.clear();
    receivers_.appendTo(gameObject(), receiversScratch_);
    for (const auto& found : receiversScratch_) {
        Component* component = found.component.get();
        if (!component || !component->isActiveAndEnabled()) continue;
        world().safeCall(*component, "onInputAction",
                         [&] { found.kind->onInputAction(action, value); });
    }
}

void PlayerInput::processInput(const InputSystem& in) {
    if (!neverAutoSwitchControlSchemes && !in.schemeUsedThisFrame().empty())
        switchControlScheme(in.schemeUsedThisFrame());

    const std::string& scheme = currentControlScheme();
    std::array<InputValue, 4> now{};
    std::array<ButtonState, 4> buttons{};
    bool lookEveryFrame = false;
    if (scheme == kKeyboardMouseScheme) {
        now[kMove].vector = keyComposite(in);
        // With a free cursor the pointer also works the on-screen controls, so the mouse looks
        // only while the right button is held; a locked cursor always looks.
        const bool mouseLooks = in.cursorLocked() || in.isMouseButtonDown(kMouseRightPointerId);
        now[kLook].vector = mouseLooks ? in.mouseDelta() : Vec2{0};
        lookEveryFrame = true;
        buttons[kJump] = keyButton(in, Key::Space);
        buttons[kSprint] = keyButton(in, Key::LeftShift);
    } else if (scheme == kGamepadScheme) {
        now[kMove].vector = stick(in, GamepadAxis::LeftX, GamepadAxis::LeftY, stickDeadzone);
        now[kLook].vector =
            stick(in, GamepadAxis::RightX, GamepadAxis::RightY, stickDeadzone) * gamepadLookSpeed;
        buttons[kJump] = padButton(in, GamepadButton::South);
        buttons[kSprint] = padButton(in, GamepadButton::LeftShoulder);
    }  // Touch: the on-screen controls write the player's input themselves.
    now[kLook].vector *= Vec2{lookScale, invertLookY ? -lookScale : lookScale};

    for (int a : {kMove, kLook}) {
        const bool changed = now[a] != delivered_[a];
        const bool everyFrame = a == kLook && lookEveryFrame && now[a].vector != Vec2{0};
        if (!changed && !everyFrame) continue;
        delivered_[a] = now[a];
        deliver(kActions[a], now[a]);
        if (!gameObject().alive()) return;
    }
    for (int a : {kJump, kSprint}) {
        const ButtonState& b = buttons[a];
        const bool last = delivered_[a].pressed;
        if (last == b.down && b.pressed && b.released) {
            // Tapped (or re-pressed) within the frame: deliver the missed opposite value first.
            deliver(kActions[a], InputValue{Vec2{0}, !last});
            if (!gameObject().alive()) return;
        }
        if (last == b.down && !(b.pressed && b.released)) continue;
        delivered_[a].pressed = b.down;
        deliver(kActions[a], delivered_[a]);
        if (!gameObject().alive()) return;
    }
}

}  // namespace engine::input

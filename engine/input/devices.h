#pragma once
// Device controls as the input system names them: keyboard keys (by physical position, so WASD
// stays under the left hand on any layout), gamepad buttons and axes, pointer ids and phases.
#include <optional>
#include <string_view>

#include "engine/math/math.h"

namespace engine::input {

// clang-format off
enum class Key {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, LeftShift, RightShift, LeftCtrl, Escape, Enter, Tab,
    Up, Down, Left, Right,
    F3,
    Unknown
};
// clang-format on
inline constexpr int kKeyCount = static_cast<int>(Key::Unknown) + 1;

// clang-format off
enum class GamepadButton {
    South, East, West, North, LeftShoulder, RightShoulder, Start, Back,
    DpadUp, DpadDown, DpadLeft, DpadRight
};
// clang-format on
inline constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::DpadRight) + 1;

// Stick axes from -1 to 1; y is positive when the stick is pushed up.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY };
inline constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::RightY) + 1;

// Touches use their finger ids (0 and up); mouse buttons act as pointers with negative ids so
// on-screen controls work with a mouse too.
constexpr int kMouseLeftPointerId = -1;
constexpr int kMouseRightPointerId = -2;
constexpr int kMouseMiddlePointerId = -3;
inline bool isMousePointer(int pointerId) {
    return pointerId <= kMouseLeftPointerId && pointerId >= kMouseMiddlePointerId;
}

enum class PointerPhase { Down, Move, Up };

// Screen pixels, origin bottom-left, y up.
struct PointerEvent {
    int pointerId;
    PointerPhase phase;
    Vec2 position;
    bool operator==(const PointerEvent&) const = default;
};

// Names as written in scripts and logs ("W", "Num1", "Space", "LeftShift", "South", "DpadUp",
// "LeftX").
std::string_view keyName(Key key);
std::optional<Key> keyFromName(std::string_view name);  // also accepts "0".."9" for the digits
std::string_view buttonName(GamepadButton button);
std::optional<GamepadButton> buttonFromName(std::string_view name);
std::string_view axisName(GamepadAxis axis);
std::optional<GamepadAxis> axisFromName(std::string_view name);

// Control scheme names: the device kind that produced an input.
inline constexpr std::string_view kKeyboardMouseScheme = "KeyboardMouse";
inline constexpr std::string_view kGamepadScheme = "Gamepad";
inline constexpr std::string_view kTouchScheme = "Touch";
bool isKnownScheme(std::string_view scheme);

}  // namespace engine::input

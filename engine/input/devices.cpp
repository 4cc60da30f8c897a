/*
 * Translates keys, gamepad buttons and axes to names and back, and checks scheme names. Each enum
 * has one table indexed by its numeric value, used directly for value to name and searched for
 * name to value, so the two directions agree.
 */
#include "engine/input/devices.h"

#include <array>

namespace engine::input {
namespace {

// The order must follow the enum's values. Too many names fail to compile, but too few leave the
// last ones empty without an error.
constexpr std::array<std::string_view, kKeyCount> kKeyNames{
    "A",      "B",     "C",    "D",    "E",     "F",         "G",          "H",
    "I",      "J",     "K",    "L",    "M",     "N",         "O",          "P",
    "Q",      "R",     "S",    "T",    "U",     "V",         "W",          "X",
    "Y",      "Z",     "Num0", "Num1", "Num2",  "Num3",      "Num4",       "Num5",
    "Num6",   "Num7",  "Num8", "Num9", "Space", "LeftShift", "RightShift", "LeftCtrl",
    "Escape", "Enter", "Tab",  "Up",   "Down",  "Left",      "Right",      "F3",
    "Unknown"};
constexpr std::array<std::string_view, kGamepadButtonCount> kButtonNames{
    "South", "East", "West",   "North",    "LeftShoulder", "RightShoulder",
    "Start", "Back", "DpadUp", "DpadDown", "DpadLeft",     "DpadRight"};
constexpr std::array<std::string_view, kGamepadAxisCount> kAxisNames{"LeftX", "LeftY", "RightX",
                                                                     "RightY"};

template <class E, std::size_t N>
std::optional<E> lookUp(const std::array<std::string_view, N>& names, std::string_view name) {
    // The index of the match becomes the enum value. The comparison is exact, so "space" does not
    // find "Space".
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

std::string_view keyName(Key key) {
    // operator[] does not check its index, so the value must be below kKeyCount.
    return kKeyNames[static_cast<std::size_t>(key)];
}

std::optional<Key> keyFromName(std::string_view name) {
    // A single digit is a short form: "7" gives Num0 + 7, the same key as "Num7". This needs Num0
    // to Num9 to be consecutive in the enum.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Num0) + (name[0] - '0'));
    auto key = lookUp<Key>(kKeyNames, name);
    if (key == Key::Unknown) return std::nullopt;  // not a key a script can press
    return key;
}

std::string_view buttonName(GamepadButton button) {
    return kButtonNames[static_cast<std::size_t>(button)];
}
std::optional<GamepadButton> buttonFromName(std::string_view name) {
    return lookUp<GamepadButton>(kButtonNames, name);
}
std::string_view axisName(GamepadAxis axis) {
    return kAxisNames[static_cast<std::size_t>(axis)];
}
std::optional<GamepadAxis> axisFromName(std::string_view name) {
    return lookUp<GamepadAxis>(kAxisNames, name);
}

bool isKnownScheme(std::string_view scheme) {
    return scheme == kKeyboardMouseScheme || scheme == kGamepadScheme || scheme == kTouchScheme;
}

}  // namespace engine::input

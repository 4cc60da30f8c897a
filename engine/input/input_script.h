#pragma once
// A timeline of device input for headless runs and tests. The input system plays it through the
// same feed functions a real device uses, so scripted play reaches the UI and the player-input
// component exactly as a finger, a key or a stick would.
//
// Each entry happens at a time (game seconds since the script started; a time scale of 0 holds
// the script) or at a frame number (frames since it started, the first frame being 0). Entries
// are applied in the platform-events phase of the first frame that reaches their time, in the
// order they were listed. Build in code:
//
//   InputScript().at(0).keyDown(Key::W).at(1.5).keyUp(Key::W).atFrame(120).touchDown(0, {90, 80})
//
// or load JSON: {"events": [{"time": 0, "type": "keyDown", "key": "W"}, ...]} (a bare array of
// events is accepted too). Event types and their fields:
//   keyDown, keyUp              key ("W", "Space", "LeftShift", "Up", ...)
//   buttonDown, buttonUp        button ("South", "LeftShoulder", "DpadUp", ...)
//   axis                        axis ("LeftX", "LeftY", "RightX", "RightY"), value (-1..1)
//   touchDown, touchMove, touchUp   finger (0 and up), x, y (pixels, origin bottom-left)
//   mouseMove                   x, y; optional dx, dy (otherwise the move from the last position)
//   mouseDown, mouseUp          x, y; optional button ("Left", "Right", "Middle"; default Left)
//   release                     device ("all": every key, button and touch; "gamepad")
//   screenSize                  width, height (pixels; the window was resized)
//   click                       object (the name of a UI button pressed for the player)
//   focus                       focused (true or false: the window gained or lost focus)
//   pause                       paused (true or false: the app went to the background or back)
// The last three are carried out by the script's handler (InputSystem::setActionHandler): the
// input system itself has no buttons and no app to pause. Recordings (--record) write them.
// Every event has exactly one of "time" (seconds, >= 0) or "frame" (integer, >= 0).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/input/devices.h"

namespace engine::input {

struct ScriptedKey {
    Key key;
    bool down;
    bool operator==(const ScriptedKey&) const = default;
};
struct ScriptedButton {
    GamepadButton button;
    bool down;
    bool operator==(const ScriptedButton&) const = default;
};
struct ScriptedAxis {
    GamepadAxis axis;
    float value;
    bool operator==(const ScriptedAxis&) const = default;
};
struct ScriptedTouch {
    int fingerId;
    PointerPhase phase;
    Vec2 position;
    bool operator==(const ScriptedTouch&) const = default;
};
struct ScriptedMouseMove {
    Vec2 position;
    std::optional<Vec2> delta;  // absent: the move from the previous mouse position
    bool operator==(const ScriptedMouseMove&) const = default;
};
struct ScriptedMouseButton {
    int pointerId;  // kMouseLeftPointerId, kMouseRightPointerId or kMouseMiddlePointerId
    bool down;
    Vec2 position;
    bool operator==(const ScriptedMouseButton&) const = default;
};
struct ScriptedRelease {
    bool gamepadOnly;  // false: every key, mouse button, touch and the gamepad
    bool operator==(const ScriptedRelease&) const = default;
};
struct ScriptedScreenSize {
    Vec2 pixels;
    bool operator==(const ScriptedScreenSize&) const = default;
};
struct ScriptedClick {
    std::string object;  // the name of the button's object
    bool operator==(const ScriptedClick&) const = default;
};
struct ScriptedAppEvent {
    enum class Kind { Focus, Pause };
    Kind kind;
    bool on;  // focused / paused
    bool operator==(const ScriptedAppEvent&) const = default;
};
using ScriptedAction = std::variant<ScriptedKey, ScriptedButton, ScriptedAxis, ScriptedTouch,
                                    ScriptedMouseMove, ScriptedMouseButton, ScriptedRelease,
                                    ScriptedScreenSize, ScriptedClick, ScriptedAppEvent>;

struct ScriptEntry {
    enum class Clock { Seconds, Frame };
    Clock clock = Clock::Seconds;
    double at = 0;  // seconds or frame number
    ScriptedAction action;
    bool operator==(const ScriptEntry&) const = default;
};

class InputScript {
public:
    // Following entries happen at this many game seconds / frames after the script starts.
    InputScript& at(double seconds);
    InputScript& atFrame(long frame);

    InputScript& keyDown(Key key);
    InputScript& keyUp(Key key);
    InputScript& buttonDown(GamepadButton button);
    InputScript& buttonUp(GamepadButton button);
    InputScript& axis(GamepadAxis axis, float value);
    InputScript& stick(GamepadAxis xAxis, GamepadAxis yAxis, Vec2 value);
    InputScript& touchDown(int fingerId, Vec2 position);
    InputScript& touchMove(int fingerId, Vec2 position);
    InputScript& touchUp(int fingerId, Vec2 position);
    InputScript& mouseMove(Vec2 position, std::optional<Vec2> delta = std::nullopt);
    InputScript& mouseButton(int pointerId, bool down, Vec2 position);
    InputScript& click(std::string objectName);

    InputScript& add(ScriptEntry entry);
    const std::vector<ScriptEntry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

    // Every problem (a repeated key too) is logged naming the source, the entry and the field;
    // nullopt on any error.
    static std::optional<InputScript> fromJson(std::string_view json, std::string_view sourceName);
    static std::optional<InputScript> loadFile(const std::filesystem::path& path);

    // The script as JSON text that fromJson reads back to equal entries (floats exactly).
    std::string toJson() const;

private:
    InputScript& push(ScriptedAction action);
    ScriptEntry::Clock clock_ = ScriptEntry::Clock::Seconds;
    double at_ = 0;
    std::vector<ScriptEntry> entries_;
};

}  // namespace engine::input

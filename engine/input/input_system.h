#pragma once
// The input system: current state of keyboard, mouse, gamepad and touch screen, the pointer
// events of the frame and the device used last. Platform code (and scripted input) feeds device
// events through the functions below; they apply to the frame being prepared.
//
// In the frame: platformEvents plays the script's due entries (the platform system and the
// drivers run before it and have already fed their events); inputPhase delivers the actions of
// every active PlayerInput (after the UI event system, so pointer events reach the UI first);
// endFrame clears the pointer events, the mouse delta and the pressed/released marks.
//
// Recording: with a recorder set, every event that enters through the feeds (from the window,
// a driver or a playing script) is handed to it as a script action, in arrival order, together
// with the platform events noted through record() (focus, pause, a button pressed for the
// player). A recording played back as a script gives the same device state, frame by frame.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/devices.h"
#include "engine/input/input_script.h"

namespace engine::input {

class PlayerInput;

class InputSystem : public engine::System {
public:
    // --- feeds
    void keyDown(Key key);
    void keyUp(Key key);
    // position in screen pixels; delta in pixels since the last motion (y up)
    void mouseMotion(Vec2 position, Vec2 delta);
    void mouseButton(int pointerId, bool down, Vec2 position);
    void touchDown(int fingerId, Vec2 position);
    void touchMove(int fingerId, Vec2 position);
    void touchUp(int fingerId, Vec2 position);
    void gamepadAxis(GamepadAxis axis, float value);  // clamped to -1..1
    void gamepadButton(GamepadButton button, bool down);
    // Lets go of every key, button and touch (focus lost, gamepad unplugged). Releases do not
    // count as device use, so they never switch control schemes.
    void releaseAll();
    void releaseGamepad();
    void setScreenSize(Vec2 pixels);
    Vec2 screenSize() const { return screenSize_; }

    // The UI took this frame's press of a control (a focused button pressed with Enter or the
    // South button): from now until the control is released, and in the frame of its release,
    // the reads below see it as up, so the player's actions never hear that press. A control
    // that is not held is left alone; its next press is seen again.
    void claimKey(Key key);
    void claimButton(GamepadButton button);

    // --- reads
    bool isKeyDown(Key key) const;
    bool wasKeyPressedThisFrame(Key key) const;
    bool wasKeyReleasedThisFrame(Key key) const;
    Vec2 mousePosition() const { return mousePosition_; }
    Vec2 mouseDelta() const { return mouseDelta_; }  // summed over this frame
    bool isMouseButtonDown(int pointerId) const;
    float axis(GamepadAxis axis) const;
    bool isButtonDown(GamepadButton button) const;
    bool wasButtonPressedThisFrame(GamepadButton button) const;
    bool wasButtonReleasedThisFrame(GamepadButton button) const;
    // Fingers on the screen now, by finger id.
    const std::map<int, Vec2>& touches() const { return touches_; }

    // Pointer events of this frame, in arrival order (touches by finger id, mouse buttons as
    // negative ids; a drag with a button held gives Move events for that button's pointer).
    const std::vector<PointerEvent>& pointerEvents() const { return pointerEvents_; }

    // Device that produced input most recently: "KeyboardMouse", "Gamepad" or "Touch"; empty
    // before any device was used.
    const std::string& lastUsedScheme() const { return lastUsedScheme_; }
    // The scheme of the last device used during this frame; empty when none was used.
    std::string_view schemeUsedThisFrame() const { return schemeUsedThisFrame_; }

    // Pointer lock wanted by the game; the platform layer applies it.
    void setCursorLocked(bool locked) { cursorLocked_ = locked; }
    bool cursorLocked() const { return cursorLocked_; }

    // --- recording
    using Recorder = std::function<void(const ScriptedAction&)>;
    void setRecorder(Recorder recorder) { recorder_ = std::move(recorder); }
    // Notes an event that was carried out elsewhere (a window's focus, the app's pause, a UI
    // button pressed for the player), for the recorder only.
    void record(const ScriptedAction& action) {
        if (recorder_) recorder_(action);
    }

    // --- scripted input
    // Carries out the script's clicks, focus and pause events, which are not the input system's
    // to do; without one they are skipped with a warning.
    void setActionHandler(std::function<void(const ScriptedAction&)> handler) {
        actionHandler_ = std::move(handler);
    }
    void setScript(InputScript script);  // replaces any script; starts at the next frame
    void clearScript();
    bool scriptFinished() const;  // true when no script is set or all entries were applied

    // --- frame hooks
    engine::SystemSchedule schedule() const override {
        return {engine::SystemPhase::PlatformEvents | engine::SystemPhase::Input |
                    engine::SystemPhase::EndFrame,
                engine::systemOrder::kInput};
    }
    void platformEvents(World& world) override;
    void inputPhase(World& world) override;
    void endFrame(World& world) override;

private:
    std::vector<PlayerInput*> playersScratch_;  // inputPhase's copy of the list, reused
    void used(std::string_view scheme);
    void pointer(int pointerId, PointerPhase phase, Vec2 position);
    void apply(const ScriptedAction& action);
    void releaseGamepadState();
    void playScript(World& world);

    std::array<bool, kKeyCount> keys_{};
    std::array<bool, kKeyCount> keysPressed_{};
    std::array<bool, kKeyCount> keysReleased_{};
    std::array<bool, 3> mouseButtons_{};  // left, right, middle
    std::array<float, kGamepadAxisCount> axes_{};
    std::array<bool, kGamepadButtonCount> buttons_{};
    std::array<bool, kGamepadButtonCount> buttonsPressed_{};
    std::array<bool, kGamepadButtonCount> buttonsReleased_{};
    std::array<bool, kKeyCount> keysClaimed_{};
    std::array<bool, kGamepadButtonCount> buttonsClaimed_{};
    Vec2 mousePosition_{0};
    Vec2 mouseDelta_{0};
    std::map<int, Vec2> touches_;
    std::vector<PointerEvent> pointerEvents_;
    Vec2 screenSize_{1920, 1080};
    std::string lastUsedScheme_;
    std::string schemeUsedThisFrame_;
    bool cursorLocked_ = false;
    Recorder recorder_;
    std::function<void(const ScriptedAction&)> actionHandler_;

    struct ScriptPlayback {
        InputScript script;
        std::vector<bool> applied;
        std::size_t firstPending = 0;
        // Every entry counts frames and they come in order (a recording): the first one not due
        // ends the frame's look, so a long recording plays in time linear in its length.
        bool inFrameOrder = false;
        bool started = false;
        double startTime = 0;
        long frame = 0;  // frames played since the start
    };
    std::optional<ScriptPlayback> script_;
};

}  // namespace engine::input

#pragma once
// Keyboard and gamepad play of any UI built of Buttons: at most one focused button per world,
// moved by navigation input and pressed like a tap.
//
// Navigation input: the arrow keys, Tab and Shift+Tab, the d-pad and the left stick (past
// `stickDeadZone`, by its stronger axis; a held stick steps once, then again after
// `repeatDelay` and every `repeatInterval`, in real time so a frozen game still navigates).
// WASD is left to the game. A direction moves the focus to the nearest focusable button that
// way (screen-space rectangle centres, off-axis distance counting double); nothing that way keeps
// it. Tab moves to the next focusable button in draw order, Shift+Tab to the previous, wrapping.
// With nothing focused, the first navigation input focuses the first focusable button, in
// hierarchy order, of the topmost canvas that has one.
//
// Focusable: a navigable, interactable Button on an active object with a RectTransform, which a
// finger could press at its centre (clickHandlerAt), so a panel over the screen keeps the
// focus on itself and nothing under a full-screen ad can be reached.
//
// Pressing: Enter, Space and the South button click the focused button once per press. Focus
// exists only after navigation input, so while nothing is focused these keys do what the game
// binds them to (Space and South jump); a press or a navigation key the UI used is claimed
// (InputSystem::claimKey), so the player's actions never hear it. The game scene has no
// focusable buttons during play (the ad panel's appear only over the frozen game, ads are not
// navigable), so arrows and the stick keep moving the character there. The stick is not
// claimed; a held stick only repeats steps while something is focused.
//
// The focus drops when its button stops being focusable (hidden, non-interactable, destroyed,
// covered) and at any pointer press, so touch and mouse play exactly as before. The UI drawing
// frames the focused button (see the highlight settings below).
//
// Runs in the input phase after the pointer event system and before the player's actions.
#include <optional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"

namespace engine::input {
class InputSystem;
}

namespace engine::ui {

class Navigation : public System {
public:
    float stickDeadZone = 0.5f;
    float repeatDelay = 0.4f;      // real seconds a held stick waits before repeating
    float repeatInterval = 0.15f;  // real seconds between repeats
    // The focus frame: a bright band outside the button's rectangle, edged by a dark line so it
    // shows on light and dark backgrounds alike (canvas units).
    Color highlightColor{1, 1, 1, 1};
    float highlightWidth = 8;
    Color highlightEdgeColor{0.05f, 0.05f, 0.1f, 0.85f};
    float highlightEdgeWidth = 3;

    SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(SystemPhase::Input), systemOrder::kUiNavigation};
    }
    void inputPhase(World& world) override;

    // The focused button; null when nothing is focused.
    Button* focused() const { return focused_.get(); }
    // Focus a button from code (a menu that opens with its default choice); ignored, with the
    // current focus kept, when the button is not focusable.
    bool focus(World& world, Button& button);
    void clearFocus() { focused_ = {}; }

    // The focusable buttons in draw order.
    static std::vector<Button*> focusable(World& world);
    static bool isFocusable(World& world, const Button& button);

private:
    enum class Step { None, Up, Down, Left, Right, Next, Previous };
    Step keyStep(const input::InputSystem& input) const;
    Step stickStep(World& world, const input::InputSystem& input);
    void move(World& world, Step step);
    void press(World& world, input::InputSystem& input);

    Ref<Button> focused_;
    Step stickHeld_ = Step::None;
    double nextRepeatAt_ = 0;
};

}  // namespace engine::ui

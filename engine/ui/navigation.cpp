/*
 * Moves a focus among buttons with keys, d-pad and left stick, and clicks the focused one with
 * Enter, Space or the South button. Each frame inputPhase() first drops a focus that no longer
 * holds, then reads the steps, moves, claims the step keys used and lastly handles the press.
 * Candidates are worked out anew for each move by hit testing, so no list of buttons has to be
 * kept in step with the scene; what lasts between frames is the focus and the stick's held
 * direction and repeat time.
 */
#include "engine/ui/navigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

using input::GamepadButton;
using input::Key;

namespace {

constexpr Key kStepKeys[] = {Key::Up, Key::Down, Key::Left, Key::Right, Key::Tab};
constexpr GamepadButton kStepButtons[] = {GamepadButton::DpadUp, GamepadButton::DpadDown,
                                          GamepadButton::DpadLeft, GamepadButton::DpadRight};

Vec2 centreOf(const Button& button) {
    // Needs a RectTransform, which the buttons passed here have because isFocusable() demands one.
    return button.gameObject().getComponent<RectTransform>()->screenRect().center();
}

const Canvas* rootCanvasOf(const Button& button) {
    const Canvas* canvas = button.gameObject().getComponent<RectTransform>()->canvas();
    return canvas ? &canvas->rootCanvas() : nullptr;
}

void collectButtons(World& world, const GameObject& object, std::vector<Button*>& out) {
    if (!object.alive() || !object.activeInHierarchy()) return;
    if (const Canvas* canvas = object.getComponent<Canvas>(); canvas && !canvas->enabled()) return;
    // Same walk and cut-offs as for drawing, so Tab follows hierarchy order, from the lowest
    // canvas to the topmost.
    for (Button* button : object.getComponents<Button>())
        if (Navigation::isFocusable(world, *button)) out.push_back(button);
    for (const Transform* child : object.transform().children())
        collectButtons(world, child->gameObject(), out);
}

}  // namespace

bool Navigation::isFocusable(World& world, const Button& button) {
    if (!button.alive() || !button.navigable || !button.isInteractable()) return false;
    const auto* rect = button.gameObject().getComponent<RectTransform>();
    if (!rect || !rect->canvas()) return false;
    // A button covered at its centre, say by a dialog, cannot be focused even if its edges are
    // free; nor can one with no raycast-target graphic there.
    return clickHandlerAt(world, rect->screenRect().center()) == &button;
}

std::vector<Button*> Navigation::focusable(World& world) {
    std::vector<Button*> out;
    // Play pushes the stick all the time over a HUD without buttons: that costs no walk.
    const auto& enabled = world.enabledComponents<Button>();
    if (std::none_of(enabled.begin(), enabled.end(),
                     [](const Button* b) { return b->navigable && b->interactable; }))
        return out;
    for (const Canvas* canvas : rootCanvasesInDrawOrder(world))
        collectButtons(world, canvas->gameObject(), out);
    return out;
}

bool Navigation::focus(World& world, Button& button) {
    if (!isFocusable(world, button)) return false;
    focused_ = &button;
    return true;
}

Navigation::Step Navigation::keyStep(const input::InputSystem& input) const {
    const bool shift = input.isKeyDown(Key::LeftShift) || input.isKeyDown(Key::RightShift);
    // One step is returned per frame and the first match wins, so Up and Right pressed together
    // give Up.
    if (input.wasKeyPressedThisFrame(Key::Tab)) return shift ? Step::Previous : Step::Next;
    if (input.wasKeyPressedThisFrame(Key::Up) ||
        input.wasButtonPressedThisFrame(GamepadButton::DpadUp))
        return Step::Up;
    if (input.wasKeyPressedThisFrame(Key::Down) ||
        input.wasButtonPressedThisFrame(GamepadButton::DpadDown))
        return Step::Down;
    if (input.wasKeyPressedThisFrame(Key::Left) ||
        input.wasButtonPressedThisFrame(GamepadButton::DpadLeft))
        return Step::Left;
    if (input.wasKeyPressedThisFrame(Key::Right) ||
        input.wasButtonPressedThisFrame(GamepadButton::DpadRight))
        return Step::Right;
    return Step::None;
}

Navigation::Step Navigation::stickStep(World& world, const input::InputSystem& input) {
    const Vec2 stick{input.axis(input::GamepadAxis::LeftX), input.axis(input::GamepadAxis::LeftY)};
    Step direction = Step::None;
    // The zero test matters with a dead zone of 0, where a resting stick would pass the length
    // test and count as Down. On an exact diagonal the vertical axis wins: (0.7, 0.7) gives Up.
    if (glm::length(stick) >= stickDeadZone && stick != Vec2{0})
        direction = std::abs(stick.x) > std::abs(stick.y) ? (stick.x > 0 ? Step::Right : Step::Left)
                                                          : (stick.y > 0 ? Step::Up : Step::Down);
    const double now = world.time().unscaledTime;
    // A new direction acts at once and restarts the wait. Letting go counts as a change to None,
    // so a second flick the same way steps again.
    if (direction != stickHeld_) {
        stickHeld_ = direction;
        nextRepeatAt_ = now + repeatDelay;
        return direction;
    }
    // A stick held since before anything was focusable (running when a panel opens) must not
    // pick a button by itself: repeats only move a focus that exists.
    constexpr double kSummedFrameTimeSlack = 1e-6;
    // The slack lets a repeat through when summed frame times land a hair short of its due time,
    // instead of a frame late.
    if (direction == Step::None || !focused_ || now + kSummedFrameTimeSlack < nextRepeatAt_)
        return Step::None;
    // With a repeatDelay of 0.5 and a repeatInterval of 0.1, a push at time 10 steps at 10, 10.5
    // and 10.6.
    nextRepeatAt_ = now + repeatInterval;
    return direction;
}

void Navigation::move(World& world, Step step) {
    const std::vector<Button*> candidates = focusable(world);
    if (candidates.empty()) return;
    Button* current = focused_.get();
    // Without a focus the step's direction is ignored. The list runs in draw order, so its last
    // entry lies in the topmost canvas.
    if (!current) {
        // The first button of the topmost canvas that has any.
        const Canvas* top = rootCanvasOf(*candidates.back());
        for (Button* b : candidates)
            if (rootCanvasOf(*b) == top) {
                focused_ = b;
                return;
            }
        return;
    }
    if (step == Step::Next || step == Step::Previous) {
        std::size_t i = 0;
        while (i < candidates.size() && candidates[i] != current) ++i;
        const std::size_t n = candidates.size();
        if (i == n) i = step == Step::Next ? n - 1 : 0;  // not listed: start from an end
        // Adding n first keeps the unsigned index from wrapping below zero: with 3 buttons,
        // Previous from 0 gives (0 + 3 - 1) % 3 = 2.
        focused_ = candidates[step == Step::Next ? (i + 1) % n : (i + n - 1) % n];
        return;
    }
    const Vec2 direction = step == Step::Up     ? Vec2{0, 1}
                           : step == Step::Down ? Vec2{0, -1}
                           : step == Step::Left ? Vec2{-1, 0}
                                                : Vec2{1, 0};
    const Vec2 from = centreOf(*current);
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    for (Button* b : candidates) {
        if (b == current) continue;
        const Vec2 offset = centreOf(*b) - from;
        const float along = glm::dot(offset, direction);
        if (along <= 0.5f) continue;  // level with it or behind: not that way
        const float across = std::abs(offset.x * direction.y - offset.y * direction.x);
        // Sideways distance counts double, which favours a button straight ahead. Going right, one
        // at offset (100, 0) scores 100 and beats one at (40, 40), which scores 40 + 80 = 120.
        const float score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    // With nothing that way the focus stays put; directional steps do not wrap round as Tab does.
    if (best) focused_ = best;
}

void Navigation::press(World& world, input::InputSystem& input) {
    Button* button = focused_.get();
    if (!button) return;
    bool pressed = false;
    for (Key key : {Key::Enter, Key::Space})
        if (input.wasKeyPressedThisFrame(key)) {
            input.claimKey(key);
            pressed = true;
        }
    if (input.wasButtonPressedThisFrame(GamepadButton::South)) {
        input.claimButton(GamepadButton::South);
        pressed = true;
    }
    // Enter and Space in the same frame make one click, and both stay claimed even if click()
    // ignores it.
    if (pressed) world.safeCall(*button, "onClick", [&] { button->click(); });
}

void Navigation::inputPhase(World& world) {
    auto* input = world.system<input::InputSystem>();
    if (!input) return;
    for (const input::PointerEvent& e : input->pointerEvents())
        if (e.phase == input::PointerPhase::Down) {
            focused_ = {};
            break;
        }
    // The button may have been disabled, hidden or covered since the last frame.
    if (const Button* b = focused_.get(); b && !isFocusable(world, *b)) focused_ = {};

    const Step key = keyStep(*input);
    // Read even when a key steps too, so the held direction stays current.
    const Step stick = stickStep(world, *input);
    if (key != Step::None) move(world, key);
    if (stick != Step::None) move(world, stick);
    // If the step found nothing to focus, the keys stay unclaimed; otherwise each step key pressed
    // this frame is claimed, not just the one that moved.
    if (key != Step::None && focused_) {
        // The UI used these presses: the arrows do not also walk the character.
        for (Key k : kStepKeys)
            if (input->wasKeyPressedThisFrame(k)) input->claimKey(k);
        for (GamepadButton b : kStepButtons)
            if (input->wasButtonPressedThisFrame(b)) input->claimButton(b);
    }
    // Runs after the moves, so a step and Enter in one frame click the newly focused button.
    press(world, *input);
}

}  // namespace engine::ui

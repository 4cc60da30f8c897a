/*
 * Turns device events into input state that game code can query frame by frame. The feed methods
 * record what they accept, update what is held, mark press and release edges and queue pointer
 * events. Scripted entries go through apply into those same methods, so scripted and real input
 * share one path. endFrame has to run after inputPhase, because it wipes the edges, pointer events
 * and mouse delta that players read there. A claim hides a held key or button from the queries
 * until it has been let go.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/player_input.h"

namespace engine::input {
namespace {

// Sticks rest a little off centre; smaller deflections are not a sign that someone is playing.
constexpr float kStickActivity = 0.25f;

// The result can index the key arrays whatever value comes in. Values outside the enum share the
// slot of Key::Unknown, so they also share one held state.
int keyIndex(Key key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? i : static_cast<int>(Key::Unknown);
}

// Callers check isMousePointer first, as nothing here limits the result to the three buttons. The
// loops over the buttons reverse the sum: index 2 gives -1 - 2 = -3, the middle button.
int mouseIndex(int pointerId) {
    return kMouseLeftPointerId - pointerId;
}  // -1 -> 0, -2 -> 1, ...

}  // namespace

// Keeps two copies with different lifetimes: endFrame clears schemeUsedThisFrame_ but leaves
// lastUsedScheme_. When several devices act in one frame, the last one wins.
void InputSystem::used(std::string_view scheme) {
    lastUsedScheme_ = scheme;
    schemeUsedThisFrame_ = scheme;
}

// Mouse and touch share this queue in order of arrival; the sign of the id tells them apart.
void InputSystem::pointer(int pointerId, PointerPhase phase, Vec2 position) {
    pointerEvents_.push_back({pointerId, phase, position});
}

void InputSystem::keyDown(Key key) {
    // Comes before the repeat test, so key repeats are recorded and count as use of the keyboard,
    // although they set no new press edge.
    record(ScriptedKey{key, true});
    int i = keyIndex(key);
    used(kKeyboardMouseScheme);
    if (keys_[i]) return;     // key repeat
    // Needed when a claimed key is let go and pressed again within one frame: endFrame has not yet
    // dropped the old claim, which would hide the new press.
    keysClaimed_[i] = false;  // a new press is nobody's yet
    keys_[i] = true;
    keysPressed_[i] = true;
}

void InputSystem::keyUp(Key key) {
    int i = keyIndex(key);
    // A release for a key that is not held is dropped, such as one that arrives after releaseAll
    // has already let the key go.
    if (!keys_[i]) return;
    record(ScriptedKey{key, false});
    // keysPressed_ is left alone, so a key tapped within one frame reports both a press and a
    // release, while isKeyDown says false.
    keys_[i] = false;
    keysReleased_[i] = true;
}

void InputSystem::mouseMotion(Vec2 position, Vec2 delta) {
    // A movement with an unchanged position still counts if it has a delta, and the other way
    // round.
    if (delta == Vec2{0} && position == mousePosition_) return;
    record(ScriptedMouseMove{position, delta});
    mousePosition_ = position;
    // Summed because several motions can arrive in a frame: (2, 0) and then (3, 1) read as (5, 1)
    // until endFrame resets it.
    mouseDelta_ += delta;
    used(kKeyboardMouseScheme);
    // Each held button is a pointer of its own, so dragging with two buttons queues two moves.
    // With none held, no pointer event is made.
    for (int b = 0; b < 3; ++b)
        if (mouseButtons_[b]) pointer(kMouseLeftPointerId - b, PointerPhase::Move, position);
}

void InputSystem::mouseButton(int pointerId, bool down, Vec2 position) {
    if (!isMousePointer(pointerId)) {
        log::warning("input: mouse button event with pointer id " + std::to_string(pointerId) +
                     " ignored (mouse pointers are -1, -2 and -3)");
        return;
    }
    record(ScriptedMouseButton{pointerId, down, position});
    mousePosition_ = position;
    // A reference into mouseButtons_, so assigning held further down stores the new state.
    bool& held = mouseButtons_[mouseIndex(pointerId)];
    // Only a press marks the scheme as used; letting go of a button does not.
    if (down) used(kKeyboardMouseScheme);
    if (held == down) return;  // a press without a release (or the reverse) makes no second event
    held = down;
    pointer(pointerId, down ? PointerPhase::Down : PointerPhase::Up, position);
}

void InputSystem::touchDown(int fingerId, Vec2 position) {
    if (fingerId < 0) {
        log::warning("input: touch with finger id " + std::to_string(fingerId) +
                     " ignored (negative ids belong to the mouse)");
        return;
    }
    record(ScriptedTouch{fingerId, PointerPhase::Down, position});
    used(kTouchScheme);
    // The added Up uses the finger's last known position, not the new one. It is not recorded,
    // because replaying the second Down finds the finger still held and produces the Up again.
    if (auto it = touches_.find(fingerId); it != touches_.end())  // lost lift: end it first
        pointer(fingerId, PointerPhase::Up, it->second);
    touches_[fingerId] = position;
    pointer(fingerId, PointerPhase::Down, position);
}

void InputSystem::touchMove(int fingerId, Vec2 position) {
    auto it = touches_.find(fingerId);
    if (it == touches_.end()) return;  // not down: nothing to drag
    record(ScriptedTouch{fingerId, PointerPhase::Move, position});
    used(kTouchScheme);
    it->second = position;
    pointer(fingerId, PointerPhase::Move, position);
}

void InputSystem::touchUp(int fingerId, Vec2 position) {
    auto it = touches_.find(fingerId);
    // Ignores a lift for a finger that is not down, for example after releaseAll has already ended
    // its touch.
    if (it == touches_.end()) return;
    record(ScriptedTouch{fingerId, PointerPhase::Up, position});
    touches_.erase(it);
    pointer(fingerId, PointerPhase::Up, position);
}

void InputSystem::gamepadAxis(GamepadAxis axis, float value) {
    int i = static_cast<int>(axis);
    if (i < 0 || i >= kGamepadAxisCount) return;
    // Has to come before the clamp, which would let a NaN through. An infinite value also becomes
    // 0 here and not full deflection.
    if (!std::isfinite(value)) value = 0;
    value = std::clamp(value, -1.0f, 1.0f);
    if (value == axes_[i]) return;  // no change, so nothing to use or record
    record(ScriptedAxis{axis, value});
    // A stick at 0.1 is still recorded and stored, but only a deflection of 0.25 or more, in
    // either direction, makes the gamepad the scheme in use.
    if (std::abs(value) >= kStickActivity && value != axes_[i]) used(kGamepadScheme);
    axes_[i] = value;
}

void InputSystem::gamepadButton(GamepadButton button, bool down) {
    int i = static_cast<int>(button);
    if (i < 0 || i >= kGamepadButtonCount) return;
    // Repeated presses are recorded, while a release of a button that was not held is left out.
    if (down || buttons_[i]) record(ScriptedButton{button, down});
    if (down) used(kGamepadScheme);
    if (buttons_[i] == down) return;
    if (down) buttonsClaimed_[i] = false;
    buttons_[i] = down;
    (down ? buttonsPressed_ : buttonsReleased_)[i] = true;
}

void InputSystem::releaseGamepad() {
    record(ScriptedRelease{true});
    releaseGamepadState();
}

// Kept apart from releaseGamepad so that releaseAll can reset the gamepad without recording a
// second release. Buttons that were held get a release edge; axes simply drop to 0.
void InputSystem::releaseGamepadState() {
    axes_.fill(0);
    for (int i = 0; i < kGamepadButtonCount; ++i)
        if (buttons_[i]) {
            buttons_[i] = false;
            buttonsReleased_[i] = true;
        }
}

void InputSystem::releaseAll() {
    // One entry stands for the whole release. The single key, button and touch releases below are
    // not recorded, since playing this entry back runs the same code.
    record(ScriptedRelease{false});
    for (int i = 0; i < kKeyCount; ++i)
        if (keys_[i]) {
            keys_[i] = false;
            keysReleased_[i] = true;
        }
    for (int b = 0; b < 3; ++b)
        if (mouseButtons_[b]) {
            mouseButtons_[b] = false;
            pointer(kMouseLeftPointerId - b, PointerPhase::Up, mousePosition_);
        }
    // pointer only appends to the event queue, so touches_ does not change while it is walked; it
    // is emptied afterwards.
    for (const auto& [finger, position] : touches_) pointer(finger, PointerPhase::Up, position);
    touches_.clear();
    releaseGamepadState();
}

void InputSystem::setScreenSize(Vec2 pixels) {
    // The negated test also refuses NaN. A size of 0 by 0 leaves the previous one in place.
    if (!(pixels.x > 0 && pixels.y > 0) || pixels == screenSize_) return;
    record(ScriptedScreenSize{pixels});
    screenSize_ = pixels;
}

void InputSystem::claimKey(Key key) {
    const int i = keyIndex(key);
    // The press edge is tested too because a key tapped within the frame is no longer held but can
    // still be claimed. Claiming an idle key does nothing.
    if (keys_[i] || keysPressed_[i]) keysClaimed_[i] = true;
}

void InputSystem::claimButton(GamepadButton button) {
    const int i = static_cast<int>(button);
    // Buttons have no Unknown slot to fall back on, so a value outside the enum is dropped.
    if (i < 0 || i >= kGamepadButtonCount) return;
    if (buttons_[i] || buttonsPressed_[i]) buttonsClaimed_[i] = true;
}

// A claimed key reads as up to whoever asks, the claimer included. keys_ itself still holds the
// real state, which keyUp depends on.
bool InputSystem::isKeyDown(Key key) const {
    const int i = keyIndex(key);
    return keys_[i] && !keysClaimed_[i];
}
bool InputSystem::wasKeyPressedThisFrame(Key key) const {
    const int i = keyIndex(key);
    return keysPressed_[i] && !keysClaimed_[i];
}
bool InputSystem::wasKeyReleasedThisFrame(Key key) const {
    const int i = keyIndex(key);
    // The claim lasts until endFrame of the release frame, so the release of a claimed key stays
    // hidden as well.
    return keysReleased_[i] && !keysClaimed_[i];
}

bool InputSystem::isMouseButtonDown(int pointerId) const {
    // The id test must stand first, as it keeps mouseIndex within the array.
    return isMousePointer(pointerId) && mouseButtons_[mouseIndex(pointerId)];
}

float InputSystem::axis(GamepadAxis a) const {
    int i = static_cast<int>(a);
    return i >= 0 && i < kGamepadAxisCount ? axes_[i] : 0.0f;
}

bool InputSystem::isButtonDown(GamepadButton b) const {
    int i = static_cast<int>(b);
    // The range tests come first so that evaluation stops before an index outside the arrays is
    // used.
    return i >= 0 && i < kGamepadButtonCount && buttons_[i] && !buttonsClaimed_[i];
}
bool InputSystem::wasButtonPressedThisFrame(GamepadButton b) const {
    int i = static_cast<int>(b);
    return i >= 0 && i < kGamepadButtonCount && buttonsPressed_[i] && !buttonsClaimed_[i];
}
bool InputSystem::wasButtonReleasedThisFrame(GamepadButton b) const {
    int i = static_cast<int>(b);
    return i >= 0 && i < kGamepadButtonCount && buttonsReleased_[i] && !buttonsClaimed_[i];
}

// --- scripted input

void InputSystem::setScript(InputScript script) {
    // Built aside and moved in as a whole at the end, so the progress of an earlier script is
    // replaced along with its entries.
    ScriptPlayback playback{std::move(script)};
    // One flag per entry is needed because entries may fall due in a different order from the one
    // they are listed in.
    playback.applied.assign(playback.script.entries().size(), false);
    const auto& entries = playback.script.entries();
    // Frames 0, 5, 5, 9 qualify, as equal numbers count as sorted. A single entry in seconds, or a
    // later entry with a smaller frame, turns this off and makes playScript look through the
    // remaining entries each time.
    playback.inFrameOrder =
        std::all_of(entries.begin(), entries.end(),
                    [](const ScriptEntry& e) { return e.clock == ScriptEntry::Clock::Frame; }) &&
        std::is_sorted(entries.begin(), entries.end(),
                       [](const ScriptEntry& a, const ScriptEntry& b) { return a.at < b.at; });
    script_ = std::move(playback);
}

void InputSystem::clearScript() {
    script_.reset();
}

bool InputSystem::scriptFinished() const {
    // Also true when there is no script. firstPending reaches the end only once each entry has
    // been applied.
    return !script_ || script_->firstPending >= script_->script.entries().size();
}

void InputSystem::apply(const ScriptedAction& action) {
    std::visit(
        [this, &action](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, ScriptedKey>) {
                a.down ? keyDown(a.key) : keyUp(a.key);
            } else if constexpr (std::is_same_v<T, ScriptedButton>) {
                gamepadButton(a.button, a.down);
            } else if constexpr (std::is_same_v<T, ScriptedAxis>) {
                gamepadAxis(a.axis, a.value);
            } else if constexpr (std::is_same_v<T, ScriptedTouch>) {
                if (a.phase == PointerPhase::Down) touchDown(a.fingerId, a.position);
                if (a.phase == PointerPhase::Move) touchMove(a.fingerId, a.position);
                if (a.phase == PointerPhase::Up) touchUp(a.fingerId, a.position);
            } else if constexpr (std::is_same_v<T, ScriptedMouseMove>) {
                // Without a delta the move is measured from the current position: from (10, 10) to
                // (14, 12) gives (4, 2).
                mouseMotion(a.position, a.delta.value_or(a.position - mousePosition_));
            } else if constexpr (std::is_same_v<T, ScriptedMouseButton>) {
                mouseButton(a.pointerId, a.down, a.position);
            } else if constexpr (std::is_same_v<T, ScriptedRelease>) {
                a.gamepadOnly ? releaseGamepad() : releaseAll();
            } else if constexpr (std::is_same_v<T, ScriptedScreenSize>) {
                setScreenSize(a.pixels);
            } else if (actionHandler_) {  // clicks, focus and pause
                // Recorded here because no feed method handles these kinds, unlike the branches
                // above.
                record(action);
                actionHandler_(action);
            } else {
                log::warning(
                    "input: the script's click, focus and pause events need a handler; "
                    "one was skipped");
            }
        },
        action);
}

void InputSystem::playScript(World& world) {
    ScriptPlayback& p = *script_;
    // The first call fixes the start time and counts as frame 0. Later calls add one frame each
    // whatever the game time does, so frame entries go on while a time scale of 0 holds back those
    // in seconds.
    if (!p.started) {
        p.started = true;
        p.startTime = world.time().time;
        p.frame = 0;
    } else {
        ++p.frame;
    }
    // Frame times are summed in floating point: allow for rounding at the boundary.
    const double elapsed = world.time().time - p.startTime + 1e-6;
    const auto& entries = p.script.entries();
    // Entries before firstPending are finished. With applied flags of true, false, true it stays
    // at 1 until that entry has run, then moves past all three.
    for (std::size_t i = p.firstPending; i < entries.size(); ++i) {
        if (p.applied[i]) continue;
        const ScriptEntry& e = entries[i];
        // With the margin, an entry at 1.5 is due when the summed time comes to 1.4999999, and
        // does not slip to the next frame.
        const bool due = e.clock == ScriptEntry::Clock::Seconds
                             ? e.at <= elapsed
                             : e.at <= static_cast<double>(p.frame);
        // In a list sorted by frame, nothing after the first entry that is not due can be due
        // either. Otherwise the search goes on: in a list with 2 seconds before 1 second, the
        // second entry runs first.
        if (!due && p.inFrameOrder) break;
        if (!due) continue;
        p.applied[i] = true;
        apply(e.action);
    }
    while (p.firstPending < entries.size() && p.applied[p.firstPending]) ++p.firstPending;
}

// --- frame hooks

void InputSystem::platformEvents(World& world) {
    if (script_) playScript(world);
}

void InputSystem::inputPhase(World& world) {
    // A copy: delivering an action may switch player inputs on or off. Its storage is kept.
    const std::vector<PlayerInput*>& enabled = world.enabledComponents<PlayerInput>();
    playersScratch_.assign(enabled.begin(), enabled.end());
    // The state is tested again for each player because an earlier one in this loop may have
    // destroyed or disabled it. A player enabled during the loop is not in the copy and waits for
    // the next call.
    for (PlayerInput* player : playersScratch_)
        if (player->alive() && player->isActiveAndEnabled())
            world.safeCall(*player, "processInput", [&] { player->processInput(*this); });
}

void InputSystem::endFrame(World&) {
    // Only what belongs to a single frame is wiped here. Held keys and buttons, axes, touches and
    // the mouse position carry over.
    pointerEvents_.clear();
    mouseDelta_ = Vec2{0};
    keysPressed_.fill(false);
    keysReleased_.fill(false);
    buttonsPressed_.fill(false);
    buttonsReleased_.fill(false);
    // A claim lasts while its control is held, through the frame of its release.
    for (int i = 0; i < kKeyCount; ++i) keysClaimed_[i] = keysClaimed_[i] && keys_[i];
    for (int i = 0; i < kGamepadButtonCount; ++i)
        buttonsClaimed_[i] = buttonsClaimed_[i] && buttons_[i];
    schemeUsedThisFrame_.clear();
}

}  // namespace engine::input

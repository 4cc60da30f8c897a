/*
 * Drains SDL's event queue and turns it into input calls, application focus and pause notices, and
 * quit requests. platformEvents() first brings the screen size and cursor lock up to date, then
 * passes each queued event to handle(). That deals with application, window and controller
 * connection events first, which work without an InputSystem, and then with keys, mouse, touch and
 * gamepad, which need one. Positions reach the input system in drawable pixels with y pointing up,
 * whereas SDL's point down. With playbackOnly set, live events can do nothing but ask the world to
 * quit.
 */
#include "engine/platform/sdl/sdl_events.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/platform/sdl/sdl_library.h"

namespace engine::platform {
namespace {

using input::GamepadAxis;
using input::GamepadButton;
using input::Key;

// Letters and 1 to 9 are mapped by offset, which relies on Key listing them consecutively in the
// same order as SDL: SDL_SCANCODE_C is A + 2, so it becomes Key::A + 2. Keys without a mapping
// give nullopt and are dropped by the caller.
std::optional<Key> toKey(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (code - SDL_SCANCODE_1));
    switch (code) {
        // SDL places 0 after 9, not before 1, so it falls outside the range handled above.
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_RETURN:
            return Key::Enter;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_F3:
            return Key::F3;
        default:
            return std::nullopt;
    }
}

// Face buttons are mapped to positions, not labels: SDL's A is the bottom one, South. Buttons not
// listed, such as stick clicks, give nullopt and are ignored.
std::optional<GamepadButton> toButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

// Returns 0 for buttons that are not forwarded, such as the side buttons; handle() drops those, so
// none of the three pointer ids may be 0.
int toPointerId(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return input::kMouseLeftPointerId;
        case SDL_BUTTON_RIGHT:
            return input::kMouseRightPointerId;
        case SDL_BUTTON_MIDDLE:
            return input::kMouseMiddlePointerId;
        default:
            return 0;
    }
}

input::ScriptedAppEvent focusEvent(bool focused) {
    return {input::ScriptedAppEvent::Kind::Focus, focused};
}

}  // namespace

// Without the SDL library sdl_ stays null, and the other methods check for that before calling
// SDL. A null window is accepted too: the screen size is then left alone and mouse positions are
// not scaled.
SdlEvents::SdlEvents(SDL_Window* window) : sdl_(sdlLibrary()), window_(window) {
    if (!sdl_) {
        log::error("SDL events could not start: SDL is not available: " + sdlLoadError());
        return;
    }
    if (sdl_->InitSubSystem(SDL_INIT_EVENTS) != 0)
        log::error(std::string("SDL events could not start: ") + sdl_->GetError());
    // Controllers are optional: without them keyboard, mouse and touch still work.
    controllersReady_ = sdl_->InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!controllersReady_)
        log::warning(std::string("SDL game controllers unavailable: ") + sdl_->GetError());
}

SdlEvents::~SdlEvents() {
    if (!sdl_) return;
    // Pads must be closed while the controller subsystem that owns them is still running.
    closeControllers();
    if (controllersReady_) sdl_->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    sdl_->QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlEvents::closeControllers() {
    for (auto& [id, pad] : pads_) sdl_->GameControllerClose(pad);
    pads_.clear();
}

// Prefers the drawable size, which on a high-density display is larger than the window size, and
// falls back to the window size when SDL reports no drawable area.
void SdlEvents::refreshScreenSize(input::InputSystem& input) {
    if (!window_ || !sdl_) return;
    int w = 0, h = 0;
    sdl_->GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) sdl_->GetWindowSize(window_, &w, &h);
    input.setScreenSize({static_cast<float>(w), static_cast<float>(h)});
}

// Factor from window coordinates, in which SDL reports the mouse, to screen pixels. An 800x600
// window with a 1600x1200 drawable gives 2 on both axes. It divides the size last stored by
// refreshScreenSize(), and a window without area gives 1 to avoid dividing by zero.
Vec2 SdlEvents::pixelScale(const input::InputSystem& input) const {
    if (!window_ || !sdl_) return {1, 1};
    int w = 0, h = 0;
    sdl_->GetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return {1, 1};
    return input.screenSize() / Vec2{static_cast<float>(w), static_cast<float>(h)};
}

// Finger ids are small numbers reused once lifted, like a phone's touch indices.
int SdlEvents::fingerIndex(std::int64_t sdlFinger, bool create) {
    if (auto it = fingers_.find(sdlFinger); it != fingers_.end()) return it->second;
    // A move or lift from a finger whose press was not seen has no index; handle() skips the event
    // on -1.
    if (!create) return -1;
    int index = 0;
    // Finds the lowest index not in use. With fingers 0 and 1 down and 0 lifted, the next press
    // gets 0 again. The break comes before the increment, so index still holds the free value.
    for (bool taken = true; taken; ++index) {
        taken = std::any_of(fingers_.begin(), fingers_.end(),
                            [&](const auto& f) { return f.second == index; });
        if (!taken) break;
    }
    fingers_[sdlFinger] = index;
    return index;
}

// Several events can report the same change, for example losing focus and then being minimized.
// Only a real change gets past the first check, so the recorder, the audio and the world are each
// told once per transition.
void SdlEvents::setPaused(World& world, bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (auto* input = world.system<input::InputSystem>())
        input->record(input::ScriptedAppEvent{input::ScriptedAppEvent::Kind::Pause, paused});
    if (auto* audio = world.system<audio::AudioSystem>()) audio->setPaused(paused);
    world.sendApplicationPause(paused);
}

void SdlEvents::platformEvents(World& world) {
    if (!sdl_) return;
    auto* input = world.system<input::InputSystem>();
    // Done before polling, so the positions handled below are scaled with the current size.
    if (input && !playbackOnly) {
        refreshScreenSize(*input);
        if (input->cursorLocked() != cursorLockApplied_) {
            // Remembered before the call and whatever its result, so a refused request is not
            // repeated on every call, only when the wanted state changes again.
            cursorLockApplied_ = input->cursorLocked();
            // Fails without a real window (offscreen runs); the request is simply not applied.
            sdl_->SetRelativeMouseMode(cursorLockApplied_ ? SDL_TRUE : SDL_FALSE);
        }
    }
    SDL_Event event;
    while (sdl_->PollEvent(&event)) handle(world, event);
}

void SdlEvents::handle(World& world, const SDL_Event& event) {
    auto* input = world.system<input::InputSystem>();
    // During playback, live focus, pause and device events are dropped along with keys and
    // pointers, so they cannot mix with the input being played back. The queue is still drained.
    if (playbackOnly) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            world.requestQuit();
        return;
    }
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            world.requestQuit();
            return;
        case SDL_APP_WILLENTERBACKGROUND:
            setPaused(world, true);
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            setPaused(world, false);
            return;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    world.requestQuit();
                    break;
                // A window that loses focus counts as an app sent to the background, as on a
                // phone: focus first, then pause (and the other way round on return).
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (input) input->record(focusEvent(true));
                    world.sendApplicationFocus(true);
                    setPaused(world, false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys held while focus goes would never see their release.
                    if (input) {
                        input->releaseAll();
                        input->record(focusEvent(false));
                    }
                    world.sendApplicationFocus(false);
                    setPaused(world, true);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    setPaused(world, true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    setPaused(world, false);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Applied at once, so mouse and touch events later in the same queue already
                    // use the new size.
                    if (input) refreshScreenSize(*input);
                    break;
                default:
                    break;
            }
            return;
        case SDL_CONTROLLERDEVICEADDED: {
            if (!controllersReady_) return;
            // On an added event, which is a device index, while on a removed event it is an
            // instance id. Pads are therefore stored under the instance id asked for below, so
            // that removal can find them.
            SDL_GameController* pad = sdl_->GameControllerOpen(event.cdevice.which);
            if (!pad) {
                log::warning(std::string("SDL: game controller could not be opened: ") +
                             sdl_->GetError());
                return;
            }
            const SDL_JoystickID id = sdl_->JoystickInstanceID(sdl_->GameControllerGetJoystick(pad));
            if (pads_.count(id)) {
                // SDL counts opens of the same pad, so this close gives back only the extra one
                // and the stored pad stays usable.
                sdl_->GameControllerClose(pad);  // already open: SDL reports pads present at start
                return;
            }
            pads_[id] = pad;
            log::info(std::string("Game controller connected: ") +
                      (sdl_->GameControllerName(pad) ? sdl_->GameControllerName(pad) : "unnamed"));
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(event.cdevice.which);
            if (it == pads_.end()) return;
            sdl_->GameControllerClose(it->second);
            pads_.erase(it);
            if (input) input->releaseGamepad();  // an unplugged stick must not stay pushed
            log::info("Game controller disconnected");
            return;
        }
        default:
            break;
    }
    // Everything below only feeds the input system, so there is nothing to do without one.
    if (!input) return;

    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            // A held key sends repeated presses; only the first counts, both for input and for the
            // quit check below.
            if (down && event.key.repeat) return;
            const SDL_Scancode code = event.key.keysym.scancode;
            if (auto key = toKey(code)) down ? input->keyDown(*key) : input->keyUp(*key);
            // Escape reaches the input system as a key as well as quitting. The Android back key
            // has no entry in toKey(), so it can only quit.
            if (down && quitOnEscape &&
                (code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_AC_BACK))
                world.requestQuit();
            return;
        }
        case SDL_MOUSEMOTION: {
            // SDL can also report touches as mouse events. The finger events below already cover
            // them, so taking both would count each touch twice.
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            const Vec2 scale = pixelScale(*input);
            // Flips y so that the top row becomes height - 1. With a height of 1200 and a scale of
            // 2, a window y of 100 becomes 1200 - 1 - 200 = 999.
            const Vec2 position{event.motion.x * scale.x,
                                input->screenSize().y - 1 - event.motion.y * scale.y};
            // The relative motion is scaled like the position, but its y only changes sign, since
            // a difference has no origin to shift.
            input->mouseMotion(position,
                               {event.motion.xrel * scale.x, -event.motion.yrel * scale.y});
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return;
            const int pointerId = toPointerId(event.button.button);
            if (pointerId == 0) return;
            const Vec2 scale = pixelScale(*input);
            const Vec2 position{event.button.x * scale.x,
                                input->screenSize().y - 1 - event.button.y * scale.y};
            input->mouseButton(pointerId, event.type == SDL_MOUSEBUTTONDOWN, position);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The reverse case: touches that SDL makes up from the mouse are skipped, as the mouse
            // events already cover them.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            // Normalised 0..1 over the window, y down.
            const Vec2 screen = input->screenSize();
            // Already a fraction of the window, so it is multiplied by the screen size without
            // pixelScale(): y 0.25 on a 1200 pixel screen gives 0.75 * 1200 = 900.
            const Vec2 position{event.tfinger.x * screen.x, (1 - event.tfinger.y) * screen.y};
            const int finger = fingerIndex(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
            if (finger < 0) return;
            if (event.type == SDL_FINGERDOWN) input->touchDown(finger, position);
            if (event.type == SDL_FINGERMOTION) input->touchMove(finger, position);
            if (event.type == SDL_FINGERUP) {
                input->touchUp(finger, position);
                // Forgets the finger only after its lift has been passed on, which frees the index
                // for the next press.
                fingers_.erase(event.tfinger.fingerId);
            }
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // SDL's axis range is lopsided, -32768 to 32767, so full negative deflection would
            // come out slightly below -1 without the clamp.
            const float value = std::max(-1.0f, event.caxis.value / 32767.0f);
            switch (event.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    input->gamepadAxis(GamepadAxis::LeftX, value);
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    // SDL reports a stick pushed up as negative; the sign is turned so that up is
                    // positive, in line with the y-up positions.
                    input->gamepadAxis(GamepadAxis::LeftY, -value);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    input->gamepadAxis(GamepadAxis::RightX, value);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    input->gamepadAxis(GamepadAxis::RightY, -value);
                    break;
                default:
                    break;  // triggers are not bound
            }
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Neither this call nor the axis calls say which pad an event came from, so all open
            // pads act as one.
            if (auto button = toButton(event.cbutton.button))
                input->gamepadButton(*button, event.type == SDL_CONTROLLERBUTTONDOWN);
            return;
        default:
            return;
    }
}

}  // namespace engine::platform

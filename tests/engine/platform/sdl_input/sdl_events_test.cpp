/*
 * Builds SDL events by hand, passes them to SdlEvents::handle and reads the outcome from the
 * InputSystem, the world's quit flag or a component's callbacks. No SDL window or device is
 * opened. The fixture fixes the screen at 1000 by 500, and the expected pixel positions follow
 * from that size.
 */
#include "engine/platform/sdl/sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input_system.h"

namespace engine::platform {
namespace {

using input::GamepadAxis;
using input::GamepadButton;
using input::Key;
using input::PointerEvent;
using input::PointerPhase;

// Keeps the order of the callbacks, so a repeated or missing notification shows up as a different
// list.
struct AppStateRecorder : Component {
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationFocus(bool focused) override { focuses.push_back(focused); }
    std::vector<bool> pauses, focuses;
};

// Hands made-up SDL events to the pump's translation and watches the input system.
class SdlEventsTest : public ::testing::Test {
protected:
    SdlEventsTest()
        : events(world.addSystem<SdlEvents>()), input(world.addSystem<input::InputSystem>()) {
        input.setScreenSize({1000, 500});
    }
    void send(SDL_Event e) { events.handle(world, e); }
    // The rest of the event stays zero, including the key symbol. A key is therefore recognised by
    // its scancode, the physical position, and not by the letter it types.
    static SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    static SDL_Event window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    // SDL gives finger positions as fractions of the window, from 0 to 1 with y pointing down. The
    // ordinary touch id 1 keeps these events apart from the ones SDL makes out of the mouse.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }

    // Declared before the two references because members are initialised in declaration order and
    // both systems come from this world.
    World world;
    SdlEvents& events;
    input::InputSystem& input;
};

TEST_F(SdlEventsTest, KeysByPositionAndEscapeQuits) {
    send(key(SDL_KEYDOWN, SDL_SCANCODE_W));
    send(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT));
    send(key(SDL_KEYDOWN, SDL_SCANCODE_5));
    EXPECT_TRUE(input.isKeyDown(Key::W));
    EXPECT_TRUE(input.isKeyDown(Key::LeftShift));
    EXPECT_TRUE(input.isKeyDown(Key::Num5));
    send(key(SDL_KEYUP, SDL_SCANCODE_W));
    EXPECT_FALSE(input.isKeyDown(Key::W));
    EXPECT_EQ(input.lastUsedScheme(), "KeyboardMouse");
    EXPECT_FALSE(world.quitRequested());
    send(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    EXPECT_TRUE(world.quitRequested());
}

TEST_F(SdlEventsTest, WindowCloseAndQuitEventsRequestQuit) {
    for (SDL_Event e : {window(SDL_WINDOWEVENT_CLOSE), SDL_Event{SDL_QUIT}}) {
        // Each event gets its own world, since a quit request left by the first would let the
        // second pass unnoticed.
        World w;
        w.addSystem<input::InputSystem>();
        auto& pump = w.addSystem<SdlEvents>();
        pump.handle(w, e);
        EXPECT_TRUE(w.quitRequested());
    }
}

TEST_F(SdlEventsTest, MouseIsFlippedToBottomLeftOriginAndTouchSynthesisedMouseIsDropped) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100;
    motion.motion.y = 50;
    motion.motion.xrel = 4;
    motion.motion.yrel = -3;  // moved up the screen
    send(motion);
    // Rows count from 0, so the flip is 500 - 1 - 50 = 449. The relative motion only changes sign,
    // from -3 to 3.
    EXPECT_EQ(input.mousePosition(), (Vec2{100, 449}));
    EXPECT_EQ(input.mouseDelta(), (Vec2{4, 3}));

    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.x = 10;
    press.button.y = 0;
    send(press);
    // SDL can report a touch a second time as a mouse press. This copy uses the left button, so if
    // it got through it would appear as an extra event in the list below.
    SDL_Event fromTouch = press;
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    fromTouch.button.button = SDL_BUTTON_LEFT;
    send(fromTouch);
    EXPECT_EQ(
        input.pointerEvents(),
        (std::vector<PointerEvent>{{input::kMouseRightPointerId, PointerPhase::Down, {10, 499}}}));
}

TEST_F(SdlEventsTest, FingersAreScaledToPixelsAndGetSmallReusedIds) {
    send(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.2f));
    send(finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f));
    send(finger(SDL_FINGERMOTION, 9001, 0.3f, 0.2f));
    send(finger(SDL_FINGERUP, 9001, 0.3f, 0.2f));
    send(finger(SDL_FINGERDOWN, 7, 1.0f, 0.0f));  // takes the lifted finger's id
    SDL_Event fromMouse = finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f);
    fromMouse.tfinger.touchId = SDL_MOUSE_TOUCHID;
    send(fromMouse);
    // Fractions are scaled without the extra 1 used for the mouse: y = 0.2 becomes (1 - 0.2) * 500
    // = 400, and y = 0 becomes 500. Id 0 is free again once finger 9001 lifts, so finger 7 takes
    // it while finger 42 still holds 1. The finger made from the mouse leaves no entry.
    EXPECT_EQ(input.pointerEvents(),
              (std::vector<PointerEvent>{{0, PointerPhase::Down, {250, 400}},
                                         {1, PointerPhase::Down, {500, 250}},
                                         {0, PointerPhase::Move, {300, 400}},
                                         {0, PointerPhase::Up, {300, 400}},
                                         {0, PointerPhase::Down, {1000, 500}}}));
    EXPECT_EQ(input.lastUsedScheme(), "Touch");
}

TEST_F(SdlEventsTest, ControllerSticksPointUpAndButtonsMapByPosition) {
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // The lowest value SDL sends, one step further from zero than the highest, which is 32767. It
    // must still come out as exactly 1 after the sign is turned.
    axis.caxis.value = -32768;  // pushed fully up
    send(axis);
    axis.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
    axis.caxis.value = 16384;
    send(axis);
    // The trigger event still carries 16384. It must not land on a stick, which the LeftX check
    // below confirms.
    axis.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    send(axis);
    EXPECT_FLOAT_EQ(input.axis(GamepadAxis::LeftY), 1.0f);
    EXPECT_NEAR(input.axis(GamepadAxis::RightX), 0.5f, 1e-4);
    EXPECT_EQ(input.axis(GamepadAxis::LeftX), 0.0f);

    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    send(button);
    button.cbutton.button = SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    send(button);
    EXPECT_TRUE(input.isButtonDown(GamepadButton::South));
    EXPECT_TRUE(input.isButtonDown(GamepadButton::LeftShoulder));
    EXPECT_EQ(input.lastUsedScheme(), "Gamepad");

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 12345;  // never opened: nothing to release
    send(removed);
    // Removing a controller that was never opened must not release buttons held on another.
    EXPECT_TRUE(input.isButtonDown(GamepadButton::South));
}

TEST_F(SdlEventsTest, FocusLossReleasesInputAndPauseIsSentOncePerChange) {
    auto& app = world.createObject("App").addComponent<AppStateRecorder>();
    world.step(0.01f);
    send(key(SDL_KEYDOWN, SDL_SCANCODE_D));
    send(window(SDL_WINDOWEVENT_FOCUS_LOST));
    // No key-up was sent for D. Without this release the key would stay down after the window lost
    // focus.
    EXPECT_FALSE(input.isKeyDown(Key::D));
    send(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(app.focuses, (std::vector<bool>{false, true}));
    // Losing focus is a trip to the background as well.
    EXPECT_EQ(app.pauses, (std::vector<bool>{true, false}));
    app.pauses.clear();

    // Two signals for going to the background and two for coming back follow each other here, and
    // each pair must give just one callback.
    send(window(SDL_WINDOWEVENT_MINIMIZED));
    send(SDL_Event{SDL_APP_WILLENTERBACKGROUND});
    send(window(SDL_WINDOWEVENT_RESTORED));
    send(window(SDL_WINDOWEVENT_SHOWN));
    EXPECT_EQ(app.pauses, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace engine::platform

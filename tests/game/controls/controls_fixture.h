/*
 * Builds a complete scene in its constructor, so a test can start at once with fingers. The
 * joystick, touch zone and button report through events whose listeners keep a record for the test
 * and pass the value on; the look area has no such listener and holds the input state itself.
 * Tests move fingers through ui, step a frame, then read the input state, the controls or the
 * records.
 */
#pragma once
// The on-screen control canvas of the game: a full-screen look area behind a joystick, a touch
// zone and a jump button, wired through UICanvasControllerInput into one input state, driven by
// scripted fingers through the real UI event system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/controls/camera_look_touch_area.h"
#include "game/controls/ui_input_registry.h"
#include "game/controls/ui_virtual_button.h"
#include "game/controls/ui_virtual_joystick.h"
#include "game/controls/ui_virtual_touch_zone.h"
#include "game/player/pacekit_inputs.h"
#include "game/player/ui_canvas_controller_input.h"
#include "tests/engine/ui/ui_test_world.h"

namespace controlstest {

using engine::GameObject;
using engine::Vec2;
using engine::ui::RectTransform;
using game::NO_POINTER;
using game::UIInputRegistry;

inline void expectVec(Vec2 actual, Vec2 expected, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// The listeners capture this, so a scene must stay where it was built. The controls do not
// overlap: the joystick spans x 200 to 400, the zone 800 to 1200 and the button 1625 to 1775, so a
// press at a centre meets one of them.
struct ControlsScene {
    // Joystick container: 200 x 100 canvas units, pivot centred at canvas (300, 300).
    static inline const Vec2 kJoystickCenter{300, 300};
    static inline const Vec2 kJoystickSize{200, 100};
    static inline const Vec2 kZoneCenter{1000, 300};
    static inline const Vec2 kButtonCenter{1700, 200};

    explicit ControlsScene(Vec2 screen = {1920, 1080}) : ui(screen) {
        GameObject& player = ui.world.createObject("Player");
        // Created before the controls because both the forwarder and the look area are given this
        // pointer.
        inputs = &player.addComponent<Pacekit::PacekitInputs>();
        forward = &ui.canvasObject->addComponent<Pacekit::UICanvasControllerInput>();
        forward->pacekitInputs = inputs;

        // Must be created before the other controls: later siblings lie on top, so they get the
        // fingers that land on them and the look area gets the rest.
        GameObject& lookObject =
            ui.element(*ui.canvasObject, "LookArea", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        look = &lookObject.addComponent<game::CameraLookTouchArea>();
        look->pacekitInputs = inputs;

        GameObject& stick = ui.box("Joystick", kJoystickCenter, kJoystickSize);
        // Anchored to the middle of the joystick, so its anchored position is its offset from the
        // centre, which knob() returns.
        GameObject& knob =
            ui.element(stick, "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40});
        joystick = &stick.addComponent<Pacekit::UIVirtualJoystick>();
        joystick->containerRect = stick.getComponent<RectTransform>();
        joystick->handleRect = knob.getComponent<RectTransform>();
        joystick->joystickOutputEvent.addListener([this](Vec2 v) {
            forward->VirtualMoveInput(v);
            // Counts each output, even one that repeats the last value.
            ++moveWrites;
        });

        GameObject& zoneObject = ui.box("TouchZone", kZoneCenter, {400, 300});
        GameObject& marker = ui.element(zoneObject, "Marker", {0.5f, 0.5f}, {0.5f, 0.5f},
                                        {0.5f, 0.5f}, {0, 0}, {30, 30});
        zone = &zoneObject.addComponent<Pacekit::UIVirtualTouchZone>();
        zone->containerRect = zoneObject.getComponent<RectTransform>();
        zone->handleRect = marker.getComponent<RectTransform>();
        zone->touchZoneOutputEvent.addListener([this](Vec2 v) {
            zoneValues.push_back(v);
            forward->VirtualLookInput(v);
        });

        GameObject& buttonObject = ui.box("JumpButton", kButtonCenter, {150, 150});
        button = &buttonObject.addComponent<Pacekit::UIVirtualButton>();
        button->buttonStateOutputEvent.addListener([this](bool pressed) {
            buttonStates.push_back(pressed);
            forward->VirtualJumpInput(pressed);
        });
        button->buttonClickOutputEvent.addListener([this] { ++clicks; });

        ui.frame();  // first frame: the controls set up their handles
    }
    // The pointer claims of this scene's world.
    UIInputRegistry& claims() { return UIInputRegistry::Of(ui.world); }

    // Screen point of a joystick finger `fraction` of the container's size away from its pivot.
    Vec2 stickPoint(Vec2 fraction) const {
        // Works in canvas units, then scales to pixels: a fraction of (0.1, 0) is (320, 300) at
        // scale 1 and (640, 600) at scale 2.
        const float scale = ui.canvas->scaleFactor();
        return (kJoystickCenter + fraction * kJoystickSize) * scale;
    }
    Vec2 knob() const { return joystick->handleRect->anchoredPosition; }

    uitest::UiTestWorld ui;
    // These pointers refer to components that live in the world inside ui.
    Pacekit::PacekitInputs* inputs = nullptr;
    Pacekit::UICanvasControllerInput* forward = nullptr;
    game::CameraLookTouchArea* look = nullptr;
    Pacekit::UIVirtualJoystick* joystick = nullptr;
    Pacekit::UIVirtualTouchZone* zone = nullptr;
    Pacekit::UIVirtualButton* button = nullptr;
    int moveWrites = 0;
    std::vector<Vec2> zoneValues;
    std::vector<bool> buttonStates;
    int clicks = 0;
};

}  // namespace controlstest

#pragma once
// The game scene's screen-space canvas, laid out for a 1920x1080 reference screen: the on-screen
// joystick at the bottom left, the jump and sprint buttons at the bottom right, the camera look
// area behind them over the right half, and the level panel (level, points, progress bar) at the
// top centre, driven by the UIManager. The controls write the player's input state through the
// canvas's UICanvasControllerInput; the look area writes the look value directly.
//
// The on-screen controls sit beside the keyboard, mouse and gamepad: automatic control-scheme
// switching stays allowed, so whichever device the player touches last keeps working.
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/controls/camera_look_touch_area.h"
#include "game/controls/ui_virtual_button.h"
#include "game/controls/ui_virtual_joystick.h"
#include "game/hud/ui_manager.h"
#include "game/player/pacekit_inputs.h"
#include "game/player/ui_canvas_controller_input.h"

namespace content {

// What the builder made, for the scene and for tests.
struct HudCanvas {
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<Pacekit::UICanvasControllerInput> controllerInput;
    engine::Ref<Pacekit::UIVirtualJoystick> joystick;
    engine::Ref<Pacekit::UIVirtualButton> jumpButton;
    engine::Ref<Pacekit::UIVirtualButton> sprintButton;
    engine::Ref<game::CameraLookTouchArea> lookArea;
    engine::Ref<game::UIManager> hud;
    engine::Ref<engine::ui::Text> levelNumber;
    engine::Ref<engine::ui::Text> levelProgress;
    engine::Ref<engine::ui::Image> progressFill;
};

// Builds the canvas "HUDCanvas" with its controls wired to `inputs`; a left-handed layout puts
// the joystick at the bottom right, the buttons at the bottom left and the look area on the left
// half.
HudCanvas buildHudCanvas(engine::World& world, Pacekit::PacekitInputs& inputs,
                         bool leftHanded = false);

}  // namespace content

/*
 * Builds the HUD canvas in code and returns references to its parts. Joystick and button events go
 * through listeners to one UICanvasControllerInput on the canvas, which holds the player's input
 * state, while the look area is given that state directly. Positions are written for the
 * right-handed layout and passed through Side, which mirrors them when needed. Creation order sets
 * the stacking, so the look area comes before the controls, and the UIManager comes last because
 * it is given the finished level widgets.
 */
#include "content/hud_canvas.h"

#include <string>

#include "content/ui_parts.h"
#include "engine/render/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_element.h"

namespace content {

using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

namespace {

// Layout in reference units (1920x1080).
constexpr Vec2 kJoystickCenter{300, 290};  // from the bottom-left corner
constexpr float kJoystickSize = 340;
// Together with the ring's 340 this gives a knob travel of (340 - 140) * 0.5 = 100 units. At full
// travel the knob's edge is 100 + 70 = 170 from the centre, exactly the ring's radius.
constexpr float kKnobSize = 140;
constexpr Vec2 kJumpCenter{-210, 230};  // from the bottom-right corner
constexpr float kJumpSize = 230;
// Measured from the same corner as the jump button. Jump covers x from -325 to -95 and sprint from
// -560 to -380, so 55 units stay free between them; check this gap when changing a size or centre.
constexpr Vec2 kSprintCenter{-470, 150};
constexpr float kSprintSize = 180;
constexpr Vec2 kPanelSize{720, 150};
constexpr Vec2 kBarSize{620, 40};

const engine::Color kControlTint{1, 1, 1, 0.35f};
const engine::Color kKnobTint{1, 1, 1, 0.75f};
const engine::Color kPanelTint{0.05f, 0.07f, 0.12f, 0.55f};
const engine::Color kBarBackTint{0.12f, 0.14f, 0.2f, 0.9f};
const engine::Color kBarFillTint{0.35f, 0.85f, 0.35f, 1};

// Where the layout's right-handed positions go: a left-handed layout swaps the screen's sides.
struct Side {
    bool mirrored = false;
    // Only x is mirrored: the bottom-right corner {1, 0} becomes {0, 0}, and the height stays the
    // same.
    Vec2 corner(Vec2 anchor) const { return mirrored ? Vec2{1 - anchor.x, anchor.y} : anchor; }
    Vec2 offset(Vec2 position) const {
        // Must be used together with `corner`. The jump offset {-210, 230} becomes {210, 230},
        // which is inside the screen only when measured from the left corner.
        return mirrored ? Vec2{-position.x, position.y} : position;
    }
};

Pacekit::UIVirtualButton& roundButton(engine::World& world, GameObject& canvas, Side side,
                                      const std::string& name, const std::string& caption,
                                      Vec2 center, float size) {
    // The centred pivot makes `center` the middle of the button, so a mirrored button keeps the
    // same distance from its screen edge.
    GameObject& object =
        ui::createElement(world, canvas, name, side.corner({1, 0}), side.corner({1, 0}),
                          {0.5f, 0.5f}, side.offset(center), {size, size});
    addImage(object, kControlTint, discSprite());
    // The caption scales with the button: size 230 gives a font size of 46, and size 180 gives 36.
    addLabel(fillElement(world, object, name + "Label"), caption, static_cast<int>(size * 0.2f));
    return object.addComponent<Pacekit::UIVirtualButton>();
}

}  // namespace

HudCanvas buildHudCanvas(engine::World& world, Pacekit::PacekitInputs& inputs, bool leftHanded) {
    HudCanvas built;
    const Side side{leftHanded};
    GameObject& canvas = createScreenCanvas(world, "HUDCanvas").gameObject();
    built.canvas = &canvas;

    auto& forward = canvas.addComponent<Pacekit::UICanvasControllerInput>();
    forward.pacekitInputs = &inputs;
    built.controllerInput = &forward;
    // The listeners below capture this handle by value and test it before use, so an event
    // arriving after the component is gone does nothing.
    const engine::Ref<Pacekit::UICanvasControllerInput> target = &forward;

    // First child, so it lies under every control: a press on a button or the stick never
    // reaches it. Invisible; it only catches fingers.
    GameObject& lookObject = ui::createElement(world, canvas, "CameraLookArea",
                                               leftHanded ? Vec2{0, 0} : Vec2{0.5f, 0},
                                               leftHanded ? Vec2{0.5f, 1} : Vec2{1, 1},
                                               {0.5f, 0.5f}, {0, 0}, {0, 0});
    addImage(lookObject, {0, 0, 0, 0});
    auto& look = lookObject.addComponent<game::CameraLookTouchArea>();
    look.pacekitInputs = &inputs;
    built.lookArea = &look;

    GameObject& stickObject =
        ui::createElement(world, canvas, "Joystick", side.corner({0, 0}), side.corner({0, 0}),
                          {0.5f, 0.5f}, side.offset(kJoystickCenter),
                          {kJoystickSize, kJoystickSize});
    addImage(stickObject, kControlTint, ringSprite());
    // A child of the ring, anchored at its centre, so position {0, 0} is the stick's rest position
    // in either layout.
    GameObject& knobObject =
        ui::createElement(world, stickObject, "JoystickKnob", {0.5f, 0.5f}, {0.5f, 0.5f},
                          {0.5f, 0.5f}, {0, 0}, {kKnobSize, kKnobSize});
    addImage(knobObject, kKnobTint, discSprite(), false);
    auto& stick = stickObject.addComponent<Pacekit::UIVirtualJoystick>();
    stick.containerRect = stickObject.getComponent<ui::RectTransform>();
    stick.handleRect = knobObject.getComponent<ui::RectTransform>();
    // The knob stays inside the ring.
    stick.joystickRange = (kJoystickSize - kKnobSize) * 0.5f;
    stick.joystickOutputEvent.addListener([target](Vec2 value) {
        if (target) target->VirtualMoveInput(value);
    });
    built.joystick = &stick;

    auto& jump = roundButton(world, canvas, side, "JumpButton", "JUMP", kJumpCenter, kJumpSize);
    jump.buttonStateOutputEvent.addListener([target](bool pressed) {
        if (target) target->VirtualJumpInput(pressed);
    });
    built.jumpButton = &jump;
    auto& sprint = roundButton(world, canvas, side, "SprintButton", "SPRINT", kSprintCenter, kSprintSize);
    sprint.buttonStateOutputEvent.addListener([target](bool pressed) {
        if (target) target->VirtualSprintInput(pressed);
    });
    built.sprintButton = &sprint;

    // Level panel: the level, the progress bar and the points over the bar. Nothing in it takes
    // presses.
    GameObject& panel = ui::createElement(world, canvas, "LevelPanel", {0.5f, 1}, {0.5f, 1},
                                          {0.5f, 1}, {0, -24}, kPanelSize);
    addImage(panel, kPanelTint, nullptr, false);
    // The panel is 150 high. This label takes 8 to 78 from its top, and the bar, 40 high and 20
    // above the bottom, takes 90 to 130, which leaves 12 units between them.
    GameObject& levelObject =
        ui::createElement(world, panel, "LevelNumber", {0, 1}, {1, 1}, {0.5f, 1}, {0, -8}, {0, 70});
    built.levelNumber = &addLabel(levelObject, "Level 1", 56);
    GameObject& barObject = ui::createElement(world, panel, "ProgressBar", {0.5f, 0}, {0.5f, 0},
                                              {0.5f, 0}, {0, 20}, kBarSize);
    addImage(barObject, kBarBackTint, nullptr, false);
    GameObject& fillObject = fillElement(world, barObject, "ProgressFill");
    auto& fill = addImage(fillObject, kBarFillTint, nullptr, false);
    fill.type = ui::ImageType::Filled;
    fill.fillMethod = ui::FillMethod::Horizontal;
    fill.fillOrigin = ui::FillOrigin::Left;
    // Starts empty, matching the "0/0" text; both are starting values for the UIManager to
    // replace.
    fill.fillAmount = 0;
    built.progressFill = &fill;
    // Created after the fill under the same parent, so the points are drawn over the bar's colour.
    GameObject& pointsObject = fillElement(world, barObject, "LevelProgress");
    built.levelProgress = &addLabel(pointsObject, "0/0", 34);

    // On its own object: a duplicate HUD destroys only that object, never the controls.
    GameObject& hudObject = world.createObject("UIManager");
    hudObject.transform().setParent(&canvas.transform(), false);
    auto& hud = hudObject.addComponent<game::UIManager>();
    hud.movementTextFont = engine::render::boldFont();
    // The manager gets the same widgets that are returned in `built`, so a caller reading those
    // sees what the manager writes.
    hud.levelNumber = built.levelNumber;
    hud.levelProgress = built.levelProgress;
    hud.fillArea = built.progressFill;
    built.hud = &hud;
    return built;
}

}  // namespace content

#include "content/hud_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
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
constexpr float kKnobSize = 140;
constexpr Vec2 kJumpCenter{-210, 230};  // from the bottom-right corner
constexpr float kJumpSize = 230;
constexpr Vec2 kSprintCenter{-470, 150};
constexpr float kSprintSize = 180;
constexpr Vec2 kPanelSize{720, 150};
constexpr Vec2 kBarSize{620, 40};

const engine::Color kControlTint{1, 1, 1, 0.35f};
const engine::Color kKnobTint{1, 1, 1, 0.75f};
const engine::Color kPanelTint{0.05f, 0.07f, 0.12f, 0.55f};
const engine::Color kBarBackTint{0.12f, 0.14f, 0.2f, 0.9f};
const engine::Color kBarFillTint{0.35f, 0.85f, 0.35f, 1};

// A white disc (or ring) with a soft edge, in alpha; tinted by the image colour.
ui::SpriteRef circleSprite(bool ring) {
    constexpr int kSize = 128;
    std::vector<std::uint8_t> rgba(kSize * kSize * 4);
    const float radius = kSize * 0.5f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float d = std::hypot(x + 0.5f - radius, y + 0.5f - radius);
            float alpha = std::clamp(radius - d, 0.0f, 1.0f);
            // A ring keeps a faint inside, so the stick's area is visible but not heavy.
            if (ring) alpha *= d > radius - 10 ? 1.0f : 0.35f;
            std::uint8_t* p = &rgba[(y * kSize + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(alpha * 255 + 0.5f);
        }
    }
    auto sprite = std::make_shared<ui::Sprite>();
    sprite->name = ring ? "ControlRing" : "ControlDisc";
    sprite->texture = engine::render::Texture::fromPixels(sprite->name, kSize, kSize, rgba);
    sprite->texture->repeat = false;
    return sprite;
}

const ui::SpriteRef& ringSprite() {
    static const ui::SpriteRef sprite = circleSprite(true);
    return sprite;
}
const ui::SpriteRef& discSprite() {
    static const ui::SpriteRef sprite = circleSprite(false);
    return sprite;
}

ui::Image& image(GameObject& object, engine::Color color, ui::SpriteRef sprite = nullptr,
                 bool raycastTarget = true) {
    auto& img = object.addComponent<ui::Image>();
    img.color = color;
    img.sprite = std::move(sprite);
    img.raycastTarget = raycastTarget;
    return img;
}

// Display-only text: it never takes a press, so fingers fall through to the look area.
ui::Text& label(GameObject& object, std::string text, int fontSize, bool bold = true) {
    auto& t = object.addComponent<ui::Text>();
    t.text = std::move(text);
    t.font = bold ? engine::render::boldFont() : engine::render::defaultFont();
    t.fontSize = fontSize;
    t.alignment = ui::TextAnchor::MiddleCenter;
    t.raycastTarget = false;
    return t;
}

Pacekit::UIVirtualButton& roundButton(engine::World& world, GameObject& canvas,
                                      const std::string& name, const std::string& caption,
                                      Vec2 center, float size) {
    GameObject& object =
        ui::createElement(world, canvas, name, {1, 0}, {1, 0}, {0.5f, 0.5f}, center, {size, size});
    image(object, kControlTint, discSprite());
    GameObject& text = ui::createElement(world, object, name + "Label", {0, 0}, {1, 1},
                                         {0.5f, 0.5f}, {0, 0}, {0, 0});
    label(text, caption, static_cast<int>(size * 0.2f));
    return object.addComponent<Pacekit::UIVirtualButton>();
}

}  // namespace

HudCanvas buildHudCanvas(engine::World& world, Pacekit::PacekitInputs& inputs) {
    HudCanvas built;
    GameObject& canvas = world.createObject("HUDCanvas");
    built.canvas = &canvas;
    auto& canvasComponent = canvas.addComponent<ui::Canvas>();
    canvasComponent.referenceResolution = {1920, 1080};
    canvasComponent.matchWidthOrHeight = 0.5f;

    auto& forward = canvas.addComponent<Pacekit::UICanvasControllerInput>();
    forward.pacekitInputs = &inputs;
    built.controllerInput = &forward;
    const engine::Ref<Pacekit::UICanvasControllerInput> target = &forward;

    // First child, so it lies under every control: a press on a button or the stick never
    // reaches it. Invisible; it only catches fingers.
    GameObject& lookObject = ui::createElement(world, canvas, "CameraLookArea", {0.5f, 0}, {1, 1},
                                               {0.5f, 0.5f}, {0, 0}, {0, 0});
    image(lookObject, {0, 0, 0, 0});
    auto& look = lookObject.addComponent<game::CameraLookTouchArea>();
    look.pacekitInputs = &inputs;
    built.lookArea = &look;

    GameObject& stickObject =
        ui::createElement(world, canvas, "Joystick", {0, 0}, {0, 0}, {0.5f, 0.5f}, kJoystickCenter,
                          {kJoystickSize, kJoystickSize});
    image(stickObject, kControlTint, ringSprite());
    GameObject& knobObject =
        ui::createElement(world, stickObject, "JoystickKnob", {0.5f, 0.5f}, {0.5f, 0.5f},
                          {0.5f, 0.5f}, {0, 0}, {kKnobSize, kKnobSize});
    image(knobObject, kKnobTint, discSprite(), false);
    auto& stick = stickObject.addComponent<Pacekit::UIVirtualJoystick>();
    stick.containerRect = stickObject.getComponent<ui::RectTransform>();
    stick.handleRect = knobObject.getComponent<ui::RectTransform>();
    // The knob stays inside the ring.
    stick.joystickRange = (kJoystickSize - kKnobSize) * 0.5f;
    stick.joystickOutputEvent.addListener([target](Vec2 value) {
        if (target) target->VirtualMoveInput(value);
    });
    built.joystick = &stick;

    auto& jump = roundButton(world, canvas, "JumpButton", "JUMP", kJumpCenter, kJumpSize);
    jump.buttonStateOutputEvent.addListener([target](bool pressed) {
        if (target) target->VirtualJumpInput(pressed);
    });
    built.jumpButton = &jump;
    auto& sprint = roundButton(world, canvas, "SprintButton", "SPRINT", kSprintCenter, kSprintSize);
    sprint.buttonStateOutputEvent.addListener([target](bool pressed) {
        if (target) target->VirtualSprintInput(pressed);
    });
    built.sprintButton = &sprint;

    // Level panel: the level, the progress bar and the points over the bar. Nothing in it takes
    // presses.
    GameObject& panel = ui::createElement(world, canvas, "LevelPanel", {0.5f, 1}, {0.5f, 1},
                                          {0.5f, 1}, {0, -24}, kPanelSize);
    image(panel, kPanelTint, nullptr, false);
    GameObject& levelObject =
        ui::createElement(world, panel, "LevelNumber", {0, 1}, {1, 1}, {0.5f, 1}, {0, -8}, {0, 70});
    built.levelNumber = &label(levelObject, "Level 1", 56);
    GameObject& barObject = ui::createElement(world, panel, "ProgressBar", {0.5f, 0}, {0.5f, 0},
                                              {0.5f, 0}, {0, 20}, kBarSize);
    image(barObject, kBarBackTint, nullptr, false);
    GameObject& fillObject = ui::createElement(world, barObject, "ProgressFill", {0, 0}, {1, 1},
                                               {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& fill = image(fillObject, kBarFillTint, nullptr, false);
    fill.type = ui::ImageType::Filled;
    fill.fillMethod = ui::FillMethod::Horizontal;
    fill.fillOrigin = ui::FillOrigin::Left;
    fill.fillAmount = 0;
    built.progressFill = &fill;
    GameObject& pointsObject = ui::createElement(world, barObject, "LevelProgress", {0, 0}, {1, 1},
                                                 {0.5f, 0.5f}, {0, 0}, {0, 0});
    built.levelProgress = &label(pointsObject, "0/0", 34);

    // On its own object: a duplicate HUD destroys only that object, never the controls.
    GameObject& hudObject = world.createObject("UIManager");
    hudObject.transform().setParent(&canvas.transform(), false);
    auto& hud = hudObject.addComponent<game::UIManager>();
    hud.movementTextFont = engine::render::boldFont();
    hud.levelNumber = built.levelNumber;
    hud.levelProgress = built.levelProgress;
    hud.fillArea = built.progressFill;
    built.hud = &hud;
    return built;
}

}  // namespace content

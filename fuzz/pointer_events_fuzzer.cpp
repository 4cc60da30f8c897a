// Pointer event sequences through the UI event system on the game's on-screen controls (stick,
// jump and sprint buttons, camera look area): a world stepped headless, its input system fed a
// decoded sequence of presses, moves and lifts of fingers and mouse buttons, frames in between,
// and controls switched off and on again. Whatever the order, nothing crashes, and once every
// finger and button has lifted no pointer stays claimed, the move and look inputs rest at 0 and
// jump and sprint are off. A control switched off while held keeps its last value by design
// until it is used again, so after such a sequence each control is tapped once before the check.
//
// Input: one byte for the screen, then records of three bytes: an operation and a position.
//   op & 3: 0 press, 1 move, 2 lift, 3 frame (op >> 2 picks a control to switch off or on when
//   it is below 4). (op >> 2) % 11 picks the pointer: fingers 0-7, 1000, the left and right
//   mouse buttons. x, y: 0-255 over 1.25 screens, so some positions fall off the screen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "content/hud_canvas.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/devices.h"
#include "engine/input/input_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/controls/ui_input_registry.h"
#include "game/player/pacekit_inputs.h"

namespace {

using engine::Vec2;

constexpr std::array<Vec2, 4> kScreens{Vec2{1920, 1080}, Vec2{1280, 720}, Vec2{2400, 1080},
                                       Vec2{1600, 1200}};
constexpr std::array<int, 11> kPointers{0,
                                        1,
                                        2,
                                        3,
                                        4,
                                        5,
                                        6,
                                        7,
                                        1000,
                                        engine::input::kMouseLeftPointerId,
                                        engine::input::kMouseRightPointerId};

struct Scene {
    explicit Scene(Vec2 screenSize)
        : screen(screenSize), input(world.addSystem<engine::input::InputSystem>()) {
        world.addSystem<engine::ui::EventSystem>();
        input.setScreenSize(screen);
        world.loadSceneNow({"controls", [](engine::World&) {}});
        inputs = &world.createObject("Player").addComponent<Pacekit::PacekitInputs>();
        hud = content::buildHudCanvas(world, *inputs);
        controls = {&hud.joystick->gameObject(), &hud.jumpButton->gameObject(),
                    &hud.sprintButton->gameObject(), &hud.lookArea->gameObject()};
        frame();
    }
    void frame() { world.step(1.0f / 60.0f); }

    void press(int pointer, Vec2 at) {
        if (engine::input::isMousePointer(pointer)) {
            input.mouseButton(pointer, true, at);
            mouseDown.insert(pointer);
        } else {
            input.touchDown(pointer, at);
        }
    }
    void move(int pointer, Vec2 at) {
        if (engine::input::isMousePointer(pointer))
            input.mouseMotion(at, at - input.mousePosition());
        else
            input.touchMove(pointer, at);
    }
    void lift(int pointer, Vec2 at) {
        if (engine::input::isMousePointer(pointer)) {
            input.mouseButton(pointer, false, at);
            mouseDown.erase(pointer);
        } else {
            input.touchUp(pointer, at);
        }
    }
    void liftEverything() {
        for (engine::GameObject* control : controls) control->setActive(true);
        frame();
        const auto fingers = input.touches();
        for (const auto& [finger, at] : fingers) input.touchUp(finger, at);
        const std::set<int> buttons = mouseDown;
        for (int button : buttons) lift(button, input.mousePosition());
        frame();
        frame();  // the look area rests one frame after its finger's last move
    }
    void tapEachControl() {
        for (engine::GameObject* control : controls) {
            const Vec2 centre =
                control->getComponent<engine::ui::RectTransform>()->screenRect().center();
            input.touchDown(7, centre);
            frame();
            input.touchUp(7, centre);
            frame();
        }
        frame();
    }

    Vec2 screen;
    engine::World world;
    engine::input::InputSystem& input;
    Pacekit::PacekitInputs* inputs = nullptr;
    content::HudCanvas hud;
    std::array<engine::GameObject*, 4> controls{};
    std::set<int> mouseDown;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Scene scene(kScreens[data[0] % kScreens.size()]);
    bool switchedOff = false;
    for (std::size_t i = 1; i + 3 <= size; i += 3) {
        const std::uint8_t op = data[i];
        const Vec2 at{data[i + 1] / 204.0f * scene.screen.x, data[i + 2] / 204.0f * scene.screen.y};
        const int pointer = kPointers[(op >> 2) % kPointers.size()];
        switch (op & 3) {
            case 0:
                scene.press(pointer, at);
                break;
            case 1:
                scene.move(pointer, at);
                break;
            case 2:
                scene.lift(pointer, at);
                break;
            case 3:
                if ((op >> 2) < scene.controls.size()) {
                    engine::GameObject& control = *scene.controls[op >> 2];
                    switchedOff |= control.activeSelf();
                    control.setActive(!control.activeSelf());
                }
                scene.frame();
                break;
        }
    }
    scene.frame();
    scene.liftEverything();

    const auto& claims = game::UIInputRegistry::Of(scene.world).ClaimedPointers;
    if (!claims.empty()) std::abort();
    if (switchedOff) {
        scene.tapEachControl();
        if (!claims.empty()) std::abort();
    }
    if (scene.inputs->move != Vec2(0) || scene.inputs->look != Vec2(0)) std::abort();
    if (scene.inputs->jump || scene.inputs->sprint) std::abort();
    return 0;
}

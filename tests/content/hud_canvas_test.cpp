// The game canvas on its own: where its pieces sit on different screens, which one a finger hits,
// and which input value each control writes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "content/hud_canvas.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/controls/ui_input_registry.h"

namespace {

using engine::Vec2;
using engine::ui::Rect;
using engine::ui::RectTransform;

struct CanvasWorld {
    explicit CanvasWorld(Vec2 screen)
        : events(world.addSystem<engine::ui::EventSystem>()),
          input(world.addSystem<engine::input::InputSystem>()) {
        input.setScreenSize(screen);
        world.loadSceneNow({"canvas", [](engine::World&) {}});
        inputs = &world.createObject("Player").addComponent<Pacekit::PacekitInputs>();
        canvas = content::buildHudCanvas(world, *inputs);
        frame();
    }

    void frame() { world.step(1.0f / 60.0f); }
    Rect screenRect(const std::string& name) {
        engine::GameObject* object = world.find(name);
        EXPECT_TRUE(object) << name;
        return object ? object->getComponent<RectTransform>()->screenRect() : Rect{};
    }
    // The name of the object whose graphic takes a press at this point ("" when none does).
    std::string hit(Vec2 point) {
        engine::ui::Graphic* graphic = events.raycast(world, point);
        return graphic ? graphic->gameObject().name() : "";
    }

    engine::World world;
    engine::ui::EventSystem& events;
    engine::input::InputSystem& input;
    Pacekit::PacekitInputs* inputs = nullptr;
    content::HudCanvas canvas;
};

Vec2 center(const Rect& r) {
    return r.center();
}

class CanvasLayout : public ::testing::TestWithParam<Vec2> {};

// On every landscape screen: the stick in the lower left, the buttons in the lower right, the
// level panel at the top centre; the buttons win over the look area behind them, and the panel
// lets presses through to it.
TEST_P(CanvasLayout, PiecesSitWherePlayersExpectThem) {
    const Vec2 screen = GetParam();
    CanvasWorld scene(screen);

    const Rect stick = scene.screenRect("Joystick");
    EXPECT_GT(stick.min().x, 0);
    EXPECT_GT(stick.min().y, 0);
    EXPECT_LT(stick.max().x, screen.x * 0.35f);
    EXPECT_LT(stick.max().y, screen.y * 0.65f);

    for (const char* name : {"JumpButton", "SprintButton"}) {
        SCOPED_TRACE(name);
        const Rect button = scene.screenRect(name);
        EXPECT_GT(button.min().x, screen.x * 0.6f);
        EXPECT_LT(button.max().x, screen.x);
        EXPECT_GT(button.min().y, 0);
        EXPECT_LT(button.max().y, screen.y * 0.5f);
        EXPECT_EQ(scene.hit(center(button)), name);
    }
    const Rect jump = scene.screenRect("JumpButton");
    const Rect sprint = scene.screenRect("SprintButton");
    EXPECT_TRUE(sprint.max().x < jump.min().x || sprint.max().y < jump.min().y)
        << "the buttons overlap";

    const Rect panel = scene.screenRect("LevelPanel");
    EXPECT_NEAR(center(panel).x, screen.x * 0.5f, 1.0f);
    EXPECT_NEAR(panel.max().y, screen.y, screen.y * 0.05f);
    EXPECT_GT(panel.min().y, screen.y * 0.75f);

    // Behind the buttons and the panel's right half: the look area; the left half stays free.
    EXPECT_EQ(scene.hit({screen.x * 0.75f, screen.y * 0.6f}), "CameraLookArea");
    EXPECT_EQ(scene.hit({center(panel).x + 20, center(panel).y}), "CameraLookArea");
    EXPECT_EQ(scene.hit({screen.x * 0.25f, screen.y * 0.6f}), "");
    EXPECT_EQ(scene.hit(center(stick)), "Joystick");
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasLayout,
                         ::testing::Values(Vec2{1280, 720}, Vec2{1920, 1080}, Vec2{2400, 1080},
                                           Vec2{1600, 1200}),
                         [](const auto& param) {
                             return std::to_string(static_cast<int>(param.param.x)) + "x" +
                                    std::to_string(static_cast<int>(param.param.y));
                         });

TEST(HudCanvas, TheHudIsWiredToTheLevelPanel) {
    CanvasWorld scene({1920, 1080});
    ASSERT_TRUE(scene.canvas.hud);
    EXPECT_EQ(game::UIManager::Instance(scene.world), scene.canvas.hud.get());
    EXPECT_EQ(scene.canvas.hud->levelNumber.get(), scene.canvas.levelNumber.get());
    EXPECT_EQ(scene.canvas.hud->levelProgress.get(), scene.canvas.levelProgress.get());
    EXPECT_EQ(scene.canvas.hud->fillArea.get(), scene.canvas.progressFill.get());
    EXPECT_EQ(scene.canvas.progressFill->type, engine::ui::ImageType::Filled);
    EXPECT_TRUE(scene.canvas.hud->movementTextFont);
    EXPECT_EQ(scene.canvas.controllerInput->pacekitInputs.get(), scene.inputs);
    EXPECT_EQ(scene.canvas.lookArea->pacekitInputs.get(), scene.inputs);
}

// What one finger on each control writes into the input state while held and after its lift.
struct ControlCase {
    const char* control;
    Vec2 drag;  // finger movement after the press, in fractions of the control's size
    Vec2 heldMove;
    bool heldJump;
    bool heldSprint;
};

void PrintTo(const ControlCase& c, std::ostream* os) {
    *os << c.control << " dragged by (" << c.drag.x << ", " << c.drag.y << ")";
}

class ControlWiring : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlWiring, EachControlWritesItsInputAndRestsOnLift) {
    const ControlCase& c = GetParam();
    CanvasWorld scene({1920, 1080});
    const Rect rect = scene.screenRect(c.control);
    const Vec2 press = center(rect);
    const Vec2 size = rect.max() - rect.min();

    scene.input.touchDown(3, press);
    scene.frame();
    scene.input.touchMove(3, press + c.drag * size);
    scene.frame();
    EXPECT_NEAR(scene.inputs->move.x, c.heldMove.x, 1e-3f);
    EXPECT_NEAR(scene.inputs->move.y, c.heldMove.y, 1e-3f);
    EXPECT_EQ(scene.inputs->jump, c.heldJump);
    EXPECT_EQ(scene.inputs->sprint, c.heldSprint);
    EXPECT_TRUE(game::UIInputRegistry::Of(scene.world).IsClaimed(3));

    scene.input.touchUp(3, press + c.drag * size);
    scene.frame();
    EXPECT_EQ(scene.inputs->move, Vec2(0));
    EXPECT_FALSE(scene.inputs->jump);
    EXPECT_FALSE(scene.inputs->sprint);
    EXPECT_FALSE(game::UIInputRegistry::Of(scene.world).IsClaimed(3));
}

// A stick finger 0.4 of the container's size from its centre is full deflection.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlWiring,
    ::testing::Values(ControlCase{"Joystick", {0, 0.4f}, {0, 1}, false, false},
                      ControlCase{"Joystick", {-0.2f, 0}, {-0.5f, 0}, false, false},
                      ControlCase{"JumpButton", {0.1f, 0}, {0, 0}, true, false},
                      ControlCase{"SprintButton", {0, 0.1f}, {0, 0}, false, true}),
    [](const auto& param) {
        return std::string(param.param.control) + std::to_string(param.index);
    });

// Two thumbs at once: one walks with the stick while the other turns the camera; the look stops
// as soon as its finger rests, and the stick keeps its value.
TEST(HudCanvas, StickAndLookAreaWorkTogether) {
    CanvasWorld scene({1920, 1080});
    const Vec2 stick = center(scene.screenRect("Joystick"));
    const float stickHeight = scene.screenRect("Joystick").height;
    const Vec2 lookStart{1300, 600};

    scene.input.touchDown(0, stick);
    scene.input.touchDown(1, lookStart);
    scene.frame();
    scene.input.touchMove(0, stick + Vec2{0, 0.4f * stickHeight});
    scene.input.touchMove(1, lookStart + Vec2{30, 0});
    scene.frame();
    EXPECT_NEAR(scene.inputs->move.y, 1, 1e-3f);
    EXPECT_GT(scene.inputs->look.x, 0);
    EXPECT_EQ(scene.inputs->look.y, 0);

    scene.frame();  // the look finger rests
    EXPECT_EQ(scene.inputs->look, Vec2(0));
    EXPECT_NEAR(scene.inputs->move.y, 1, 1e-3f);
}

}  // namespace

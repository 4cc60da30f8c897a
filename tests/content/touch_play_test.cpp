// The whole game scene played with fingers only, headless: the scripted touches go through the
// input system and the UI event system to the on-screen controls, the motor and the HUD.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/text_mesh.h"
#include "engine/ui/rect_transform.h"
#include "game/controls/ui_input_registry.h"
#include "game/controls/ui_virtual_joystick.h"
#include "game/hud/ui_manager.h"
#include "game/player/pacekit_inputs.h"
#include "game/player/third_person_controller.h"
#include "game/progression/game_manager.h"
#include "tests/content/game_world.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// The game scene at 1280 x 720 with the stick's helpers.
struct GameWorld : contenttest::GameWorld {
    // Horizontal facing of the character's start, as a unit vector.
    Vec3 startHeading() const {
        const float yaw = engine::math::eulerYaw(player->transform().rotation());
        return {std::sin(glm::radians(yaw)), 0, std::cos(glm::radians(yaw))};
    }
    Pacekit::UIVirtualJoystick& joystick() const {
        return *world.findObjectOfType<Pacekit::UIVirtualJoystick>();
    }
    // Screen point of a stick finger `fraction` of the container's size from its pivot.
    Vec2 stickPoint(Vec2 fraction) const {
        const engine::ui::RectTransform& rect = *joystick().containerRect;
        return rect.pivotScreenPosition() + fraction * rect.screenRect().size();
    }
};

int floatingPlusTexts(engine::World& world) {
    int count = 0;
    for (auto* text : world.findObjectsOfType<engine::render::TextMesh>())
        if (!text->text.empty() && text->text[0] == '+') ++count;
    return count;
}

TEST(TouchPlay, DraggingTheStickForwardWalksForwardAndEarnsPoints) {
    GameWorld game;
    ASSERT_TRUE(game.player);
    ASSERT_TRUE(game::GameManager::Instance(game.world));
    ASSERT_TRUE(game::UIManager::Instance(game.world));
    const Vec3 start = game.position();
    const Vec3 forward = game.startHeading();
    const int pointsBefore = game::GameManager::Instance(game.world)->CurrentPoints();

    game.input->touchDown(0, game.stickPoint({0, 0}));
    game.frames(1);
    game.input->touchMove(0, game.stickPoint({0, 0.4f}));
    game.frames(180);

    const Vec3 walked = game.position() - start;
    const float along = glm::dot(walked, forward);
    const float across = glm::length(walked - along * forward - Vec3{0, walked.y, 0});
    EXPECT_GT(along, 8.0f) << "walked only " << along << " m forward in 3 s";
    EXPECT_LT(across, 1.0f);
    game::GameManager& manager = *game::GameManager::Instance(game.world);
    EXPECT_GT(manager.CurrentPoints(), pointsBefore);
    EXPECT_GT(floatingPlusTexts(game.world), 0) << "no +N text floats above the character";

    // The level panel shows the manager's numbers.
    game::UIManager& hud = *game::UIManager::Instance(game.world);
    ASSERT_TRUE(hud.levelNumber && hud.levelProgress && hud.fillArea);
    EXPECT_EQ(hud.levelNumber->text, "Level " + std::to_string(manager.CurrentLevelNumber()));
    const std::string& progress = hud.levelProgress->text;
    EXPECT_EQ(progress.substr(0, progress.find('/')), manager.CurrentPointsFormatted());
    EXPECT_GT(hud.fillArea->fillAmount, 0);

    // Lifting the thumb stops the character.
    game.input->touchUp(0, game.stickPoint({0, 0.4f}));
    game.frames(60);
    const Vec3 stopped = game.position();
    game.frames(60);
    EXPECT_LT(glm::length(game.position() - stopped), 0.05f);
}

TEST(TouchPlay, DraggingAcrossTheLookAreaTurnsTheCamera) {
    GameWorld game;
    auto* motor = game.player->getComponent<Pacekit::ThirdPersonController>();
    ASSERT_TRUE(motor && motor->CameraTarget);
    engine::Transform& target = motor->CameraTarget->transform();
    const float yawBefore = engine::math::eulerYaw(target.rotation());

    Vec2 finger{1000, 400};
    game.input->touchDown(2, finger);
    game.frames(1);
    for (int i = 0; i < 10; ++i) {
        finger.x += 5;
        game.input->touchMove(2, finger);
        game.frames(1);
    }
    // 50 px at 1.8 degrees a pixel of this screen: 90 degrees, less the smoothing's trail.
    const float turned =
        engine::math::deltaAngle(yawBefore, engine::math::eulerYaw(target.rotation()));
    EXPECT_GT(turned, 60.0f) << "a drag to the right turns the camera to the right";
    EXPECT_LT(turned, 90.0f);
    // Lifting the finger clears the look at once.
    game.input->touchUp(2, finger);
    game.frames(1);
    EXPECT_EQ(game.player->getComponent<Pacekit::PacekitInputs>()->look, Vec2(0));
}

}  // namespace

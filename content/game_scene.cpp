/*
 * Turns the designer files into shared content, and that content into a scene definition whose
 * builder fills a world. The path overload loads the files and the value overload moves them into
 * shared ownership; both end in the overload that holds the builder. Inside the builder the order
 * matters: layers come first, then the course and start point, then the character, whose camera
 * target and input state feed the camera rig and the HUD. Comfort settings are loaded before the
 * HUD because they decide its handedness.
 */
#include "content/game_scene.h"

#include <optional>

#include "content/ad_panels.h"
#include "content/character.h"
#include "content/course_builder.h"
#include "content/hud_canvas.h"
#include "content/layers.h"
#include "content/monetisation_objects.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/follow_camera.h"
#include "engine/input/player_input.h"
#include "engine/platform/device.h"
#include "engine/render/camera.h"
#include "game/player/pacekit_inputs.h"
#include "game/player/third_person_controller.h"
#include "game/progression/game_manager.h"
#include "game/settings/comfort_settings.h"
#include "game/settings/quality_settings.h"

namespace content {

namespace physics = engine::physics;

namespace {

std::shared_ptr<const game::LevelDatabase> loadLevelCatalogue(const std::filesystem::path& path) {
    auto database = game::LevelDatabase::LoadFromFile(path);
    // A null result is what the caller turns into an entry in `failed`.
    if (!database) return nullptr;
    return std::make_shared<const game::LevelDatabase>(std::move(*database));
}

void buildCameraRig(engine::World& world, engine::GameObject& cameraTarget) {
    auto& camera = world.createObject("MainCamera");
    camera.setTag("MainCamera");
    camera.addComponent<engine::render::Camera>();
    camera.addComponent<engine::camera::CameraBrain>();

    auto& follow = world.createObject("PlayerFollowCamera");
    auto& virtualCamera = follow.addComponent<engine::camera::FollowCamera>();
    virtualCamera.follow = &cameraTarget.transform();
    // Only the default and ground layers are in the mask; props, hurdles, the character's capsule
    // and its rig bones are left out of it.
    virtualCamera.cameraCollisionFilter =
        physics::layerBit(physics::Layers::Default) | physics::layerBit(GameLayers::Ground);
}

// The player's sensitivity and vertical inversion, for the mouse and the stick (the player-input
// component) and for a finger on the look area alike.
void applyLookComfort(const game::ComfortSettings& comfort, engine::GameObject& player,
                      game::CameraLookTouchArea& lookArea) {
    // A player without the input component is tolerated, and the touch area below is still
    // adjusted.
    if (auto* input = player.getComponent<engine::input::PlayerInput>()) {
        input->lookScale = comfort.lookSensitivity;
        input->invertLookY = comfort.invertLook;
    }
    // Scales the area's existing value instead of replacing it, so a second call on the same area
    // would compound: a setting of 0.5 applied twice leaves a quarter of the starting value.
    lookArea.sensitivity *= comfort.lookSensitivity;
    // Works as an exclusive or: the preference flips whatever the area already has. True with true
    // gives false, and true with false stays true.
    lookArea.invertY = lookArea.invertY != comfort.invertLook;
}

}  // namespace

GameContent loadGameContent(const std::filesystem::path& contentDir) {
    GameContent content;
    const std::filesystem::path levelsPath = contentDir / "levels.json";
    content.levels = loadLevelCatalogue(levelsPath);
    if (!content.levels) content.failed.push_back(levelsPath);
    const std::filesystem::path coursePath = contentDir / "course.json";
    std::optional<CourseLayout> course = loadCourse(coursePath);
    if (!course) content.failed.push_back(coursePath);
    // Unlike `levels`, this pointer is set even after a failure: a default layout takes the place
    // of the unusable file, so the failure shows only in `failed`.
    content.course =
        std::make_shared<const CourseLayout>(course ? std::move(*course) : CourseLayout{});
    const std::filesystem::path menuPath = contentDir / "menu.json";
    std::optional<MenuSettings> menu = loadMenuSettings(menuPath);
    if (!menu) content.failed.push_back(menuPath);
    content.menu = std::make_shared<const MenuSettings>(menu ? std::move(*menu) : MenuSettings{});
    return content;
}

engine::SceneDef gameScene(GameContent content) {
    return gameScene(std::make_shared<GameContent>(std::move(content)));
}

engine::SceneDef gameScene(std::shared_ptr<const GameContent> shared) {
    return {"Game", [shared = std::move(shared)](engine::World& world) {
                const GameContent& content = *shared;
                setUpGameLayers(world);
                // The conditional produces a temporary copy in both cases, and binding it to a
                // const reference keeps it alive until the builder returns. Replacing the shared
                // course meanwhile does not affect this build.
                const CourseLayout& layout = content.course ? *content.course : CourseLayout{};
                buildCourse(world, layout);

                auto& start = world.createObject("StartPoint");
                start.transform().setPosition(layout.startPosition);
                start.transform().setRotation(engine::math::fromEuler(0, layout.startYaw, 0));

                buildMonetisationObjects(world, {.mediumRectangle = true});
                auto& managerObject = world.createObject("GameManager");
                managerObject.addConfiguredComponent<game::GameManager>(
                    [&](game::GameManager& manager) {
                        // May be null, since a level file that failed to load leaves no database
                        // behind.
                        manager.levelDatabase = content.levels;
                        manager.startPoint = &start.transform();
                    });

                auto& player = buildCharacter(world, {layout.startPosition, layout.startYaw});
                // Both pointers are dereferenced directly, so buildCharacter must have added the
                // controller and set its CameraTarget by this point.
                buildCameraRig(
                    world, *player.getComponent<Pacekit::ThirdPersonController>()->CameraTarget);
                const game::ComfortSettings comfort = game::ComfortSettings::load(
                    world.store(), engine::device(world).systemMemoryMB());
                const HudCanvas hud = buildHudCanvas(
                    world, *player.getComponent<Pacekit::PacekitInputs>(), comfort.leftHanded);
                // Needs both the player and the finished HUD, because it adjusts the look input on
                // each.
                applyLookComfort(comfort, player, *hud.lookArea);
                world.createObject("QualitySettings")
                    .addConfiguredComponent<game::QualitySettings>(
                        [&](game::QualitySettings& q) { q.lowEndMode = comfort.lowEndMode; });
                buildAdPanels(world, *hud.canvas);
            }};
}

engine::SceneDef gameScene(const std::filesystem::path& contentDir) {
    return gameScene(loadGameContent(contentDir));
}

}  // namespace content

/*
 * Builds the scene shared by the knock-out tests and steps it. The constructor registers the
 * systems, loads the scene through a callback that fills the public pointers, and then lets the
 * character settle, so a test begins with everything awake. The two option callbacks reach into
 * that build before anything wakes. From there a test holds the stick or triggers the knock-out
 * directly, steps frames and reads the state through the pointers, which the world owns.
 */
#pragma once
// The knock-out's world: flat ground, the character as the game builds it (capsule ragdoll
// included), the main camera with its brain following the character's camera target, and
// optionally the progress manager that schedules the respawn. Stepped at 60 frames a second.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "content/character.h"
#include "content/layers.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/follow_camera.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/knockout/hurdle_explosion_trigger.h"
#include "game/knockout/player_hurdle_explosion_ragdoll.h"
#include "game/player/pacekit_inputs.h"
#include "game/player/third_person_controller.h"
#include "game/progression/game_manager.h"
#include "tests/support/scene_objects.h"

namespace knockout_test {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
using game::PlayerHurdleExplosionRagdoll;

// Stands outside KnockoutWorld because its default member values would not yet be usable in the
// constructor's default argument if it were nested there.
struct KnockoutOptions {
    bool withManager = false;
    // Runs on the character's knock-out component before it wakes.
    std::function<void(PlayerHurdleExplosionRagdoll&)> configure;
    // Builds more of the scene (hurdles) before anything wakes.
    std::function<void(engine::World&)> extra;
};

struct KnockoutWorld {
    using Options = KnockoutOptions;
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit KnockoutWorld(const Options& options = Options()) {
        world.addSystem<engine::input::InputSystem>();
        world.addSystem<engine::physics::PhysicsWorld>();
        content::setUpGameLayers(world);
        world.loadSceneNow(
            {"knockout", [&](engine::World& w) {
                 // The box is 1 m high and centred at -0.5, which puts its top face at y = 0,
                 // where the character stands.
                 pacerun_test::addBox(w, "Ground", {0, -0.5f, 0}, {60, 1, 60},
                                      content::GameLayers::Ground);
                 auto& startObject = w.createObject("StartPoint");
                 // Away from the character's own start and turned by 90 degrees, so that a respawn
                 // changes both position and heading visibly.
                 startObject.transform().setPosition({5, 0, -5});
                 startObject.transform().setRotation(engine::math::fromEuler(0, 90, 0));
                 start = &startObject.transform();
                 if (options.withManager) {
                     auto& m = w.createObject("GameManager").addComponent<game::GameManager>();
                     m.levels = std::vector<std::optional<game::LevelData>>{
                         game::LevelData{1, 100000, 10, 6}};
                     m.startPoint = start;
                 }
                 player = &content::buildCharacter(w, {{0, 0, 0}, 0});
                 knockout = player->getComponent<PlayerHurdleExplosionRagdoll>();
                 if (options.configure) options.configure(*knockout);
                 motor = player->getComponent<Pacekit::ThirdPersonController>();
                 inputs = player->getComponent<Pacekit::PacekitInputs>();
                 cameraTarget = &motor->CameraTarget->transform();

                 auto& cameraObject = w.createObject("MainCamera");
                 cameraObject.setTag("MainCamera");
                 cameraObject.addComponent<engine::render::Camera>();
                 brain = &cameraObject.addComponent<engine::camera::CameraBrain>();
                 camera = &cameraObject.transform();
                 w.createObject("FollowCamera")
                     .addComponent<engine::camera::FollowCamera>()
                     .follow = cameraTarget;
                 // Runs last, when the character and the camera already exist and can be looked
                 // up.
                 if (options.extra) options.extra(w);
             }});
        // Half a second. Objects added through `extra` live through it too, so a hurdle touching
        // the character would act before the test body starts.
        frames(30);  // stand and settle
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    // Frames until `done` holds (at most `limit`); the count, or -1.
    int framesUntil(const std::function<bool()>& done, int limit = 600) {
        // Steps first and checks afterwards, so a condition that already holds still costs one
        // frame and returns 1. The default limit is 10 s of game time.
        for (int i = 1; i <= limit; ++i) {
            world.step(kFrame);
            if (done()) return i;
        }
        return -1;
    }
    // Walks the character forward (+z) with the stick.
    void holdForward() { inputs->MoveInput({0, 1}); }

    engine::World world;
    // Filled in by the scene callback and not owned here. A pointer goes stale if a test destroys
    // its object.
    GameObject* player = nullptr;
    PlayerHurdleExplosionRagdoll* knockout = nullptr;
    Pacekit::ThirdPersonController* motor = nullptr;
    Pacekit::PacekitInputs* inputs = nullptr;
    engine::Transform* cameraTarget = nullptr;
    engine::Transform* camera = nullptr;
    engine::Transform* start = nullptr;
    engine::camera::CameraBrain* brain = nullptr;
};

// False as soon as one component is NaN or infinite, which ordinary comparisons can let through:
// each ordered comparison with NaN is false.
inline bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace knockout_test

/*
 * Builds a fresh world for each motor test and hands it over with the character at rest on the
 * ground. SetUp registers the input and physics systems, sets up the layers and loads the scene,
 * whose callback fills player and animator. The other pointers are looked up from player
 * afterwards, so that order matters. Tests then write to inputs or motor, advance time with frames
 * and read the outcome from the motor, controller, animator or manager.
 */
#pragma once
// A small world for the motor: flat ground (plus a ledge), a progress manager, the main camera
// and the character as the game builds it, stepped at 60 frames per second.
#include <gtest/gtest.h>

#include "content/character.h"
#include "content/layers.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/player/pacekit_inputs.h"
#include "game/player/third_person_controller.h"
#include "game/progression/game_manager.h"
#include "tests/support/scene_objects.h"

namespace test {

class MotorWorld : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        world.addSystem<engine::input::InputSystem>();
        world.addSystem<engine::physics::PhysicsWorld>();
        content::setUpGameLayers(world);
        world.loadSceneNow(
            {"motor", [this](engine::World& w) {
                 // Positions are box centres: the ground's top is at -0.5 + 0.5 = 0, and the
                 // ledge's is at 1 + 1 = 2, spanning z from 18 to 22.
                 addBox(w, "Ground", {0, -0.5f, 0}, {60, 1, 60});
                 addBox(w, "Ledge", {0, 1.0f, 20}, {4, 2, 4});
                 auto& manager = w.createObject("GameManager").addComponent<game::GameManager>();
                 // The requirement of 100000 is far above what a test earns, so no level change
                 // disturbs points or speed midway.
                 manager.levels = std::vector<std::optional<game::LevelData>>{
                     game::LevelData{1, 100000, score, 6}};
                 auto& camera = w.createObject("MainCamera");
                 camera.setTag("MainCamera");
                 player = &content::buildCharacter(w, {{0, 0, 0}, 0, /*skeleton=*/false});
                 animator = &player->addComponent<engine::anim::Animator>();
             }});
        motor = player->getComponent<Pacekit::ThirdPersonController>();
        inputs = player->getComponent<Pacekit::PacekitInputs>();
        controller = player->getComponent<engine::physics::CharacterController>();
        settle();
    }

    static void addBox(engine::World& w, const char* name, engine::Vec3 position,
                       engine::Vec3 size) {
        pacerun_test::addBox(w, name, position, size, content::GameLayers::Ground);
    }

    // Lets the character land and the jump timeout run out.
    void settle() { frames(60); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    float height() const { return player->transform().position().y; }
    game::GameManager& manager() { return *game::GameManager::Instance(world); }

    // Points per award, read while SetUp loads the scene; a derived fixture must change it before
    // calling the base SetUp.
    int score = 10;
    engine::World world;
    engine::GameObject* player = nullptr;
    Pacekit::ThirdPersonController* motor = nullptr;
    Pacekit::PacekitInputs* inputs = nullptr;
    engine::physics::CharacterController* controller = nullptr;
    engine::anim::Animator* animator = nullptr;
};

}  // namespace test

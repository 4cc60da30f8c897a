// The game's collision layers: named by content in the world of the game scene, and used for the
// course, the character and its rig.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/course.h"
#include "content/course_builder.h"
#include "content/game_scene.h"
#include "content/layers.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace {

using content::GameLayers;
namespace physics = engine::physics;

// Checks that layer names, which belong to a world, agree with the layer constants and with the
// objects built from them. The first test loads the shipped scene into a fresh world, then
// compares the names, the course blocks, the character and its bones. The second calls the course
// builder directly, without the scene that names the layers, to see the fallback. Names therefore
// have to be in place before a course is built.
TEST(GameLayers, TheGameSceneNamesItsLayersInItsWorldAndBuildsOnThem) {
    engine::World world;
    auto& physicsWorld = world.addSystem<physics::PhysicsWorld>();
    // Checked before the scene loads, so the matches below can only come from loading it.
    ASSERT_EQ(physics::layerNames(world).nameToLayer("Ground"), -1) << "the engine names none";
    world.loadSceneNow(content::gameScene(PACERUN_CONTENT_DIR));

    const physics::LayerNames& names = physics::layerNames(world);
    const struct {
        const char* name;
        int layer;
    } expected[] = {{"Default", physics::Layers::Default}, {"Ground", GameLayers::Ground},
                    {"Props", GameLayers::Props},          {"Player", GameLayers::Player},
                    {"Hurdle", GameLayers::Hurdle},        {"Ragdoll", GameLayers::Ragdoll}};
    for (const auto& e : expected) EXPECT_EQ(names.nameToLayer(e.name), e.layer) << e.name;
    // The bones are on Ragdoll and the character on Player, so ignoring this pair keeps the
    // character from colliding with its own rig.
    EXPECT_TRUE(physicsWorld.getIgnoreLayerCollision(GameLayers::Player, GameLayers::Ragdoll));

    // Every course block sits on the layer its file names.
    const auto layout = content::loadCourse(std::string(PACERUN_CONTENT_DIR) + "/course.json");
    ASSERT_TRUE(layout);
    int props = 0;
    for (const content::CourseBlock& block : layout->blocks) {
        const engine::GameObject* object = world.find(block.name);
        ASSERT_NE(object, nullptr) << block.name;
        EXPECT_EQ(object->layer(), names.nameToLayer(block.layer)) << block.name;
        // Adds one for each block on Props; a total of zero would mean the loop never exercised
        // that layer.
        props += object->layer() == GameLayers::Props;
    }
    EXPECT_GT(props, 0) << "the course has pushable props";

    const engine::GameObject* player = world.findWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->layer(), GameLayers::Player);
    const auto* animator = player->getComponent<engine::anim::Animator>();
    ASSERT_NE(animator, nullptr);
    // Without a bound bone the loop below could pass without checking anything.
    ASSERT_GT(animator->rig.boundBoneCount(), 0);
    for (const auto& bone : animator->rig.bones)
        EXPECT_EQ(bone.transform->gameObject().layer(), GameLayers::Ragdoll);
}

TEST(GameLayers, ACourseBuiltInAWorldThatLacksItsLayersSaysSo) {
    engine::World world;
    content::CourseLayout layout;
    layout.blocks.push_back({.name = "Wall", .layer = "Props"});
    // The capture has to exist before the build to receive its messages.
    engine::LogCapture log;
    content::buildCourse(world, layout);
    EXPECT_EQ(log.count(engine::LogLevel::Error,
                        "course block \"Wall\": layer \"Props\" is not named in this world; left "
                        "on Default"),
              1);
    // The block is still created despite the error.
    EXPECT_EQ(world.find("Wall")->layer(), physics::Layers::Default);
}

}  // namespace

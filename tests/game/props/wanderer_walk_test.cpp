// A wanderer as the course builds it: its body is the capsule rig, walked by its follower and
// animated at the speed it walks.
#include <gtest/gtest.h>

#include "content/course.h"
#include "content/course_builder.h"
#include "content/layers.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/mesh_renderer.h"
#include "game/props/wanderer_walk_animation.h"
#include "game/props/waypoint_follower.h"
#include "game/props/waypoint_manager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Built {
    engine::GameObject* manager = nullptr;
    std::vector<game::WaypointFollower*> followers;
};

// Loads a scene that holds just this group and returns pointers into it. The manager is looked up
// by the group's name, so the name must be set and be the one the builder gives its object. The
// followers are gathered from the whole world, which therefore must hold no other group. The world
// has to outlive the result.
Built build(engine::World& world, const content::WanderersProp& group) {
    Built built;
    world.loadSceneNow({"wanderers", [&](engine::World& w) {
                            content::setUpGameLayers(w);
                            content::CourseLayout layout;
                            layout.wanderers.push_back(group);
                            content::buildCourse(w, layout);
                        }});
    built.manager = world.find(group.name);
    built.followers = world.findObjectsOfType<game::WaypointFollower>();
    return built;
}

TEST(WandererBody, GroupBuildsBoundWalkersThatAnimateAtTheirSpeed) {
    engine::World world(3);
    content::WanderersProp group;
    group.name = "Walkers";
    group.waypoints = {{0, 0, 0}, {8, 0, 0}, {8, 0, 8}};
    group.characters = 3;
    group.startAt = {0, 1, 2};
    group.color = {0.9f, 0.2f, 0.6f, 1};
    const Built built = build(world, group);
    ASSERT_NE(built.manager, nullptr);
    auto* manager = built.manager->getComponent<game::WaypointManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->waypoints.size(), 3u);
    ASSERT_EQ(built.followers.size(), 3u);
    // Follower i is compared with startAt[i], so this loop relies on the followers being found in
    // the order the characters were built.
    for (std::size_t i = 0; i < built.followers.size(); ++i) {
        game::WaypointFollower* f = built.followers[i];
        EXPECT_EQ(f->manager.get(), manager);
        EXPECT_GE(f->moveSpeed, 1.5f) << "drawn around the group's speed";
        EXPECT_LE(f->moveSpeed, 2.5f);
        // Checked before the first step, while nobody has moved, so exact equality holds: follower
        // 1 has startAt 1 and stands on (8, 0, 0).
        EXPECT_EQ(f->transform().position(), group.waypoints[group.startAt[i]]);
        engine::GameObject& body = f->gameObject();
        auto* animator = body.getComponent<engine::anim::Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->rig.boundBoneCount(), engine::anim::kBoneCount);
        const auto renderers = body.getComponentsInChildren<engine::render::MeshRenderer>();
        ASSERT_EQ(renderers.size(), static_cast<std::size_t>(engine::anim::kBoneCount));
        EXPECT_EQ(renderers[0]->material->color, group.color);
        EXPECT_NE(body.getComponent<engine::render::BlobShadow>(), nullptr);
        // One kinematic capsule for the body; the bones carry no physics of their own.
        EXPECT_EQ(body.getComponentsInChildren<engine::physics::Rigidbody>().size(), 1u);
        EXPECT_TRUE(body.getComponent<engine::physics::Rigidbody>()->isKinematic());
        EXPECT_EQ(body.layer(), content::GameLayers::Ragdoll);
    }

    // Half a second of frames, enough to choose a waypoint, set off and let the walk clip outweigh
    // the others.
    for (int i = 0; i < 30; ++i) world.step(kFrame);
    for (game::WaypointFollower* f : built.followers) {
        auto* animator = f->getComponent<engine::anim::Animator>();
        EXPECT_NEAR(animator->getFloat("Speed"), f->moveSpeed, 1e-3f) << "walking";
        // The playback rate is the speed over 2, capped at 1: a walker at 1.5 plays at 0.75, one
        // at 2.5 plays at 1.
        EXPECT_NEAR(animator->getFloat("MotionSpeed"), std::min(f->moveSpeed / 2.0f, 1.0f), 1e-3f);
        EXPECT_GT(animator->clipWeight("Walk"), 0.5f);
    }
}

TEST(WandererBody, StandingWandererIdles) {
    engine::World world(3);
    content::WanderersProp group;
    group.name = "Standers";
    group.waypoints = {{0, 0, 0}};
    group.characters = 1;
    // A positive speed counts as set, so binding draws none and the exact comparison below is
    // valid.
    group.moveSpeed = 1.8f;
    const Built built = build(world, group);
    ASSERT_EQ(built.followers.size(), 1u);
    EXPECT_EQ(built.followers[0]->moveSpeed, 1.8f) << "the group's own speed is kept";
    // After a second and a half the one waypoint leaves nothing to walk to. The animator's Speed
    // must then be 0 although moveSpeed is still 1.8, which shows that it follows the actual
    // motion and not the setting.
    for (int i = 0; i < 90; ++i) world.step(kFrame);
    auto* animator = built.followers[0]->getComponent<engine::anim::Animator>();
    EXPECT_EQ(animator->getFloat("Speed"), 0);
    EXPECT_GT(animator->clipWeight("Idle"), 0.9f);
}

}  // namespace

// Blob shadows in the game world as the executable builds it: where the ground probe lands the
// shadows of the character, the wanderers and the crates of the shipped course (headless; the
// frame is gathered, not drawn).
#include <gtest/gtest.h>

#include <optional>

#include "app/display.h"
#include "app/run_options.h"
#include "app/session.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_system.h"
#include "game/props/waypoint_follower.h"

namespace {

using engine::Vec3;
using engine::render::ShadowDraw;

constexpr float kFrame = 1.0f / 60.0f;

// The highest shadow below the point, horizontally within 0.2 m of it: the one cast from there
// (a crate's own shadow lies on the ground beneath the one a character on it casts).
std::optional<ShadowDraw> shadowUnder(const engine::render::Frame& frame, Vec3 point) {
    std::optional<ShadowDraw> found;
    for (const ShadowDraw& s : frame.shadows) {
        if (glm::length(glm::vec2{s.center.x - point.x, s.center.z - point.z}) >= 0.2f) continue;
        if (s.center.y > point.y + 0.05f) continue;
        if (!found || s.center.y > found->center.y) found = s;
    }
    return found;
}

class GameShadows : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setStderrEnabled(false);
        options.headless = true;
        options.contentDir = PACERUN_CONTENT_DIR;
        ASSERT_TRUE(app::prepareWorld(world, options, headless).empty());
        renderer = world.system<engine::render::RenderSystem>();
        player = world.findWithTag("Player");
        ASSERT_TRUE(renderer && player);
        for (int i = 0; i < 30; ++i) world.step(kFrame);
    }
    void TearDown() override { engine::log::setStderrEnabled(true); }

    app::RunOptions options;
    app::Display headless;
    engine::World world{1};
    engine::render::RenderSystem* renderer = nullptr;
    engine::GameObject* player = nullptr;
};

TEST_F(GameShadows, CharacterWanderersAndCratesEachCastOneOnTheGround) {
    const engine::render::Frame frame = renderer->collect(world);
    const auto crates = world.findObjectsOfType<engine::physics::Rigidbody>();
    int crateCount = 0;
    for (const auto* body : crates) {
        if (body->isKinematic()) continue;  // the wanderers' capsules; the crates are dynamic
        ++crateCount;
        SCOPED_TRACE(body->gameObject().name());
        const Vec3 at = body->transform().position();
        const auto shadow = shadowUnder(frame, at);
        ASSERT_TRUE(shadow) << "under the crate";
        EXPECT_NEAR(shadow->center.y, 0, 0.01f) << "on the ground, not on the crate itself";
    }
    EXPECT_GE(crateCount, 1);
    const auto wanderers = world.findObjectsOfType<game::WaypointFollower>();
    ASSERT_FALSE(wanderers.empty());
    for (const auto* wanderer : wanderers) {
        const auto shadow = shadowUnder(frame, wanderer->transform().position());
        ASSERT_TRUE(shadow) << wanderer->gameObject().name();
        EXPECT_NEAR(shadow->center.y, 0, 0.01f);
    }
    const auto own = shadowUnder(frame, player->transform().position());
    ASSERT_TRUE(own);
    EXPECT_NEAR(own->center.y, player->transform().position().y, 0.01f) << "under the feet";
    EXPECT_EQ(frame.shadows.size(), crateCount + wanderers.size() + 1) << "one each";
}

TEST_F(GameShadows, CharacterOnACrateShadowsTheCrateAndAJumpShrinksAndFadesIt) {
    engine::GameObject* crate = world.find("Crate1");
    ASSERT_TRUE(crate);
    const Vec3 top = crate->transform().position() + Vec3{0, 0.3f, 0};
    auto* controller = player->getComponent<engine::physics::CharacterController>();
    controller->setEnabled(false);
    player->transform().setPosition(top + Vec3{0, 0.1f, 0});
    controller->setEnabled(true);
    for (int i = 0; i < 30; ++i) world.step(kFrame);
    ASSERT_NEAR(player->transform().position().y, top.y, 0.05f) << "standing on the crate";

    const auto standing = shadowUnder(renderer->collect(world), player->transform().position());
    ASSERT_TRUE(standing);
    EXPECT_NEAR(standing->center.y, top.y, 0.01f) << "on the crate's top, under the feet";

    controller->setEnabled(false);
    player->transform().setPosition(top + Vec3{0, 1.0f, 0});  // as at the top of a jump
    const auto raised = shadowUnder(renderer->collect(world), player->transform().position());
    ASSERT_TRUE(raised);
    EXPECT_NEAR(raised->center.y, top.y, 0.01f);
    EXPECT_LT(raised->radius, standing->radius);
    EXPECT_LT(raised->strength, standing->strength);
}

}  // namespace

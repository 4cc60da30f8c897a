// The autoplay run meets a hurdle: the character drops as a ragdoll that comes to rest on the
// ground while the camera holds still, stands again at the start after the respawn delay, and
// walks on once the camera has glided back.
#include <gtest/gtest.h>

#include <cmath>

#include "app/display.h"
#include "app/run_options.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/knockout/player_hurdle_explosion_ragdoll.h"
#include "game/player/third_person_controller.h"
#include "game/progression/game_manager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool finite(engine::Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(KnockoutRun, TheAutoplayCharacterFallsOnAHurdleAndStandsAgainAtTheStart) {
    engine::log::setStderrEnabled(false);
    app::RunOptions options;
    options.headless = options.autoplay = true;
    options.contentDir = PACERUN_CONTENT_DIR;
    app::Display headless;
    engine::World world(options.seed);
    ASSERT_TRUE(app::prepareWorld(world, options, headless).empty()) << "the shipped content loads";
    auto* knockout = world.findObjectOfType<game::PlayerHurdleExplosionRagdoll>();
    ASSERT_TRUE(knockout);
    const auto* motor = knockout->getComponent<Pacekit::ThirdPersonController>();
    const engine::Vec3 start = world.find("StartPoint")->transform().position();

    int frames = 0;
    while (knockout->KnockoutCount() == 0 && frames++ < 60 * 60) world.step(kFrame);
    ASSERT_EQ(knockout->KnockoutCount(), 1) << "no hurdle met in a minute";
    EXPECT_FALSE(motor->enabled());

    const engine::Transform& camera = engine::render::Camera::main(world)->transform();
    const engine::Vec3 cameraPosition = camera.position();
    const engine::Quat cameraRotation = camera.rotation();
    int framesDown = 0, cameraMoves = 0;
    float lowest = 1e9f, lowestCentre = 1e9f, fastestAtTheEnd = 0;
    bool allFinite = true;
    while (knockout->RespawnCount() == 0 && framesDown < 600) {
        fastestAtTheEnd = 0;
        world.step(kFrame);
        ++framesDown;
        if (knockout->RespawnCount() > 0) break;  // this frame stood the character up
        cameraMoves += camera.position() != cameraPosition || camera.rotation() != cameraRotation;
        for (const auto& collider : knockout->ragdollColliders) {
            allFinite = allFinite && finite(collider->transform().position());
            lowest = std::min(lowest, collider->bounds().min().y);
            lowestCentre = std::min(lowestCentre, collider->bounds().center.y);
        }
        for (const auto& body : knockout->ragdollRigidbodies)
            fastestAtTheEnd = std::max(fastestAtTheEnd, glm::length(body->velocity()));
    }
    EXPECT_TRUE(allFinite);
    // The ground's top is at 0. A thin limb may dip into it for a moment on impact (Bullet resolves
    // the contact over a few steps), but none sinks through: every centre stays near the surface.
    EXPECT_GT(lowestCentre, -0.05f) << "no bone sinks below the ground";
    EXPECT_GT(lowest, -0.12f);
    EXPECT_LT(fastestAtTheEnd, 0.5f) << "the body has come to rest before the respawn";
    EXPECT_EQ(cameraMoves, 0) << "the camera holds until the respawn";
    EXPECT_NEAR(framesDown * kFrame, game::GameManager::Instance(world)->respawnDelay, 2 * kFrame);

    EXPECT_NEAR(glm::length(knockout->transform().position() - start), 0, 1e-4f);
    EXPECT_FALSE(motor->enabled()) << "control waits for the camera";
    int framesGliding = 0;
    while (!motor->enabled() && framesGliding++ < 120) world.step(kFrame);
    EXPECT_NEAR(framesGliding * kFrame, knockout->respawnCameraBlendDuration, 2 * kFrame);

    const engine::Vec3 standing = knockout->transform().position();
    for (int i = 0; i < 60; ++i) world.step(kFrame);
    EXPECT_GT(glm::length(knockout->transform().position() - standing), 1.0f)
        << "the autoplay walks on after the respawn";
    engine::log::setStderrEnabled(true);
}

}  // namespace

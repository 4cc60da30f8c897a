// The respawn: the character at the spawn point, the camera target's glide back, and control
// coming back only when the glide ends.
#include "tests/game/knockout/knockout_fixture.h"

namespace {

using namespace knockout_test;
using engine::math::eulerYaw;
using engine::math::toEuler;

TEST(Respawn, NormalizeAngleFoldsIntoAHalfTurnEitherWay) {
    const std::pair<float, float> cases[] = {
        {540, 180},  {-190, 170},  {180, 180}, {-180, -180}, {350, -10},
        {190, -170}, {-540, -180}, {0, 0},     {725, 5},
    };
    for (const auto& [angle, folded] : cases)
        EXPECT_FLOAT_EQ(PlayerHurdleExplosionRagdoll::NormalizeAngle(angle), folded) << angle;
}

// Knocked out, then put back at the start point by hand (no progress manager in this world).
struct Downed : KnockoutWorld {
    explicit Downed(const Options& options = Options()) : KnockoutWorld(options) {
        frozenTargetPosition = cameraTarget->position();
        EXPECT_TRUE(knockout->TriggerExplosionAt({0, 1, 1}));
        frames(60);
    }
    bool controlled() const { return motor->enabled(); }
    Vec3 frozenTargetPosition;
};

TEST(Respawn, ControlReturnsWhenTheGlideEnds) {
    // The glide's first step runs inside the call, counting the frame time of the frame it was
    // called in; control returns in the frame that finds the duration used up.
    struct Case {
        const char* name;
        float duration, frameSeconds;
        int framesToControl;
    } cases[] = {
        {"half a second at 8 fps", 0.5f, 0.125f, 4},
        {"zero counts as 0.01 s", 0.0f, 0.02f, 1},
        {"negative counts as 0.01 s", -1.0f, 0.02f, 1},
        {"shorter than a frame", 0.005f, 0.02f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Downed s({.configure = [&](PlayerHurdleExplosionRagdoll& k) {
            k.respawnCameraBlendDuration = c.duration;
        }});
        s.world.step(c.frameSeconds);
        const Vec3 frozen = s.cameraTarget->position();
        s.knockout->ResetAfterRespawn(s.start);
        EXPECT_FALSE(s.knockout->HasExploded());
        EXPECT_EQ(s.player->transform().position(), s.start->position());
        EXPECT_EQ(s.cameraTarget->position(), frozen) << "the first frame shows the start pose";
        EXPECT_FALSE(s.controlled());
        int frames = 0;
        while (!s.controlled() && frames < 100) {
            s.world.step(c.frameSeconds);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToControl);
        EXPECT_EQ(s.cameraTarget->parent(), &s.player->transform());
        EXPECT_NEAR(glm::length(s.cameraTarget->localPosition() - Vec3{0, 1.375f, 0}), 0, 1e-4f);
    }
}

TEST(Respawn, TheDefaultGlideTakesAboutAHalfSecondAndEndsFacingTheSpawnPoint) {
    Downed s;
    s.motor->SetCameraYawPitch(-120, 20, true);
    s.knockout->ResetAfterRespawn(s.start);
    const int frames = s.framesUntil([&] { return s.controlled(); });
    // 0.45 s at 60 fps is 27 frames; a frame more when the float sum falls just short.
    EXPECT_GE(frames, 27);
    EXPECT_LE(frames, 28);
    EXPECT_NEAR(eulerYaw(s.cameraTarget->rotation()), 90, 1e-3f);
    EXPECT_NEAR(toEuler(s.cameraTarget->rotation()).x, 0, 1e-3f) << "levelled";
    EXPECT_NEAR(s.motor->CameraTargetYaw(), 90, 1e-3f);
    EXPECT_NEAR(s.motor->CameraTargetPitch(), 0, 1e-3f);
}

TEST(Respawn, WithoutForwardPitchTheGlideKeepsTheFrozenPitchFolded) {
    struct Case {
        float frozenPitch, glidePitch, motorPitch;  // the motor clamps to -30..70
    } cases[] = {{350, -10, -10}, {290, -70, -30}, {30, 30, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frozenPitch);
        Downed s({.configure = [](PlayerHurdleExplosionRagdoll& k) {
            k.forceForwardPitchOnRespawn = false;
            k.respawnCameraBlendDuration = 0.5f;
        }});
        s.cameraTarget->setRotation(engine::math::fromEuler(c.frozenPitch, 0, 0));
        s.knockout->ResetAfterRespawn(s.start);
        // The last glide frame sets the glide's own target rotation; the motor then takes over.
        engine::Quat lastGlide{};
        s.framesUntil([&] {
            if (!s.controlled()) lastGlide = s.cameraTarget->rotation();
            return s.controlled();
        });
        EXPECT_NEAR(PlayerHurdleExplosionRagdoll::NormalizeAngle(toEuler(lastGlide).x),
                    c.glidePitch, 2.0f)
            << "close to the end of the glide";
        EXPECT_NEAR(s.motor->CameraTargetPitch(), c.motorPitch, 1e-3f);
    }
}

TEST(Respawn, AMissingSpawnPointLeavesTheCharacterDown) {
    Downed s;
    const Vec3 camera = s.camera->position();
    const Vec3 where = s.player->transform().position();
    s.knockout->ResetAfterRespawn(nullptr);
    s.frames(60);
    EXPECT_TRUE(s.knockout->HasExploded());
    EXPECT_EQ(s.knockout->RespawnCount(), 0);
    EXPECT_EQ(s.player->transform().position(), where);
    EXPECT_EQ(s.camera->position(), camera);
    EXPECT_FALSE(s.controlled());
}

TEST(Respawn, ControlComesBackWithAnEmptyInputState) {
    Downed s;
    s.knockout->ResetAfterRespawn(s.start);
    // Whatever reached the input state while the character was down or gliding back.
    s.inputs->move = {1, 1};
    s.inputs->look = {5, 5};
    s.inputs->jump = s.inputs->sprint = true;
    s.framesUntil([&] { return s.controlled(); });
    EXPECT_TRUE(s.inputs->enabled());
    EXPECT_EQ(s.inputs->move, engine::Vec2(0));
    EXPECT_EQ(s.inputs->look, engine::Vec2(0));
    EXPECT_FALSE(s.inputs->jump);
    EXPECT_FALSE(s.inputs->sprint);
    // The animator holds the bones again, and their colliders rest until the next knock-out.
    for (const auto& body : s.knockout->ragdollRigidbodies) EXPECT_TRUE(body->isKinematic());
    for (const auto& collider : s.knockout->ragdollColliders) EXPECT_FALSE(collider->enabled());
    EXPECT_TRUE(s.brain->enabled());
}

TEST(Respawn, ASecondRespawnRestartsTheGlideFromWhereTheTargetIs) {
    Downed s({.configure = [](PlayerHurdleExplosionRagdoll& k) {
        k.respawnCameraBlendDuration = 0.5f;
    }});
    s.knockout->ResetAfterRespawn(s.start);
    s.frames(10);
    const Vec3 midGlide = s.cameraTarget->position();
    s.knockout->ResetAfterRespawn(s.start);
    EXPECT_EQ(s.cameraTarget->position(), midGlide);
    const int frames = s.framesUntil([&] { return s.controlled(); });
    EXPECT_GE(frames, 29) << "a whole glide again";
    EXPECT_EQ(s.knockout->RespawnCount(), 2);
}

// Hit again while the camera glides back: the glide stops, and the next respawn still glides
// the target back under the character and hands control back.
TEST(Respawn, AKnockOutDuringTheGlideKeepsTheTargetsParentForTheNextRespawn) {
    Downed s;
    s.knockout->ResetAfterRespawn(s.start);
    s.frames(5);
    ASSERT_TRUE(s.knockout->IsRestoringCamera());
    const Vec3 hitAt = s.cameraTarget->position();
    ASSERT_TRUE(s.knockout->TriggerExplosionAt(s.player->transform().position()));
    EXPECT_FALSE(s.knockout->IsRestoringCamera());
    s.frames(30);
    EXPECT_FALSE(s.controlled()) << "the stopped glide does not hand control back";
    EXPECT_EQ(s.cameraTarget->parent(), nullptr);
    EXPECT_EQ(s.cameraTarget->position(), hitAt) << "frozen where the hit found it";

    s.knockout->ResetAfterRespawn(s.start);
    EXPECT_GT(s.framesUntil([&] { return s.controlled(); }), 20) << "it glides";
    EXPECT_EQ(s.cameraTarget->parent(), &s.player->transform());
    EXPECT_NEAR(glm::length(s.cameraTarget->localPosition() - Vec3{0, 1.375f, 0}), 0, 1e-4f);
}

TEST(Respawn, TheProgressManagerPutsTheCharacterBackAfterItsDelay) {
    KnockoutWorld s({.withManager = true});
    ASSERT_TRUE(s.knockout->TriggerExplosionAt({0, 1, 1}));
    const int framesDown = s.framesUntil([&] { return !s.knockout->HasExploded(); });
    EXPECT_NEAR(framesDown / 60.0f, 1.5f, 2.0f / 60);
    EXPECT_NEAR(glm::length(s.player->transform().position() - s.start->position()), 0, 1e-4f);
    EXPECT_GT(s.framesUntil([&] { return s.motor->enabled(); }), 20);
}

}  // namespace

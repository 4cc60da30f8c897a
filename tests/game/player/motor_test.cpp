/*
 * Drives the player's motor frame by frame and checks jumping, falling, speed, earning and sound.
 * Input goes in through the inputs component or as raw key events, and results are read from the
 * motor's counters, the controller's velocity, the animator's flags, the manager's points and the
 * audio system's list of played sounds. The tests start from the settled state of the shared
 * fixture, so the first jump does not have to wait for a timeout. Waits are counted in frames of
 * 1/60 s, and most loops have a frame limit so that a missing event ends in a failed check instead
 * of a hang.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/render/font.h"
#include "engine/render/text_mesh.h"
#include "game/hud/ui_manager.h"
#include "motor_fixture.h"

namespace {

using engine::input::Key;

class Motor : public test::MotorWorld {};

TEST_F(Motor, JumpAtTheDefaultsTakesOffAtSixAndPeaksAtTheJumpHeight) {
    ASSERT_TRUE(motor->Grounded);
    const float ground = height();
    inputs->JumpInput(true);
    frames(1);
    // The jump frame set 6 m/s, then gravity took one frame's worth off.
    EXPECT_NEAR(motor->VerticalVelocity() + 15.0f * kFrame, 6.0f, 1e-4f);
    float peak = ground;
    // At 6 m/s against 15 m/s² the rise is 36 / 30 = 1.2 m and the flight lasts 2 * 6 / 15 = 0.8
    // s. The 90 frames, 1.5 s, therefore cover both the peak and the landing.
    for (int i = 0; i < 90; ++i) {
        frames(1);
        peak = std::max(peak, height());
    }
    EXPECT_NEAR(peak - ground, 1.2f, 0.02f);
    EXPECT_TRUE(motor->Grounded);
    EXPECT_EQ(motor->JumpCount(), 1);
}

TEST_F(Motor, HoldingTheJumpButtonJumpsOncePerPress) {
    auto& input = *world.system<engine::input::InputSystem>();
    input.keyDown(Key::Space);
    frames(180);  // three seconds held
    EXPECT_EQ(motor->JumpCount(), 1);
    input.keyUp(Key::Space);
    // The release needs frames of its own; going up and down between two steps could hide it from
    // the motor.
    frames(2);
    input.keyDown(Key::Space);
    frames(2);
    EXPECT_EQ(motor->JumpCount(), 2);
}

TEST_F(Motor, APressInTheAirIsDroppedNotKeptForTheLanding) {
    inputs->JumpInput(true);
    // A third of a second into a flight of about 0.8 s, so the second press falls while the
    // character is still rising.
    frames(20);
    inputs->JumpInput(true);  // mid-air
    frames(1);
    EXPECT_FALSE(inputs->jump);
    // Two seconds are enough to land and let the jump timeout pass, so a remembered press would
    // have shown up as a second jump.
    frames(120);
    EXPECT_EQ(motor->JumpCount(), 1);
}

TEST_F(Motor, AfterLandingTheTimeoutWaitJumpsOnlyIfTheButtonIsStillHeld) {
    for (bool keepHolding : {true, false}) {
        SCOPED_TRACE(keepHolding ? "held" : "released");
        // Both passes share one world and the count keeps growing, so later checks compare against
        // this baseline.
        const int jumpsBefore = motor->JumpCount();
        inputs->JumpInput(true);
        int landedAt = -1;
        for (int i = 0; i < 120 && landedAt < 0; ++i) {
            frames(1);
            // The first frames are skipped because a ground check may still report contact just
            // after takeoff. Motor and controller must agree before the landing counts.
            if (i > 5 && motor->Grounded && controller->isGrounded()) landedAt = i;
        }
        ASSERT_GE(landedAt, 0);
        frames(6);  // 0.1 s on the ground
        inputs->JumpInput(true);
        if (!keepHolding) {
            frames(6);
            inputs->JumpInput(false);
        }
        int secondAt = -1;
        for (int i = 0; i < 60 && secondAt < 0; ++i) {
            frames(1);
            // The 6 added frames are those already spent on the ground before the press, so the
            // time runs from the landing. In the released pass the number is not used, only
            // whether it stayed at -1.
            if (motor->JumpCount() == jumpsBefore + 2) secondAt = i + 6;
        }
        if (keepHolding) {
            ASSERT_GE(secondAt, 0);
            EXPECT_NEAR(secondAt * kFrame, motor->JumpTimeout, 3 * kFrame);
        } else {
            EXPECT_EQ(secondAt, -1);
        }
        // Lets go and waits 1.5 s, so the next pass begins on the ground with the timeout run out.
        inputs->JumpInput(false);
        frames(90);
    }
}

TEST_F(Motor, WalkingOffALedgeStartsFreeFallOnlyAfterTheFallTimeout) {
    // Height 2 is the top of the ledge, and z = 21 leaves one metre to its far edge at 22.
    player->transform().setPosition({0, 2.0f, 21});
    frames(30);
    ASSERT_TRUE(motor->Grounded);
    inputs->MoveInput({0, 1});  // camera yaw 0: straight along +z, off the far edge
    int airborneFrames = 0;
    bool freeFallSeen = false;
    for (int i = 0; i < 120 && !freeFallSeen; ++i) {
        frames(1);
        // Counted before the flag is read, so the frame that starts the free fall is included in
        // the airborne time.
        if (!motor->Grounded) ++airborneFrames;
        freeFallSeen = animator->getBool("FreeFall");
        // Stepping off an edge is not a jump, so the jump flag has to stay off for the whole walk
        // and fall.
        EXPECT_FALSE(animator->getBool("Jump"));
    }
    ASSERT_TRUE(freeFallSeen);
    EXPECT_GE(airborneFrames * kFrame, motor->FallTimeout);
    EXPECT_LE(airborneFrames * kFrame, motor->FallTimeout + 3 * kFrame);
}

TEST_F(Motor, SpeedSnapsToTheTargetInsideTheBandAndCarriesThreeDecimalsOutside) {
    inputs->MoveInput({0, 1});
    bool sawOutside = false;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        const float speed = motor->CurrentSpeed();
        // Exact comparison is intended: inside the band the speed is set to the target itself, not
        // to a value close to it. Other speeds are rounded, so 1.234 times 1000 must land on a
        // whole number within float error.
        if (speed == motor->MoveSpeed) continue;
        sawOutside = true;
        EXPECT_NEAR(speed * 1000.0f, std::nearbyint(speed * 1000.0f), 1e-2f) << speed;
    }
    // Without this the test would pass even if the speed jumped straight to the target and no
    // rounded value was ever checked.
    EXPECT_TRUE(sawOutside);
    EXPECT_EQ(motor->CurrentSpeed(), motor->MoveSpeed);
}

TEST_F(Motor, AnalogMovementScalesTheTargetSpeedByTheStickLength) {
    for (bool analog : {false, true}) {
        inputs->analogMovement = analog;
        // Half a stick length gives the full MoveSpeed with analog movement off and half of it
        // with it on.
        inputs->MoveInput({0.5f, 0});
        frames(120);
        const engine::Vec3 v = controller->velocity();
        const float horizontal = std::hypot(v.x, v.z);
        EXPECT_NEAR(horizontal, analog ? motor->MoveSpeed * 0.5f : motor->MoveSpeed, 0.15f)
            << analog;
        EXPECT_GT(v.x, 0.0f);  // to the right of a camera that looks along +z
        inputs->MoveInput({0, 0});
        // Two seconds at rest keep the first pass's speed out of the second measurement.
        frames(120);
    }
}

TEST_F(Motor, WithoutGroundLayersTheCharacterIsNeverGrounded) {
    // An empty mask matches no layer, so the ground check fails although the character is standing
    // on the ground.
    motor->GroundLayers = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        ASSERT_FALSE(motor->Grounded);
    }
    inputs->JumpInput(true);
    frames(30);
    EXPECT_EQ(motor->JumpCount(), 0);
}

TEST_F(Motor, EarningPaysAtOnceThenEveryIntervalAndResetsWhenStopping) {
    const int levelScore = manager().CurrentLevelScore();
    inputs->MoveInput({0, 1});
    int firstPaidFrame = -1;
    for (int i = 0; i < 30 && firstPaidFrame < 0; ++i) {
        frames(1);
        // The balance starts at 0, so the first positive value marks the first award.
        if (manager().CurrentPoints() > 0) firstPaidFrame = i;
    }
    ASSERT_GE(firstPaidFrame, 0);
    EXPECT_LE(firstPaidFrame, 2);  // the first frame above the minimum speed
    const int paidAtStart = manager().CurrentPoints();
    // An award every 0.2 s is one per 12 frames, which makes five in 60 frames.
    frames(60);  // one more second: five awards at 0.2 s
    EXPECT_EQ(manager().CurrentPoints() - paidAtStart, 5 * levelScore);
    inputs->MoveInput({0, 0});
    frames(60);
    // Read after the stop because the character may still earn while it slows down.
    const int paidBeforeRestart = manager().CurrentPoints();
    inputs->MoveInput({0, 1});
    // Three frames are shorter than the 12-frame interval, so the single award seen here comes
    // from the restart paying at once.
    frames(3);
    EXPECT_EQ(manager().CurrentPoints(), paidBeforeRestart + levelScore);
}

TEST_F(Motor, AZeroIntervalAwardsAtMostOncePerFrame) {
    // With no interval to wait for, paying in a loop until the timer catches up would never end;
    // ten frames may bring at most ten awards.
    motor->MoveTextSpawnInterval = 0;
    inputs->MoveInput({0, 1});
    frames(10);
    const int before = manager().CurrentPoints();
    frames(10);
    EXPECT_LE(manager().CurrentPoints() - before, 10 * manager().CurrentLevelScore());
    EXPECT_GE(manager().CurrentPoints() - before, 1 * manager().CurrentLevelScore());
}

class ZeroScoreMotor : public test::MotorWorld {
protected:
    void SetUp() override {
        // Set before the base SetUp, which copies the score into the level record while loading
        // the scene.
        score = 0;
        MotorWorld::SetUp();
    }
};

TEST_F(ZeroScoreMotor, AScoreOfZeroFloatsPlusZeroAndAddsOrSavesNothing) {
    auto& hud = world.createObject("HUD").addComponent<game::UIManager>();
    hud.movementTextFont = engine::render::defaultFont();
    frames(1);  // the HUD's first frame fills its text pool
    // Taken after the HUD's first frame, so the comparison covers just the frames in which the
    // character earns.
    const long writes = world.store().writeCount();
    inputs->MoveInput({0, 1});
    bool floatedZero = false;
    for (int i = 0; i < 30 && !floatedZero; ++i) {
        frames(1);
        for (auto* text : world.findObjectsOfType<engine::render::TextMesh>())
            floatedZero = floatedZero || text->text == "+0";
    }
    EXPECT_TRUE(floatedZero);
    EXPECT_EQ(manager().CurrentPoints(), 0);
    EXPECT_EQ(world.store().writeCount(), writes);
}

// The motor's footstep and landing sounds, as the audio system played them.
class MotorSounds : public test::MotorWorld {
protected:
    void SetUp() override {
        MotorWorld::SetUp();
        // Added once the base has built the world and settled the character, so sounds from those
        // frames are not counted.
        audio = &world.addSystem<engine::audio::AudioSystem>();
    }

    struct Played {
        int footsteps = 0;
        int landings = 0;
    };
    // Steps `count` frames; every sound must come from the character controller's centre as it
    // stands in the frame that played it.
    Played Frames(int count) {
        Played played;
        for (int i = 0; i < count; ++i) {
            // Cleared before each step so that the list holds one frame's sounds and they can be
            // compared with that frame's position.
            audio->clearRecentlyPlayed();
            frames(1);
            const engine::Vec3 centre = player->transform().transformPoint(controller->center);
            for (const auto& sound : audio->recentlyPlayed()) {
                EXPECT_LT(glm::distance(sound.position, centre), 1e-4f) << sound.clip;
                EXPECT_EQ(sound.volume, motor->FootstepAudioVolume);
                if (sound.clip == motor->LandingAudioClip->name) {
                    ++played.landings;
                } else {
                    // A sound that is not the landing clip must match one of the footstep clips by
                    // name; an unknown clip fails the check but is still counted as a footstep.
                    bool footstep = false;
                    for (const auto& clip : motor->FootstepAudioClips)
                        footstep = footstep || sound.clip == clip->name;
                    EXPECT_TRUE(footstep) << sound.clip;
                    ++played.footsteps;
                }
            }
        }
        return played;
    }

    engine::audio::AudioSystem* audio = nullptr;
};

TEST_F(MotorSounds, AWalkPlaysFootstepsAtTheRateOfItsGait) {
    struct Case {
        const char* gait;
        float speed;
        float stepsPerSecond;  // two foot contacts per cycle
    };
    const Case cases[] = {
        {"walk: a 1 s cycle at 2 m/s", 2.0f, 2.0f},
        {"run: a 0.7 s cycle at 6 m/s", 6.0f, 2.0f / 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gait);
        // Starting at x = -20 leaves 50 m of ground towards +x, more than the roughly 36 m that 6
        // m/s could cover in the six seconds of a pass. At z = -10 the ledge is out of the way.
        player->transform().setPosition({-20, 0, -10});
        motor->MoveSpeed = c.speed;
        EXPECT_EQ(Frames(30).footsteps, 0) << "standing still";
        inputs->MoveInput({1, 0});
        Frames(60);  // up to speed and into the gait
        const float seconds = 4;
        const Played walked = Frames(static_cast<int>(seconds * 60));
        // Four seconds give 8 steps at the walk and 4 * 2 / 0.7, about 11.4, at the run. The
        // margin of one allows for where in the cycle counting starts.
        EXPECT_NEAR(walked.footsteps, c.stepsPerSecond * seconds, 1.0f);
        EXPECT_EQ(walked.landings, 0);
        inputs->MoveInput({0, 0});
        Frames(60);
    }
}

TEST_F(MotorSounds, AJumpPlaysOneLandingOnTouchdown) {
    inputs->JumpInput(true);
    bool leftTheGround = false;
    int landedFrames = 0;  // frames on the ground after the flight
    Played played;
    for (int i = 0; i < 120; ++i) {
        const Played frame = Frames(1);
        leftTheGround = leftTheGround || !motor->Grounded;
        if (frame.landings > 0) {
            // Holds on the landing frame itself, since leftTheGround was updated just above from
            // the same frame.
            EXPECT_TRUE(leftTheGround && motor->Grounded) << "a landing sound before touchdown";
        }
        if (leftTheGround && motor->Grounded) ++landedFrames;
        played.landings += frame.landings;
        played.footsteps += frame.footsteps;
    }
    ASSERT_TRUE(leftTheGround);
    // More than half a second on the ground must be observed, or a landing sound repeated while
    // standing could go unnoticed.
    EXPECT_GT(landedFrames, 30);
    EXPECT_EQ(played.landings, 1);
    EXPECT_EQ(played.footsteps, 0);
    EXPECT_EQ(motor->JumpCount(), 1);
}

}  // namespace

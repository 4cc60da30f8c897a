#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::World;
using engine::anim::AnimationEvent;
using engine::anim::AnimationEventReceiver;
using engine::anim::Animator;
using engine::anim::AnimatorState;

struct EventLog : Component, AnimationEventReceiver {
    std::vector<AnimationEvent> events;
    void onAnimationEvent(const AnimationEvent& event) override { events.push_back(event); }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e.functionName == name;
        return n;
    }
    // Events that the motor acts on (clip weight above one half).
    int audible(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e.functionName == name && e.clipWeight > 0.5f;
        return n;
    }
};

constexpr float kFrame = 1.0f / 60.0f;

class AnimatorTest : public ::testing::Test {
protected:
    World world;
    GameObject& character = world.createObject("Character");
    Animator& animator = character.addComponent<Animator>();
    EventLog& log = character.addComponent<EventLog>();

    void frames(float seconds) { world.run(seconds, kFrame); }
};

TEST(AnimatorParameters, IdsAreStableAndNamesReachTheSameParameter) {
    const char* names[] = {"Speed", "MotionSpeed", "Grounded", "Jump", "FreeFall", "FakeRun"};
    std::vector<int> ids;
    for (const char* name : names) {
        EXPECT_EQ(Animator::stringToHash(name), Animator::stringToHash(std::string(name)));
        ids.push_back(Animator::stringToHash(name));
    }
    for (std::size_t i = 0; i < ids.size(); ++i)
        for (std::size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]);

    World world;
    Animator& animator = world.createObject("a").addComponent<Animator>();
    animator.setFloat("Speed", 3.5f);
    animator.setBool(Animator::stringToHash("Jump"), true);
    EXPECT_FLOAT_EQ(animator.getFloat(Animator::stringToHash("Speed")), 3.5f);
    EXPECT_TRUE(animator.getBool("Jump"));
    animator.setBool("Jump", false);
    EXPECT_FALSE(animator.getBool(Animator::stringToHash("Jump")));
    // Unset parameters read as the controller's defaults.
    EXPECT_FALSE(animator.getBool("FakeRun"));
    EXPECT_TRUE(animator.getBool("Grounded"));
    EXPECT_FLOAT_EQ(animator.getFloat("MotionSpeed"), 1.0f);
    EXPECT_FLOAT_EQ(animator.getFloat("NotAParameter"), 0.0f);
    // A NaN speed must not poison the blend.
    animator.setFloat("Speed", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(animator.getFloat("Speed"), 0.0f);

    // A place found once reaches the same parameter as its name, for built-in and new ones alike,
    // and stays put while more parameters are made.
    const int speed = animator.floatIndex(Animator::stringToHash("Speed"));
    const int lean = animator.floatIndex(Animator::stringToHash("Lean"));
    EXPECT_NE(speed, lean);
    for (const char* name : {"Extra1", "Extra2", "Extra3", "Extra4", "Extra5"})
        animator.setFloat(name, 1.0f);
    EXPECT_EQ(animator.floatIndex(Animator::stringToHash("Speed")), speed);
    EXPECT_EQ(animator.floatIndex(Animator::stringToHash("Lean")), lean);
    animator.setFloatAt(speed, 2.5f);
    animator.setFloatAt(lean, -1.0f);
    EXPECT_FLOAT_EQ(animator.getFloat("Speed"), 2.5f);
    EXPECT_FLOAT_EQ(animator.getFloat("Lean"), -1.0f);
    animator.setFloatAt(speed, std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(animator.getFloat("Speed"), 0.0f);
}

TEST(AnimatorEvents, FootstepsFollowSpeedAndPlaybackRate) {
    struct Case {
        float speed, motionSpeed;
        int minAudible, maxAudible;  // steps with weight > 0.5 in 3 s
        const char* clip;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0, 0, ""},        // idle: no steps at all
        {2.0f, 1.0f, 5, 7, "Walk"},    // a 1 s walk cycle: two steps a second
        {2.0f, 2.0f, 11, 13, "Walk"},  // MotionSpeed is the playback rate
        {2.0f, 0.0f, 0, 0, ""},        // paused cycle
        {6.0f, 1.0f, 7, 10, "Run"},    // a 0.7 s run cycle
        {4.0f, 1.0f, 0, 0, ""},        // half walk, half run: neither is above one half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " motion " << c.motionSpeed);
        World w;
        GameObject& o = w.createObject("Character");
        Animator& a = o.addComponent<Animator>();
        EventLog& events = o.addComponent<EventLog>();
        a.setFloat("Speed", c.speed);
        a.setFloat("MotionSpeed", c.motionSpeed);
        w.run(3.0f, kFrame);
        const int audible = events.audible("OnFootstep");
        EXPECT_GE(audible, c.minAudible);
        EXPECT_LE(audible, c.maxAudible);
        for (const auto& e : events.events) {
            EXPECT_GT(e.clipWeight, 0.0f);
            if (e.clipWeight > 0.5f) {
                EXPECT_EQ(e.clipName, c.clip);
            }
        }
        if (c.speed == 0.0f) {
            EXPECT_TRUE(events.events.empty());
        }
    }
}

TEST_F(AnimatorTest, FootstepWeightsFadeWithTheBlendAndReachOnlyEnabledReceivers) {
    EventLog& disabled = character.addComponent<EventLog>();
    disabled.setEnabled(false);
    animator.setFloat("Speed", 2.0f);
    frames(2.0f);
    ASSERT_GT(log.audible("OnFootstep"), 0);
    EXPECT_TRUE(disabled.events.empty());

    // Walking into the in-place run: steps keep coming from the clip that has the weight.
    log.events.clear();
    animator.setBool("FakeRun", true);
    frames(2.0f);
    EXPECT_EQ(animator.state(), AnimatorState::FakeRun);
    EXPECT_NEAR(animator.clipWeight("FakeRun"), 1.0f, 1e-4f);
    EXPECT_GT(log.audible("OnFootstep"), 3);
    EXPECT_EQ(log.events.back().clipName, "FakeRun");
}

TEST_F(AnimatorTest, LandingAfterAJumpFiresOnceWithFullWeight) {
    frames(0.5f);
    // The take-off frame: the motor sets Jump while its ground sphere still touches.
    animator.setBool("Jump", true);
    frames(3 * kFrame);
    EXPECT_EQ(animator.state(), AnimatorState::JumpStart);
    EXPECT_EQ(log.count("OnLand"), 0) << "still touching the ground right after take-off";
    animator.setBool("Grounded", false);
    frames(0.6f);
    EXPECT_EQ(animator.state(), AnimatorState::InAir);
    EXPECT_GT(animator.clipWeight("InAir"), 0.5f);
    // Touch-down: the sphere reports ground a couple of frames before the controller clears
    // Jump; that stale Jump is no new jump.
    animator.setBool("Grounded", true);
    frames(2 * kFrame);
    EXPECT_EQ(animator.state(), AnimatorState::JumpLand);
    animator.setBool("Jump", false);
    frames(0.5f);
    ASSERT_EQ(log.count("OnLand"), 1);
    EXPECT_EQ(log.audible("OnLand"), 1);
    EXPECT_EQ(animator.state(), AnimatorState::Locomotion);
    // Jump read false since the last jump: a set Jump is a new jump, not the old one.
    animator.setBool("Jump", true);
    frames(kFrame);
    EXPECT_EQ(animator.state(), AnimatorState::JumpStart);
}

TEST_F(AnimatorTest, LandingAfterAFallButNotAfterAStepDown) {
    // A short step down: in the air without FreeFall, no landing.
    animator.setBool("Grounded", false);
    frames(0.1f);
    animator.setBool("Grounded", true);
    frames(0.5f);
    EXPECT_EQ(log.count("OnLand"), 0);

    animator.setBool("Grounded", false);
    frames(0.15f);
    animator.setBool("FreeFall", true);
    frames(0.5f);
    EXPECT_EQ(animator.state(), AnimatorState::InAir);
    animator.setBool("Grounded", true);
    animator.setBool("FreeFall", false);
    frames(0.5f);
    EXPECT_EQ(log.count("OnLand"), 1);
    EXPECT_EQ(log.audible("OnLand"), 1);
}

TEST_F(AnimatorTest, StateWeightsCrossFadeAndStayNormalised) {
    animator.setBool("Grounded", false);
    animator.setBool("FreeFall", true);
    float previous = 0;
    bool sawPartial = false;
    for (int i = 0; i < 30; ++i) {
        frames(kFrame);
        const float inAir = animator.clipWeight("InAir");
        EXPECT_GE(inAir, previous - 1e-6f);
        sawPartial |= inAir > 0.05f && inAir < 0.95f;
        const float sum = inAir + animator.clipWeight("Idle") + animator.clipWeight("Walk") +
                          animator.clipWeight("Run") + animator.clipWeight("FakeRun") +
                          animator.clipWeight("JumpStart") + animator.clipWeight("JumpLand");
        EXPECT_NEAR(sum, 1.0f, 1e-4f);
        previous = inAir;
    }
    EXPECT_TRUE(sawPartial) << "the change of state should blend, not cut";
    EXPECT_NEAR(previous, 1.0f, 1e-4f);
}

// The receivers are found again whenever the object's components change, also between two
// deliveries of one walk.
TEST_F(AnimatorTest, ReceiversAddedOrRemovedMidWalkAreHeardOrDropped) {
    animator.setFloat("Speed", 2.0f);
    frames(1.0f);
    ASSERT_GT(log.count("OnFootstep"), 0);
    EventLog& late = character.addComponent<EventLog>();
    frames(1.0f);
    EXPECT_GT(late.count("OnFootstep"), 0);
    world.destroy(log);
    frames(kFrame);  // carried out at the end of this frame
    const int lateBefore = late.count("OnFootstep");
    // As many components as at the last delivery, but not the same ones.
    EventLog& again = character.addComponent<EventLog>();
    frames(1.0f);
    EXPECT_GT(late.count("OnFootstep"), lateBefore);
    EXPECT_EQ(again.count("OnFootstep"), late.count("OnFootstep") - lateBefore);
}

TEST_F(AnimatorTest, DisabledAnimatorSendsNoEvents) {
    animator.setFloat("Speed", 2.0f);
    animator.setEnabled(false);
    frames(2.0f);
    EXPECT_TRUE(log.events.empty());
}

}  // namespace

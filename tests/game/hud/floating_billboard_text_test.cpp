/*
 * Checks frame by frame how a floating text rises, fades, turns to the camera and goes back to its
 * pool. Every test gives the pool its look with Initialize, then Spawn steps one frame, takes a
 * text, hangs it under a target and starts its animation. The tests step the world further and
 * read the text's transform and colour. A finished text is inactive and counted as idle by the
 * pool, unless the pool is gone, in which case the text destroys itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hud_test_world.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vec3;
using game::MovementTextPool;
using hud_test::FloatingOf;
using hud_test::HudWorld;
using hud_test::TestFont;
using hud_test::TextOf;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A pool with one text handed out, parented under a target, and frames of `frame` seconds
// (the spawn happens after one such frame, as it would inside one).
struct FloatingTextTest : ::testing::Test {
    // The pool and the target are made from this world, so it must stay the first member.
    HudWorld hud;
    MovementTextPool& pool = hud.AddPool();
    GameObject& target = hud.world->createObject("Target");

    GameObject& Spawn(Vec3 start, Vec3 end, float duration, Color color, float frame) {
        // Stepped before the text is taken, because the animation counts the time of the frame it
        // is started in.
        hud.Frame(frame);
        GameObject& text = pool.Get();
        // Passing false keeps the local values instead of the world pose, so start and end are
        // both relative to the target.
        text.transform().setParent(&target.transform(), false);
        text.transform().setLocalPosition(start);
        TextOf(text).color = color;
        // Initialize receives neither a start position nor a colour; it goes by what the text has
        // at that moment, so both must be set before this call.
        FloatingOf(text).Initialize(&TextOf(text), end, duration);
        return text;
    }
};

TEST_F(FloatingTextTest, RisesAlongAnEaseOutWhileFadingLinearlyThenReturnsToThePool) {
    pool.Initialize(TestFont(), 0, 2.5f, {});
    const Vec3 start{0, 1, 0};
    const Vec3 end{0.4f, 3, -0.8f};
    // An alpha below 1 shows that the fade scales the text's own alpha: at t = 0.125 it is 0.8 *
    // 0.875 = 0.7.
    const Color color{1, 0.5f, 0.25f, 0.8f};
    // Spawned in a frame of 1/8 s, which counts towards the rise; then frames of 1/4 s.
    GameObject& text = Spawn(start, end, 1.0f, color, 0.125f);
    const Ref<GameObject> alive = &text;

    struct Expected {
        Vec3 position;
        float alpha;
    };
    // At t = 0, 0.125, 0.375, 0.625 and 0.875 of the rise the ease-out has covered 0, 0.234375,
    // 0.609375, 0.859375 and 0.984375 of the way, while the alpha falls linearly from 0.8.
    const std::vector<Expected> frames{
        {{0, 1, 0}, 0.8f},
        {{0.09375f, 1.46875f, -0.1875f}, 0.7f},
        {{0.24375f, 2.21875f, -0.4875f}, 0.5f},
        {{0.34375f, 2.71875f, -0.6875f}, 0.3f},
        {{0.39375f, 2.96875f, -0.7875f}, 0.1f},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        // The first row is checked without stepping, right after Initialize. Each later frame
        // shows the time gathered before it, so the first step of 0.25 s shows t = 0.125, the
        // length of the spawn frame.
        if (i > 0) hud.Frame(0.25f);
        ASSERT_TRUE(alive);
        ExpectNear(text.transform().localPosition(), frames[i].position);
        const Color shown = TextOf(text).color;
        EXPECT_NEAR(shown.a, frames[i].alpha, 1e-5f);
        EXPECT_EQ(shown.r, color.r);
        EXPECT_EQ(shown.g, color.g);
        EXPECT_EQ(shown.b, color.b);
        EXPECT_TRUE(text.activeSelf());
        EXPECT_EQ(pool.IdleCount(), 0u);
    }

    // The gathered time is now 0.125 + 4 * 0.25 = 1.125, past the duration. The text is set to the
    // end values themselves, so the comparisons can be exact.
    hud.Frame(0.25f);
    ASSERT_TRUE(alive);
    EXPECT_EQ(text.transform().localPosition(), end);
    EXPECT_EQ(TextOf(text).color, (Color{1, 0.5f, 0.25f, 0}));
    EXPECT_FALSE(text.activeSelf());
    EXPECT_EQ(text.transform().parent(), pool.Root());
    EXPECT_EQ(pool.IdleCount(), 1u);
    EXPECT_FALSE(FloatingOf(text).IsAnimating());
}

TEST_F(FloatingTextTest, ANewInitializeReplacesTheRunningAnimation) {
    pool.Initialize(TestFont(), 0, 2.5f, {});
    GameObject& text = Spawn({0, 0, 0}, {0, 1, 0}, 0.1f, {1, 1, 1, 1}, 0.05f);
    FloatingOf(text).Initialize(&TextOf(text), {0, 5, 0}, 1.0f);
    // Ten frames are 0.5 s. Had the first animation of 0.1 s gone on, it would have sent the text
    // back to the pool by now.
    hud.Frames(10, 0.05f);  // past the first animation's end
    EXPECT_TRUE(text.activeSelf());
    EXPECT_TRUE(FloatingOf(text).IsAnimating());
    hud.Frames(20, 0.05f);
    EXPECT_EQ(text.transform().localPosition(), Vec3(0, 5, 0));
    EXPECT_EQ(pool.IdleCount(), 1u);
}

// Zero, negative and tiny durations are all raised to 0.01 s. A frame of 1/60 s is longer than
// that, so the next frame finishes the animation. The start values are still visible before it.
TEST_F(FloatingTextTest, DurationsBelowTheFloorLastOneFrame) {
    pool.Initialize(TestFont(), 0, 2.5f, {});
    for (float duration : {0.0f, -2.0f, 0.004f}) {
        SCOPED_TRACE(duration);
        GameObject& text = Spawn({0, 1, 0}, {0, 2, 0}, duration, {1, 1, 1, 1}, 1.0f / 60.0f);
        EXPECT_FLOAT_EQ(FloatingOf(text).Duration(), 0.01f);
        EXPECT_EQ(text.transform().localPosition(), Vec3(0, 1, 0));
        EXPECT_EQ(TextOf(text).color.a, 1.0f);

        hud.Frame(1.0f / 60.0f);
        EXPECT_EQ(text.transform().localPosition(), Vec3(0, 2, 0));
        EXPECT_EQ(TextOf(text).color.a, 0.0f);
        EXPECT_FALSE(text.activeSelf());
        EXPECT_EQ(pool.IdleCount(), 1u);
    }
}

// A finished text goes back with alpha 0, and neither Release nor Get restores it. The new fade
// scales that 0 and stays at 0, so whoever reuses a text must set its colour before Initialize, as
// Spawn does.
TEST_F(FloatingTextTest, ARecycledTextWhoseColourWasNotResetStaysInvisible) {
    pool.Initialize(TestFont(), 1, 2.5f, {});
    GameObject& first = Spawn({0, 0, 0}, {0, 1, 0}, 0.1f, {1, 1, 1, 1}, 0.05f);
    hud.Frames(4, 0.05f);
    ASSERT_EQ(pool.IdleCount(), 1u);

    hud.Frame(0.05f);
    GameObject& again = pool.Get();
    ASSERT_EQ(&again, &first);
    FloatingOf(again).Initialize(&TextOf(again), {0, 2, 0}, 0.2f);
    for (int frame = 0; FloatingOf(again).IsAnimating(); ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(TextOf(again).color.a, 0.0f);
        hud.Frame(0.05f);
        // Ends the test if the animation never finishes, instead of looping for ever.
        ASSERT_LT(frame, 10);
    }
    EXPECT_EQ(again.transform().localPosition(), Vec3(0, 2, 0));
}

// The text hangs under the target, so destroying the pool's object does not take it along. It
// finds no pool at the end of its animation and removes itself.
TEST_F(FloatingTextTest, ATextThatEndsWithoutAPoolDestroysItself) {
    pool.Initialize(TestFont(), 0, 2.5f, {});
    Ref<GameObject> text = &Spawn({0, 0, 0}, {0, 1, 0}, 0.1f, {1, 1, 1, 1}, 0.05f);
    hud.world->destroy(pool.gameObject());
    hud.Frames(3, 0.05f);
    EXPECT_FALSE(text);
}

// Spawn takes the only prefilled text, which is then destroyed together with its parent. It never
// comes back to the queue, so Get has to create another.
TEST_F(FloatingTextTest, ADestroyedTargetTakesItsTextAlongAndThePoolMakesANewOne) {
    pool.Initialize(TestFont(), 1, 2.5f, {});
    Ref<GameObject> text = &Spawn({0, 0, 0}, {0, 1, 0}, 1.0f, {1, 1, 1, 1}, 0.05f);
    hud.world->destroy(target);
    hud.Frames(30, 0.05f);
    EXPECT_FALSE(text);
    EXPECT_EQ(pool.IdleCount(), 0u);
    GameObject& fresh = pool.Get();
    EXPECT_TRUE(fresh.alive());
    EXPECT_NE(&fresh, text.get());
}

// Turns its object a little every Update, like a character running a curve.
struct Spinner : engine::Component {
    void Update() override {
        transform().setEulerAngles(transform().eulerAngles() + Vec3{0, 37, 0});
    }
};

// The parent turns by 37 degrees in every Update, and the text must face the camera at the end of
// that same frame. Facing it before the parent's turn would leave the text off by that angle.
TEST_F(FloatingTextTest, KeepsFacingTheCameraWhileItsParentTurns) {
    pool.Initialize(TestFont(), 0, 2.5f, {});
    target.transform().setPosition({2, 0, 5});
    target.addComponent<Spinner>();
    GameObject& text = Spawn({0.5f, 1.8f, 0.2f}, {0.5f, 3, 0.2f}, 2.0f, {1, 1, 1, 1}, 0.05f);
    const Vec3 cameraPosition{-3, 4, -6};
    hud.AddMainCamera(cameraPosition);  // after the spawn: found by the lazy lookup
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        hud.Frame(0.05f);
        // The text's forward axis points away from the camera, along the line from the camera to
        // the text.
        const Vec3 towards = glm::normalize(text.transform().position() - cameraPosition);
        ExpectNear(text.transform().forward(), towards);
        // The product clears the y part of the right axis. The result equals the axis only when
        // that part was already 0, which means the text does not roll.
        ExpectNear(text.transform().right() * Vec3{1, 0, 1}, text.transform().right());  // upright
    }
}

// Start and end are the same, and the target stands at the origin, so the text stays exactly at
// the camera. Normalising that zero direction would give NaN, which the checks on the rotation
// would catch.
TEST_F(FloatingTextTest, ATextAtTheCameraItselfStaysAWholeRotationAndStillReturns) {
    pool.Initialize(TestFont(), 0, 2.5f, {});
    GameObject& text = Spawn({0, 1, 0}, {0, 1, 0}, 0.2f, {1, 0, 0, 1}, 0.05f);
    hud.AddMainCamera({0, 1, 0});  // where the text stays: no direction to face
    hud.Frame(0.05f);
    ASSERT_TRUE(text.activeSelf());
    const engine::Quat facing = text.transform().rotation();
    for (float component : {facing.w, facing.x, facing.y, facing.z})
        EXPECT_TRUE(std::isfinite(component)) << component;
    EXPECT_NEAR(glm::length(facing), 1.0f, 1e-5f);
    hud.Frames(5, 0.05f);
    EXPECT_EQ(TextOf(text).color.a, 0.0f);
    EXPECT_EQ(pool.IdleCount(), 1u);
}

// Only the turning depends on a camera: the rotation stays as it was, while the rise, the fade and
// the return go on.
TEST_F(FloatingTextTest, WithoutACameraItStillRisesAndReturns) {
    pool.Initialize(TestFont(), 0, 2.5f, {});
    GameObject& text = Spawn({0, 0, 0}, {0, 1, 0}, 0.1f, {1, 1, 1, 1}, 0.05f);
    const engine::Quat before = text.transform().rotation();
    hud.Frames(3, 0.05f);
    EXPECT_EQ(text.transform().rotation(), before);
    EXPECT_EQ(text.transform().localPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(pool.IdleCount(), 1u);
}

}  // namespace

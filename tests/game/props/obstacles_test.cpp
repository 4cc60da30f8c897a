// The course's moving pieces: the sliding hurdle's cycle, the keyboard key's press and release,
// and the arrow strip's scroll. Trigger calls are made by hand; frames are stepped with chosen
// times.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/props/arrow_scroller.h"
#include "game/props/butter_hurdle_movement.h"
#include "game/props/keyboard_trigger.h"

namespace {

using engine::Vec3;
using engine::physics::BoxCollider;
using engine::physics::Collider;

// Simulated frame length behind most expected numbers below. At the default 5 m/s a hurdle covers
// 5 x 1/60 = 1/12 m a frame, and a key with lerpSpeed 5 covers 1/12 of its remaining way.
constexpr float kFrame = 1.0f / 60.0f;

// ---------------------------------------------------------------- sliding hurdle

struct HurdleWorld {
    // Builds the hurdle and a separate target object, so moving one does not move the other. The
    // collider, renderer and target exist before the component is added, because the configure
    // callback hands it their pointers. No frame is stepped here, so a test's first frame() is
    // also the hurdle's first.
    HurdleWorld(Vec3 start, Vec3 targetPosition, float delay, float speed = 5) {
        engine::GameObject& object = world.createObject("Hurdle");
        object.transform().setPosition(start);
        collider = &object.addComponent<BoxCollider>();
        renderer = &object.addComponent<engine::render::MeshRenderer>();
        target = &world.createObject("Target").transform();
        target->setPosition(targetPosition);
        hurdle = &object.addConfiguredComponent<game::ButterHurdleMovement>(
            [&](game::ButterHurdleMovement& h) {
                h.target = target;
                h._boxCollider = collider;
                h._meshRenderer = renderer;
                h.delay = delay;
                h.speed = speed;
            });
    }
    // The mismatch check is non-fatal: it records a failure and the renderer's state is still
    // returned, so a test keeps stepping.
    bool shown() const {
        EXPECT_EQ(collider->enabled(), renderer->enabled())
            << "collider and renderer switch together";
        return renderer->enabled();
    }
    Vec3 position() const { return hurdle->transform().position(); }
    // One frame; whether the hurdle was shown at its end.
    bool frame() {
        world.step(kFrame);
        return shown();
    }

    // Owns the objects that the raw pointers below refer to. Its initializer runs before the
    // constructor body, which needs it at once.
    engine::World world{5};
    BoxCollider* collider = nullptr;
    engine::render::MeshRenderer* renderer = nullptr;
    engine::Transform* target = nullptr;
    game::ButterHurdleMovement* hurdle = nullptr;
};

TEST(SlidingHurdle, SlidesAtItsSpeedVanishesOnArrivalAndWithDelayZeroIsBackTheNextFrame) {
    // 1 m at 5 m/s in 1/60 s frames: steps of 1/12 m, the first on the hurdle's first frame.
    HurdleWorld s({0, 0.5f, 0}, {1, 0.5f, 0}, 0);
    std::vector<bool> shown;
    std::vector<float> x;
    // Fifteen frames cover a whole cycle: indices 0 to 10 slide, 11 is hidden, 12 is back at the
    // start, and 13 and 14 slide again. The position is recorded on the hidden frame too.
    for (int i = 0; i < 15; ++i) {
        shown.push_back(s.frame());
        x.push_back(s.position().x);
    }
    EXPECT_EQ(s.hurdle->startPosition, Vec3(0, 0.5f, 0));
    for (int i = 0; i < 11; ++i) EXPECT_NEAR(x[i], (i + 1) / 12.0f, 1e-5f) << "frame " << i;
    // 1/12 m short is within 0.1 m: the 12th frame finds it arrived, and it vanishes where it is.
    EXPECT_NEAR(x[11], 11 / 12.0f, 1e-5f);
    const std::vector<bool> expected = {true, true, true, true,  true, true, true, true,
                                        true, true, true, false, true, true, true};
    EXPECT_EQ(shown, expected) << "away for exactly one frame";
    EXPECT_EQ(x[12], 0.0f) << "back at its start the frame after it vanished, without a step";
    EXPECT_NEAR(x[13], 1 / 12.0f, 1e-5f) << "and the next cycle slides on";

    // A step longer than what is left lands exactly on the target: 0.4, 0.8, then 1.
    HurdleWorld quick({0, 0, 0}, {1, 0, 0}, 1, 24);
    // 24 m/s over 1/60 s is 0.4 m a step. After 0.8 the remaining 0.2 m is still more than 0.1 m,
    // so a third step is taken and has to be cut short rather than reach 1.2.
    for (const float expectedX : {0.4f, 0.8f, 1.0f}) {
        EXPECT_TRUE(quick.frame());
        EXPECT_NEAR(quick.position().x, expectedX, 1e-6f);
    }
    EXPECT_EQ(quick.position().x, 1.0f);
    // Arrival is noticed a frame after the landing step, so the hurdle is still shown at the
    // target for one frame and hidden on the fourth.
    EXPECT_FALSE(quick.frame());
}

TEST(SlidingHurdle, StartingAtItsTargetItShowsOneFrameAfterEveryDelay) {
    // The target is 0.05 m away, inside the 0.1 m arrival distance, so each reappearance counts as
    // arrived on the next frame.
    HurdleWorld s({0, 0, 0}, {0.05f, 0, 0}, 0.5f);
    std::vector<int> shownFrames;
    for (int i = 0; i < 120; ++i)
        if (s.frame()) shownFrames.push_back(i);
    // Hidden at once on its first frame, then shown alone every 0.5 s + one frame.
    ASSERT_EQ(shownFrames.size(), 3u);
    // 0.5 s is 30 frames, so the shown frames fall near 30, 61 and 92, and the next, near 123, is
    // past the loop. The one-frame tolerance absorbs rounding in the summed frame times.
    EXPECT_NEAR(shownFrames[0], 30, 1);
    EXPECT_NEAR(shownFrames[1] - shownFrames[0], 31, 1);
    EXPECT_NEAR(shownFrames[2] - shownFrames[1], 31, 1);
    EXPECT_EQ(s.position(), Vec3(0, 0, 0)) << "it never slides the last 5 cm";
}

TEST(SlidingHurdle, FollowsAMovingTargetAndStandsStillWithoutOne) {
    HurdleWorld s({0, 0, 0}, {10, 0, 0}, 0);
    s.frame();
    s.target->setPosition({0, 0, 10});
    const Vec3 before = s.position();
    s.frame();
    // The length of the step is checked apart from its direction, so a turn must neither shorten
    // nor lengthen it.
    EXPECT_NEAR(glm::length(s.position() - before), 5 * kFrame, 1e-5f);
    EXPECT_GT(s.position().z, 0) << "turned towards the target's new place";

    HurdleWorld still({0, 0, 0}, {10, 0, 0}, 0);
    // Cleared before the first frame, so no step towards the old target has been taken. With delay
    // 0 a false arrival would hide the hurdle for just one frame, hence the check on every frame.
    still.hurdle->target = nullptr;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(still.frame());
    EXPECT_EQ(still.position(), Vec3(0, 0, 0));
}

// ---------------------------------------------------------------- keyboard key

struct KeyWorld {
    // The trigger volume and the key it moves are separate objects. Two colliders tagged "Player"
    // stand for one character with several parts, and the untagged crate for anything else.
    explicit KeyWorld(Vec3 keyStart = {0, 0.5f, 0}, float lerpSpeed = 5) {
        key = &world.createObject("Key").transform();
        key->setPosition(keyStart);
        engine::GameObject& volume = world.createObject("KeyVolume");
        volume.addComponent<BoxCollider>().isTrigger = true;
        trigger =
            &volume.addConfiguredComponent<game::KeyboardTrigger>([&](game::KeyboardTrigger& t) {
                t.keyboardTransform = key;
                t.lerpSpeed = lerpSpeed;
            });
        for (const char* name : {"Player", "PlayerHand"}) {
            engine::GameObject& part = world.createObject(name);
            part.setTag("Player");
            players.push_back(&part.addComponent<BoxCollider>());
        }
        stranger = &world.createObject("Crate").addComponent<BoxCollider>();
        // One frame runs before any trigger call, so the components are past their first frame
        // when a test begins.
        world.step(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }

    engine::World world{6};
    engine::Transform* key = nullptr;
    game::KeyboardTrigger* trigger = nullptr;
    std::vector<Collider*> players;
    Collider* stranger = nullptr;
};

TEST(KeyboardKey, TwoPlayerCollidersPressItOnceAndItRisesWhenBothHaveLeft) {
    KeyWorld s;
    s.trigger->OnTriggerEnter(*s.players[0]);
    s.trigger->OnTriggerEnter(*s.players[1]);
    EXPECT_EQ(s.trigger->playerContactCount, 2);
    EXPECT_EQ(s.trigger->PressCount(), 1);
    s.frames(120);
    // Exact equality needs the snap. Easing alone would leave about 1.5 x (11/12)^120, or 0.00004,
    // of the way after 120 frames.
    EXPECT_EQ(s.key->position(), Vec3(0, -1, 0)) << "snapped onto targetY";
    EXPECT_FALSE(s.trigger->moveCoroutine);

    s.trigger->OnTriggerExit(*s.players[0]);
    s.frames(30);
    EXPECT_EQ(s.key->position(), Vec3(0, -1, 0)) << "one collider is still on it";
    s.trigger->OnTriggerExit(*s.players[1]);
    s.frames(120);
    EXPECT_EQ(s.key->position(), Vec3(0, 0.5f, 0));
    EXPECT_EQ(s.trigger->PressCount(), 1);
}

TEST(KeyboardKey, MoreExitsThanEntriesNeverCountBelowZero) {
    KeyWorld s;
    // Were the count to reach -3, the next entry would make it -2 and would not be seen as the
    // first contact.
    for (int i = 0; i < 3; ++i) s.trigger->OnTriggerExit(*s.players[0]);
    EXPECT_EQ(s.trigger->playerContactCount, 0);
    s.trigger->OnTriggerEnter(*s.players[0]);
    EXPECT_EQ(s.trigger->playerContactCount, 1);
    EXPECT_EQ(s.trigger->PressCount(), 1) << "the first entry after them presses the key";
    s.frames(120);
    EXPECT_EQ(s.key->position().y, -1);
}

TEST(KeyboardKey, IgnoresCollidersThatAreNoPlayer) {
    KeyWorld s;
    s.trigger->OnTriggerEnter(*s.stranger);
    s.frames(30);
    EXPECT_EQ(s.trigger->playerContactCount, 0);
    EXPECT_EQ(s.key->position(), Vec3(0, 0.5f, 0));
    s.trigger->OnTriggerEnter(*s.players[0]);
    // The count is 1 here, so an exit that skipped the tag check would bring it to 0 and raise the
    // key.
    s.trigger->OnTriggerExit(*s.stranger);
    s.frames(120);
    EXPECT_EQ(s.key->position().y, -1) << "a stranger's exit does not release it";
}

TEST(KeyboardKey, SinksToTargetYFromWhereverItStartsEasingOut) {
    // Starts above and below targetY = -1: from 0.5 the first step leads to 0.375, while from -3
    // the key moves up, to about -2.83.
    for (const Vec3 start : {Vec3(2, 0.5f, -3), Vec3(0, 4, 0), Vec3(1, -3, 1)}) {
        SCOPED_TRACE(start.y);
        KeyWorld s(start);
        s.trigger->OnTriggerEnter(*s.players[0]);
        // Each step covers lerpSpeed x dt = 1/12 of the remaining way.
        const float expected = start.y + (-1 - start.y) / 12;
        EXPECT_NEAR(s.key->position().y, expected, 1e-5f) << "the first step runs at once";
        float gap = std::abs(s.key->position().y + 1);
        // Each gap is compared with the one measured before it, so rounding does not build up. The
        // absolute value lets the same check serve both directions.
        for (int i = 0; i < 10; ++i) {
            s.frames(1);
            const float next = std::abs(s.key->position().y + 1);
            EXPECT_NEAR(next, gap * 11 / 12, 1e-5f);
            gap = next;
        }
        s.frames(240);
        EXPECT_EQ(s.key->position(), Vec3(start.x, -1, start.z));
    }
}

TEST(KeyboardKey, AStepOfAtLeastTheWholeWayJumpsAndAReleaseInMidMoveTurnsBack) {
    KeyWorld fast({0, 0.5f, 0}, 60);  // 60 x 1/60 = 1
    fast.trigger->OnTriggerEnter(*fast.players[0]);
    EXPECT_EQ(fast.key->position().y, -1);
    fast.frames(1);
    // The key is already there after the entry call; the further frame lets the move end, and its
    // handle is empty afterwards.
    EXPECT_EQ(fast.key->position().y, -1);
    EXPECT_FALSE(fast.trigger->moveCoroutine);

    KeyWorld s;
    s.trigger->OnTriggerEnter(*s.players[0]);
    // The step at entry and five more leave 1.5 x (11/12)^6, about 0.89, of the way, so the key is
    // near -0.11 and clearly between its two ends.
    s.frames(5);
    const float midway = s.key->position().y;
    ASSERT_LT(midway, 0.5f);
    ASSERT_GT(midway, -1);
    s.trigger->OnTriggerExit(*s.players[0]);
    EXPECT_GT(s.key->position().y, midway) << "the rise starts from where the key was";
    s.frames(240);
    EXPECT_EQ(s.key->position(), Vec3(0, 0.5f, 0));
}

TEST(KeyboardKey, WithoutAKeyNothingHappens) {
    KeyWorld s;
    // The key is taken away after start-up, so its absence has to be noticed at the moment of
    // entry, before a press is counted or a move started.
    s.trigger->keyboardTransform = nullptr;
    s.trigger->OnTriggerEnter(*s.players[0]);
    s.frames(10);
    EXPECT_EQ(s.trigger->PressCount(), 0);
    EXPECT_FALSE(s.trigger->moveCoroutine);
}

// ---------------------------------------------------------------- arrow strip

TEST(ArrowStrip, ScrollsSpeedTimesElapsedWithoutWrappingEachStripOnItsOwnCopy) {
    for (const float frame : {0.25f, 1 / 60.0f, 1 / 30.0f}) {
        SCOPED_TRACE(frame);
        engine::World world(8);
        const auto shared = engine::render::Material::make({1, 1, 1, 1});
        std::vector<game::ArrowScroller*> strips;
        std::vector<engine::render::MeshRenderer*> renderers;
        for (const float speed : {1.0f, 2.0f}) {
            engine::GameObject& strip = world.createObject("Strip");
            renderers.push_back(&strip.addComponent<engine::render::MeshRenderer>());
            // Both strips start on the same material, so a scroll written to it directly would
            // show on the other strip and in the final check on the shared one.
            renderers.back()->material = shared;
            strips.push_back(&strip.addComponent<game::ArrowScroller>());
            strips.back()->speed = speed;
        }
        // Frames in 100 s: 400, 6000 or 3000. Rounding matters because 100 divided by a float such
        // as 1/60 can land just below the whole number, and truncation would then lose a frame.
        const int frames = static_cast<int>(std::lround(100 / frame));
        for (int i = 0; i < frames; ++i) world.step(frame);
        // Never wrapped; only the float sum of thousands of steps strays (quarter seconds add up
        // exactly).
        EXPECT_NEAR(strips[0]->offsetX, -100, 0.02f);
        EXPECT_NEAR(strips[1]->offsetX, -200, 0.04f);
        if (frame == 0.25f) {
            EXPECT_EQ(strips[0]->offsetX, -100);
        }
        for (int i = 0; i < 2; ++i) {
            // Compared exactly, since the material must carry the very value the component holds,
            // however far that has strayed from the ideal sum.
            EXPECT_EQ(renderers[i]->material->getTextureOffset("_MainTex"),
                      engine::Vec2(strips[i]->offsetX, 0));
            EXPECT_NE(renderers[i]->material, shared);
        }
        EXPECT_EQ(shared->textureOffset, engine::Vec2(0)) << "the shared asset is untouched";
    }
}

}  // namespace

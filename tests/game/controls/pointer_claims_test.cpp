/*
 * Checks how on-screen controls share fingers through a registry of claimed pointer ids. A press
 * that lands on a free pointer claims it for one control, and that control alone follows it until
 * the finger is lifted or the control is switched off, which frees the id again. Each scene has
 * its own registry, so claims in one world do not reach another. The tests queue presses, moves
 * and lifts on the scene's UI, run a frame, then compare the claims with the values that reached
 * the input state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/game/controls/controls_fixture.h"

namespace {

using namespace controlstest;  // ControlsScene, expectVec, Vec2, NO_POINTER, UIInputRegistry

TEST(UIInputRegistry, ClaimIsExclusiveAndReleaseOfAFreeIdDoesNothing) {
    UIInputRegistry registry;
    // The "no pointer" mark is the smallest 32-bit int, written as a subtraction because
    // 2147483648 does not fit an int literal. It has to differ from -1, which is a usable id here.
    EXPECT_EQ(NO_POINTER, -2147483647 - 1);
    EXPECT_FALSE(registry.IsClaimed(-1));
    EXPECT_TRUE(registry.Claim(-1));  // the left mouse button is a real pointer
    EXPECT_FALSE(registry.Claim(-1));
    EXPECT_TRUE(registry.IsClaimed(-1));
    // Id 4 was never claimed, so releasing it must leave the set with its one entry, -1.
    registry.Release(4);
    EXPECT_EQ(registry.ClaimedPointers.size(), 1u);
    registry.Release(-1);
    EXPECT_FALSE(registry.IsClaimed(-1));
    EXPECT_TRUE(registry.ClaimedPointers.empty());
}

TEST(PointerClaims, AFingerClaimedInOneWorldIsFreeInAnother) {
    ControlsScene first, second;
    // Both scenes use finger id 0 on purpose: a registry shared between worlds would make the
    // second press fail.
    first.ui.down(0, first.stickPoint({0.2f, 0}));
    first.ui.frame();
    ASSERT_TRUE(first.claims().IsClaimed(0));
    EXPECT_FALSE(second.claims().IsClaimed(0));

    second.ui.down(0, second.stickPoint({-0.2f, 0}));
    second.ui.frame();
    // The stick's output is 2.5 times the fraction of the container's size, so -0.2 gives -0.5
    // here and 0.2 gives 0.5 in the first world.
    expectVec(second.inputs->move, {-0.5f, 0}, "the other world's joystick takes the finger");
    expectVec(first.inputs->move, {0.5f, 0});
}

TEST(PointerClaims, ASecondFingerOnTheJoystickIsIgnoredUntilLiftedAndPressedAgain) {
    ControlsScene s;
    s.ui.down(0, s.stickPoint({0.2f, 0}));
    s.ui.frame();
    expectVec(s.inputs->move, {0.5f, 0});

    // Had finger 1 taken over, its last point would give (-1, 0.25), clearly different from the
    // (0.5, 0) that finger 0 holds.
    s.ui.down(1, s.stickPoint({-0.3f, 0}));
    s.ui.move(1, s.stickPoint({-0.4f, 0.1f}));
    s.ui.frame();
    expectVec(s.inputs->move, {0.5f, 0}, "second finger ignored");
    EXPECT_EQ(s.joystick->activePointerId, 0);
    EXPECT_FALSE(s.claims().IsClaimed(1));

    s.ui.up(0, s.stickPoint({0.2f, 0}));
    s.ui.frame();
    expectVec(s.inputs->move, {0, 0}, "first finger lifted");
    EXPECT_TRUE(s.claims().ClaimedPointers.empty());

    // Counting writes also catches a repeated value, which comparing the move vector alone would
    // miss.
    const int writes = s.moveWrites;
    s.ui.move(1, s.stickPoint({-0.2f, 0}));  // the ignored finger stays ignored
    s.ui.frame();
    EXPECT_EQ(s.moveWrites, writes);
    EXPECT_EQ(s.joystick->activePointerId, NO_POINTER);

    // A claim is made on a press and not on a move, so finger 1 has to go up and down again before
    // the free joystick takes it.
    s.ui.up(1, s.stickPoint({-0.2f, 0}));
    s.ui.down(1, s.stickPoint({-0.2f, 0}));
    s.ui.frame();
    expectVec(s.inputs->move, {-0.5f, 0}, "pressed again");
    EXPECT_EQ(s.joystick->activePointerId, 1);
}

TEST(PointerClaims, AClaimedPointerIsIgnoredByEveryControlAndTheLookArea) {
    struct Case {
        const char* target;
        // The point is found per scene because the joystick's place comes from the scene object;
        // the lambdas capture nothing, so they convert to plain function pointers.
        Vec2 (*point)(const ControlsScene&);
    };
    const Case cases[] = {
        {"joystick",
         [](const ControlsScene& s) {
             return s.stickPoint({0.3f, 0.2f});
         }},
        {"touch zone", [](const ControlsScene&) { return ControlsScene::kZoneCenter; }},
        {"button", [](const ControlsScene&) { return ControlsScene::kButtonCenter; }},
        {"look area",
         [](const ControlsScene&) {
             return Vec2{1500, 800};
         }},
    };
    for (const Case& c : cases) {
        ControlsScene s;
        // Values that differ from zero make even a stray reset visible: a joystick lift would send
        // (0, 0) over the (9, 9).
        s.inputs->move = {9, 9};
        s.inputs->look = {7, 7};
        // The claim must stand before the press, because the press is when a control looks for a
        // free pointer.
        s.claims().Claim(5);  // owned elsewhere

        const Vec2 p = c.point(s);
        s.ui.down(5, p);
        // Press, drag and lift each get their own frame, so a control reacting to just one of them
        // is still caught.
        s.ui.frame();
        s.ui.move(5, p + Vec2{40, 30});
        s.ui.frame();
        s.ui.up(5, p + Vec2{40, 30});
        s.ui.frame();

        SCOPED_TRACE(c.target);
        EXPECT_EQ(s.joystick->activePointerId, NO_POINTER);
        EXPECT_EQ(s.zone->activePointerId, NO_POINTER);
        EXPECT_EQ(s.button->activePointerId, NO_POINTER);
        EXPECT_EQ(s.look->pointerId(), NO_POINTER);
        expectVec(s.inputs->move, {9, 9});
        expectVec(s.inputs->look, {7, 7});
        EXPECT_TRUE(s.buttonStates.empty());
        EXPECT_TRUE(s.zoneValues.empty());
        EXPECT_TRUE(s.claims().IsClaimed(5)) << "only its owner releases a claim";
    }
}

TEST(PointerClaims, DisablingAHeldControlReleasesTheFingerAndSendsNothing) {
    struct Case {
        const char* name;
        bool deactivateObject;  // otherwise the component is disabled
        bool joystick;          // otherwise the button
    };
    const Case cases[] = {
        {"disabled joystick", false, true},
        {"deactivated joystick", true, true},
        {"disabled button", false, false},
        {"deactivated button", true, false},
    };
    for (const Case& c : cases) {
        ControlsScene s;
        SCOPED_TRACE(c.name);
        // The two pointer types have no common type for the conditional operator, so both are cast
        // to the base class first.
        engine::Component* control = c.joystick ? static_cast<engine::Component*>(s.joystick)
                                                : static_cast<engine::Component*>(s.button);
        const Vec2 p = c.joystick ? s.stickPoint({0.4f, 0}) : ControlsScene::kButtonCenter;
        s.ui.down(2, p);
        s.ui.frame();
        ASSERT_TRUE(s.claims().IsClaimed(2));

        // Taken after the press, so the later comparison covers just the disabling and the late
        // lift.
        const int writes = s.moveWrites;
        if (c.deactivateObject)
            control->gameObject().setActive(false);
        else
            control->setEnabled(false);
        // No frame runs between switching off and these checks: the claim and the active pointer
        // are given up at once.
        EXPECT_FALSE(s.claims().IsClaimed(2));
        EXPECT_EQ(s.joystick->activePointerId, NO_POINTER);
        EXPECT_EQ(s.button->activePointerId, NO_POINTER);

        // The lift reaches a control that is already off and must not send a closing zero or
        // false.
        s.ui.up(2, p);
        s.ui.frame();
        // The input state keeps the last value; the knob stays deflected.
        if (c.joystick) {
            EXPECT_EQ(s.moveWrites, writes);
            // The press at 0.4 of the width gave 0.4 * 2.5 = 1 and a knob offset of 50, and both
            // outlive the disabling.
            expectVec(s.inputs->move, {1, 0});
            expectVec(s.knob(), {50, 0});
        } else {
            // A single true with no false after it shows that the release was not sent, so jump
            // stays on.
            EXPECT_EQ(s.buttonStates, std::vector<bool>{true});
            EXPECT_TRUE(s.inputs->jump);
        }
    }
}

TEST(PointerClaims, DisablingAHeldTouchZoneReleasesTheFingerAndSendsNothing) {
    ControlsScene s;
    s.ui.down(0, ControlsScene::kZoneCenter);
    s.ui.move(0, ControlsScene::kZoneCenter + Vec2{50, 0});
    s.ui.frame();
    // The one value comes from the drag, as a press alone sends nothing; the count must still be 1
    // after the disabling and the lift.
    ASSERT_EQ(s.zoneValues.size(), 1u);
    s.zone->setEnabled(false);
    EXPECT_FALSE(s.claims().IsClaimed(0));
    EXPECT_EQ(s.zone->activePointerId, NO_POINTER);
    s.ui.up(0, ControlsScene::kZoneCenter + Vec2{50, 0});
    s.ui.frame();
    EXPECT_EQ(s.zoneValues.size(), 1u);
    EXPECT_TRUE(s.zone->handleRect->gameObject().activeSelf()) << "the marker is left as it was";
}

TEST(PointerClaims, FingersOnDifferentControlsWorkTogether) {
    ControlsScene s;
    s.ui.down(0, s.stickPoint({0, 0.4f}));
    s.ui.down(1, ControlsScene::kButtonCenter);
    s.ui.down(2, {1500, 800});
    s.ui.frame();
    // The look finger has to move to produce a value. Only the sign is checked, so the test does
    // not depend on the look sensitivity.
    s.ui.move(2, {1510, 800});
    s.ui.frame();
    expectVec(s.inputs->move, {0, 1});
    EXPECT_TRUE(s.inputs->jump);
    EXPECT_GT(s.inputs->look.x, 0);
    // One claim for each finger: stick 0, button 1 and look area 2.
    EXPECT_EQ(s.claims().ClaimedPointers, (std::set<int>{0, 1, 2}));

    s.ui.up(1, ControlsScene::kButtonCenter);
    s.ui.frame();
    EXPECT_FALSE(s.inputs->jump);
    EXPECT_EQ(s.buttonStates, (std::vector<bool>{true, false}));
    EXPECT_EQ(s.clicks, 1);
    expectVec(s.inputs->move, {0, 1}, "the stick is still held");
}

}  // namespace

// Waypoint wanderers: how a manager hands out waypoints and binds followers, and how a follower
// walks, arrives and chooses, stepped frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/props/waypoint_follower.h"
#include "game/props/waypoint_manager.h"

namespace {

using engine::Transform;
using engine::Vec3;
using game::WaypointFollower;
using game::WaypointManager;

constexpr float kFrame = 1.0f / 60.0f;

// Gives each test a fresh world with helpers that fill it. The references they return belong to
// objects the world owns, so they are good only while that object lives. Nothing moves until
// frames() is called.
class Wanderers : public ::testing::Test {
protected:
    // The parent is attached before the position is set, so the position is applied with the
    // hierarchy already in place.
    Transform& point(const char* name, Vec3 position, Transform* parent = nullptr) {
        auto& object = world.createObject(name);
        if (parent) object.transform().setParent(parent, false);
        object.transform().setPosition(position);
        return object.transform();
    }
    // A manager over the given waypoints (objects of their own), at `at`.
    WaypointManager& manager(std::vector<Vec3> positions, Vec3 at = Vec3{0},
                             std::vector<engine::Ref<Transform>> characters = {}) {
        // The waypoint objects are created before the manager, in the order of the positions, so
        // waypoints[i] in a test is the i-th position given.
        std::vector<engine::Ref<Transform>> waypoints;
        for (Vec3 p : positions) waypoints.emplace_back(&point("Waypoint", p));
        auto& object = world.createObject("Manager");
        object.transform().setPosition(at);
        // The lists are handed over in the configuring callback because the manager reads them
        // while it is being added: characters are already bound when this call returns, without a
        // frame. Lists filled in afterwards would miss that.
        return object.addConfiguredComponent<WaypointManager>([&](WaypointManager& m) {
            m.waypoints = std::move(waypoints);
            m.characters = std::move(characters);
        });
    }
    Transform& character(Vec3 at) { return point("Character", at); }
    // The follower starts without a manager. It gets one either from a manager that lists or
    // registers it, or by looking for one itself once frames run. A speed of 0 stands for "not
    // set" when a manager binds it.
    WaypointFollower& follower(Vec3 at, float speed = 2) {
        auto& f = character(at).gameObject().addComponent<WaypointFollower>();
        f.moveSpeed = speed;
        return f;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }

    engine::World world{7};
};

TEST_F(Wanderers, RandomWaypointAvoidsTheExcludedOneWithinEightDraws) {
    WaypointManager& m = manager({{0, 0, 0}, {4, 0, 0}});
    Transform* a = m.waypoints[0].get();
    Transform* b = m.waypoints[1].get();
    int repeats = 0;
    constexpr int kCalls = 4000;
    for (int i = 0; i < kCalls; ++i) repeats += m.GetRandomWaypoint(a) == a;
    // Eight draws that all hit the excluded one: (1/2)^8 of the calls, about 16 in 4000. None
    // would mean it draws until it succeeds; many would mean it does not avoid it at all.
    EXPECT_GT(repeats, 0);
    EXPECT_LT(repeats, 45);
    int picksOfB = 0;
    // With nothing excluded each waypoint should come up about 200 times in 400. The standard
    // deviation is 10, so the limits of 150 and 250 lie five deviations out.
    for (int i = 0; i < 400; ++i) picksOfB += m.GetRandomWaypoint(nullptr) == b;
    EXPECT_GT(picksOfB, 150) << "both are drawn when nothing is excluded";
    EXPECT_LT(picksOfB, 250);
}

TEST_F(Wanderers, QueriesOnEmptyAndSingleAndVanishedWaypoints) {
    WaypointManager& empty = manager({});
    EXPECT_EQ(empty.GetRandomWaypoint(nullptr), nullptr);
    EXPECT_EQ(empty.GetClosestWaypoint({0, 0, 0}), nullptr);

    WaypointManager& one = manager({{1, 0, 1}});
    Transform* only = one.waypoints[0].get();
    EXPECT_EQ(one.GetRandomWaypoint(only), only) << "the only one, even when excluded";

    // Two equally near on either side, and one right above that is nearest horizontally only.
    WaypointManager& three = manager({{-3, 0, 0}, {3, 0, 0}, {0, 4, 1}});
    EXPECT_EQ(three.GetClosestWaypoint({0, 0, 0}), three.waypoints[0].get())
        << "straight-line distance, and the earlier of equals";
    // The entry stays in the list after its object is gone; only the reference in it turns null.
    // Indices 1 and 2 therefore still name the same waypoints.
    world.destroy(three.waypoints[0]->gameObject());
    EXPECT_EQ(three.GetClosestWaypoint({0, 0, 0}), three.waypoints[1].get())
        << "a destroyed waypoint is never the closest";
    // The destroyed entry reads as none: drawn again when none is excluded, returned otherwise.
    int noneWhileExcludingNone = 0, noneWhileExcludingOne = 0;
    // Excluding null makes the dead entry the excluded one, so null comes back only if all eight
    // draws hit it, (1/3)^8 or about 1 call in 6561. Excluding waypoint 1 leaves the dead entry
    // and waypoint 2 equally likely, so about 150 of the 300 calls give null.
    for (int i = 0; i < 300; ++i) {
        noneWhileExcludingNone += three.GetRandomWaypoint(nullptr) == nullptr;
        noneWhileExcludingOne += three.GetRandomWaypoint(three.waypoints[1].get()) == nullptr;
    }
    EXPECT_EQ(noneWhileExcludingNone, 0);
    EXPECT_GT(noneWhileExcludingOne, 50);
}

TEST_F(Wanderers, FollowerAlternatesBetweenTwoWaypoints) {
    manager({{0, 0, 0}, {3, 0, 0}});
    WaypointFollower& f = follower({0, 0, 0}, 3);
    std::vector<Transform*> reached;
    Transform* walkingTo = nullptr;
    int standingFrames = 0;
    Vec3 last = f.transform().position();
    for (int i = 0; i < 60 * 30; ++i) {
        world.step(kFrame);
        // A change of target is taken as arrival at the previous one. The first change, from no
        // target to the first choice, has no previous waypoint and is not recorded.
        if (f.Target() != walkingTo) {
            if (walkingTo) reached.push_back(walkingTo);
            walkingTo = f.Target();
        }
        // Exact comparison is intended: a frame counts as standing only if the position did not
        // change at all.
        standingFrames += f.transform().position() == last;
        last = f.transform().position();
    }
    ASSERT_GT(reached.size(), 20u) << "one leg of 3 m takes about a second";
    for (std::size_t i = 1; i < reached.size(); ++i)
        EXPECT_NE(reached[i], reached[i - 1]) << "the legs alternate, arrival " << i;
    EXPECT_EQ(f.ArrivalCount(), static_cast<int>(reached.size()));
    // Each arrival costs the frame that chooses the next waypoint. Choosing the one just reached
    // again would cost more (half of the choices, without the exclusion), except in the rare case
    // that all eight draws hit it.
    EXPECT_LE(standingFrames, static_cast<int>(reached.size()) + 2);
    EXPECT_EQ(f.transform().position().y, 0);
}

TEST_F(Wanderers, FollowerWithOneWaypointReachesItAndStandsOnIt) {
    manager({{2, 0, 0}});
    WaypointFollower& f = follower({0, 0, 0}, 2);
    frames(90);  // 2 m at 2 m/s: there within the second
    const Vec3 standing = f.transform().position();
    // The follower stops once it is within arriveDistance, not on the point itself. The extra
    // allowance is two frames of travel, 2 / 60 * 2 or about 0.07 m.
    EXPECT_NEAR(standing.x, 2, f.arriveDistance + 2 * kFrame * f.moveSpeed);
    frames(120);
    EXPECT_EQ(f.transform().position(), standing) << "it stands still on its waypoint";
    EXPECT_EQ(f.Target(), f.manager->waypoints[0].get()) << "and keeps choosing it";
    // Choosing the same waypoint again while already standing on it must not raise the count, or
    // it would grow with the frames.
    EXPECT_EQ(f.ArrivalCount(), 1) << "standing on it is one arrival";
}

TEST_F(Wanderers, ArrivalIsMeasuredHorizontallyAndHeightNeverChanges) {
    manager({{0, 5, 0.1f}, {6, -4, 0}});
    WaypointFollower& f = follower({0, 0, 0}, 2);
    frames(1);  // first frame: the target is chosen (start), then the step
    ASSERT_NE(f.Target(), nullptr);
    // Whichever it chose first, the walk to the far one stays at height 0, and the one 5 m
    // above is reached while standing 0.1 m from it horizontally.
    int arrivalsAbove = 0;
    // Needs a target that stays set from here on, since the loop reads the position of the one
    // just left.
    Transform* walkingTo = f.Target();
    for (int i = 0; i < 60 * 30; ++i) {
        world.step(kFrame);
        ASSERT_EQ(f.transform().position().y, 0);
        if (f.Target() != walkingTo) {
            // Only the waypoint at height 5 has a positive y. A leg of 6 m at 2 m/s takes 3 s, so
            // 30 s hold about ten legs, half of them ending there.
            arrivalsAbove += walkingTo->position().y > 0;
            walkingTo = f.Target();
        }
    }
    EXPECT_GE(arrivalsAbove, 3) << "a 3D distance would never reach the one above";
}

TEST_F(Wanderers, BindingGivesUnsetSpeedsAVariedSpeedAndKeepsSetOnes) {
    std::vector<engine::Ref<Transform>> characters;
    std::vector<WaypointFollower*> unset;
    // Two hundred draws make the spread checks below dependable: if the draw is even over 1.5 to
    // 2.5, the chance that none falls in the lowest tenth is 0.9^200, practically nil.
    for (int i = 0; i < 200; ++i) {
        WaypointFollower& f = follower({0, 0, 0}, 0);
        unset.push_back(&f);
        characters.emplace_back(&f.transform());
    }
    WaypointFollower& fast = follower({0, 0, 0}, 7);
    characters.emplace_back(&fast.transform());
    Transform& bare = character({0, 0, 0});
    characters.emplace_back(&bare);
    characters.emplace_back(nullptr);  // a missing entry is skipped
    // Created last, so that every follower and the bare character exist when it binds its list. No
    // frame is run; the checks read what binding alone has done.
    WaypointManager& m = manager({{1, 0, 0}}, Vec3{0}, characters);

    // Both start outside the expected range on the far side, so the first follower replaces them.
    float lowest = 10, highest = 0;
    for (WaypointFollower* f : unset) {
        EXPECT_EQ(f->manager.get(), &m);
        lowest = std::min(lowest, f->moveSpeed);
        highest = std::max(highest, f->moveSpeed);
    }
    EXPECT_GE(lowest, 1.5f);
    EXPECT_LE(highest, 2.5f);
    EXPECT_LT(lowest, 1.6f) << "the whole spread is used";
    EXPECT_GT(highest, 2.4f);
    EXPECT_EQ(fast.moveSpeed, 7) << "a positive speed is kept";
    WaypointFollower* added = bare.gameObject().getComponent<WaypointFollower>();
    ASSERT_NE(added, nullptr) << "a character without a follower gets one";
    // The added follower comes with a positive speed of its own, and binding replaces only speeds
    // that are not set.
    EXPECT_EQ(added->moveSpeed, 2) << "a new follower's own speed, not a drawn one";
    EXPECT_EQ(added->manager.get(), &m);
}

TEST_F(Wanderers, DrawnSpeedNeverFallsBelowAHundredth) {
    WaypointFollower& f = follower({0, 0, 0}, 0);
    WaypointManager& m = manager({{1, 0, 0}});
    m.defaultMoveSpeed = 0.2f;
    // The variance is wider than the base speed of 0.2, so a draw without a floor could come out
    // at zero or below, and the follower would not walk.
    m.speedVariance = 1;
    for (int i = 0; i < 100; ++i) {
        // Reset each round, because binding keeps a positive speed: without this only the first
        // round would draw.
        f.moveSpeed = 0;
        m.RegisterCharacter(&f.transform(), true);
        EXPECT_GE(f.moveSpeed, 0.01f);
    }
}

TEST_F(Wanderers, FollowerThatFindsItsManagerKeepsSpeedZeroAndStands) {
    manager({{5, 0, 0}}, {100, 0, 0});
    // The far manager is created first, so taking the first one found would fail here. Finding a
    // manager this way also differs from being bound by one: no speed is drawn, so 0 stays 0 and
    // the follower stands.
    WaypointManager& near = manager({{-5, 0, 0}}, {1, 0, 0});
    WaypointFollower& f = follower({0, 0, 0}, 0);
    frames(60);
    EXPECT_EQ(f.manager.get(), &near) << "the nearest manager";
    EXPECT_EQ(f.moveSpeed, 0);
    EXPECT_EQ(f.transform().position(), Vec3(0));
}

TEST_F(Wanderers, FollowerWithoutAnyManagerNeverMoves) {
    WaypointFollower& f = follower({0, 0, 0}, 2);
    frames(30);
    EXPECT_FALSE(f.manager);
    EXPECT_EQ(f.Target(), nullptr);
    manager({{3, 0, 0}});  // one appears: the follower finds it on its next frame
    // Being without a manager is not final. The follower keeps looking, so a manager added later
    // is picked up and the walk begins.
    frames(2);
    EXPECT_TRUE(f.manager);
    EXPECT_GT(f.transform().position().x, 0);
}

TEST_F(Wanderers, RegisterCharacterListsOnceAndBindsEveryTimeItIsAsked) {
    WaypointManager& m = manager({{1, 0, 0}});
    WaypointFollower& f = follower({0, 0, 0}, 0);
    // The flag decides about binding only; the character is listed either way. The next call shows
    // that being listed already does not stop a later bind, which then draws a speed because it is
    // still 0.
    m.RegisterCharacter(&f.transform(), false);
    EXPECT_EQ(m.characters.size(), 1u);
    EXPECT_FALSE(f.manager) << "listed, not bound";
    EXPECT_EQ(f.moveSpeed, 0);

    m.RegisterCharacter(&f.transform(), true);
    EXPECT_EQ(m.characters.size(), 1u) << "not listed twice";
    EXPECT_EQ(f.manager.get(), &m) << "but bound when asked";
    EXPECT_GT(f.moveSpeed, 0);

    m.RegisterCharacter(nullptr, true);
    EXPECT_EQ(m.characters.size(), 1u);
}

TEST_F(Wanderers, WaypointsComeFromTheRootsDirectChildrenWhenTheListIsEmpty) {
    Transform& root = point("Root", {0, 0, 0});
    Transform& first = point("First", {1, 0, 0}, &root);
    // Sits below First, not directly below the root, so a search through all descendants would
    // wrongly give three waypoints.
    point("Grandchild", {9, 0, 0}, &first);
    Transform& second = point("Second", {2, 0, 0}, &root);
    auto& withRoot = world.createObject("WithRoot")
                         .addConfiguredComponent<WaypointManager>(
                             [&](WaypointManager& m) { m.waypointsRoot = &root; });
    ASSERT_EQ(withRoot.waypoints.size(), 2u);
    EXPECT_EQ(withRoot.waypoints[0].get(), &first);
    EXPECT_EQ(withRoot.waypoints[1].get(), &second);

    // No root is set here, so the manager falls back to its own transform. The child must exist
    // before the component is added, because the list is filled during that call.
    auto& own = world.createObject("Own");
    point("Child", {3, 0, 0}, &own.transform());
    EXPECT_EQ(own.addComponent<WaypointManager>().waypoints.size(), 1u) << "its own children";

    auto& off = world.createObject("Off");
    point("Child", {3, 0, 0}, &off.transform());
    auto& unpopulated = off.addConfiguredComponent<WaypointManager>(
        [](WaypointManager& m) { m.populateFromChildrenAtStart = false; });
    EXPECT_TRUE(unpopulated.waypoints.empty());
}

TEST_F(Wanderers, RandomStartDelayHoldsTheFirstChoice) {
    manager({{5, 0, 0}});
    WaypointFollower& f = follower({0, 0, 0}, 2);
    // Set before the first frame, when the follower would otherwise choose its target at once.
    f.randomStartDelay = true;
    f.startDelayMin = 0.4f;
    f.startDelayMax = 0.5f;
    // 20 frames are 0.33 s, short of the 0.4 s minimum. The 15 more below make 0.58 s, past the
    // 0.5 s maximum, so both checks hold whatever delay is drawn.
    frames(20);  // a third of a second
    EXPECT_EQ(f.Target(), nullptr);
    frames(15);
    EXPECT_NE(f.Target(), nullptr);
}

TEST_F(Wanderers, FollowerTurnsTowardsWhereItWalks) {
    // The waypoint is 10 m away, so after one second at 1 m/s the follower is still walking.
    // Having started at the origin, its position is also its direction of travel, (-0.6, 0, -0.8),
    // and a dot product above 0.99 means facing within about 8 degrees of it.
    manager({{-6, 0, -8}});
    WaypointFollower& f = follower({0, 0, 0}, 1);
    frames(60);
    const Vec3 heading = engine::math::normalizedOrZero(f.transform().position());
    EXPECT_GT(glm::dot(f.transform().forward(), heading), 0.99f);
}

// The frame's step as plainly as it can be written: the follower's kept facing and skipped
// repeats of a turn must come to the same poses, bit for bit.
void plainStep(Transform& own, const Transform& target, const WaypointFollower& f, float dt) {
    const Vec3 position = own.position();
    Vec3 offset = target.position() - position;
    offset.y = 0;
    const float distance = glm::length(offset);
    if (distance <= f.arriveDistance) return;
    const Vec3 direction = distance > 1e-5f ? offset / distance : Vec3{0};
    own.setPosition(position + direction * f.moveSpeed * dt);
    if (glm::dot(offset, offset) > 0.0001f) {
        const engine::Quat facing = engine::math::lookRotation(direction);
        own.setRotation(engine::math::slerp(own.rotation(), facing, std::min(dt * 8.0f, 1.0f)));
    }
}

TEST_F(Wanderers, FollowerPosesAreThePlainStepsToTheBit) {
    // Under a moved and turned parent, as in a course; its twin is stepped by plainStep. Along
    // the way the parent turns and moves, both characters are turned by someone else, and the
    // frame time changes.
    auto& course = world.createObject("Course").transform();
    course.setPosition({3.5f, 0.25f, -1.75f});
    course.setRotation(engine::math::fromEuler(0, 37, 0));
    WaypointManager& m = manager({{-6, 0, -8}, {7, 0, 2}, {1, 0, 9}});
    for (auto& w : m.waypoints) w->setParent(&course, false);
    WaypointFollower& f = follower({0.5f, 0, 0.5f}, 2.5f);
    f.transform().setParent(&course, false);
    Transform& twin = character({0.5f, 0, 0.5f});
    twin.setParent(&course, false);
    auto sameBits = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };

    world.step(kFrame);  // Start chooses the first waypoint, Update walks the first step
    plainStep(twin, *f.Target(), f, kFrame);
    int turnedFrames = 0;
    for (int i = 1; i < 1500; ++i) {
        if (i == 200) course.setRotation(engine::math::fromEuler(0, -20, 0));
        if (i == 400) course.setPosition({-2, 0, 4});
        if (i == 500)
            for (Transform* t : {&f.transform(), &twin})
                t->setRotation(engine::math::fromEuler(0, 170, 0));
        const float dt = i >= 600 && i < 700 ? 1.0f / 30.0f : kFrame;
        Transform* target = f.Target();
        const engine::Quat before = twin.localRotation();
        world.step(dt);
        if (target && f.Target() == target) plainStep(twin, *target, f, dt);
        turnedFrames += !sameBits(before, twin.localRotation());
        ASSERT_TRUE(sameBits(f.transform().localPosition(), twin.localPosition())) << "frame " << i;
        ASSERT_TRUE(sameBits(f.transform().localRotation(), twin.localRotation())) << "frame " << i;
    }
    EXPECT_GT(f.ArrivalCount(), 3);
    EXPECT_GT(turnedFrames, 500);
}

}  // namespace

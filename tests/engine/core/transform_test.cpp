/*
 * Checks that transforms in a parent tree report the right world pose, active state and change
 * stamps after each change made to them or above them. A test builds a small tree of named objects
 * in a world of its own, alters it step by step and asks the lowest transform what it now sees.
 * Some expectations are positions worked out by hand; one test instead recomputes the pose from
 * the local values and compares the bits. Steps inside a test build on each other, so the expected
 * numbers hold only in the order written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"

namespace {

using engine::Vec3;
using engine::math::fromEuler;

// The tolerance is absolute and applies to each axis on its own. It absorbs the rounding of a 90
// degree turn, whose cosine in float is not exactly 0.
void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class Transforms : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so no test sees the objects or the
    // stamps of another.
    engine::World world;
    engine::Transform& make(const char* name) { return world.createObject(name).transform(); }
};

TEST_F(Transforms, WorldPoseComposesThroughParents) {
    auto& parent = make("parent");
    auto& child = make("child");
    parent.setPosition({1, 0, 0});
    parent.setRotation(fromEuler(0, 90, 0));
    child.setParent(&parent, false);
    child.setLocalPosition({0, 0, 2});  // two metres ahead of a parent that faces +x
    // The 90 degree yaw carries the child's local +z onto world +x, so x is 1 + 2 = 3 and z
    // returns to 0.
    expectNear(child.position(), {3, 0, 0});
    EXPECT_NEAR(engine::math::eulerYaw(child.rotation()), 90.0f, 1e-3f);
    expectNear(child.forward(), {1, 0, 0});
}

// World poses are kept between asks; any change on the way to the root (a grandparent moving or
// turning, a re-parent, a scale taken over from a new parent) shows in the next ask.
TEST_F(Transforms, KeptWorldPosesFollowEveryChangeAboveThem) {
    auto& top = make("top");
    auto& middle = make("middle");
    auto& leaf = make("leaf");
    middle.setParent(&top, false);
    leaf.setParent(&middle, false);
    leaf.setLocalPosition({0, 0, 1});
    // These first asks come before any change on purpose: they give the leaf a world pose that the
    // changes below must replace.
    expectNear(leaf.position(), {0, 0, 1});
    expectNear(leaf.transformPoint({0, 0, 1}), {0, 0, 2});

    top.setPosition({5, 0, 0});
    expectNear(leaf.position(), {5, 0, 1});
    top.setRotation(fromEuler(0, 90, 0));
    // The turn takes the leaf's offset (0, 0, 1) to (1, 0, 0), which is added to the top's (5, 0,
    // 0).
    expectNear(leaf.position(), {6, 0, 0});
    EXPECT_NEAR(engine::math::eulerYaw(leaf.rotation()), 90.0f, 1e-3f);
    expectNear(leaf.inverseTransformPoint({6, 0, 0}), {0, 0, 0});

    auto& scaled = make("scaled");
    scaled.setLocalScale({2, 2, 2});
    middle.setParent(&scaled, true);  // keeps its world pose: takes a local scale of 0.5
    expectNear(leaf.position(), {6, 0, 0});
    // Under the scale of 2 the middle held its world x of 5 with a local x of 2.5. At 4 that
    // becomes 10, and its world scale becomes 4 * 0.5 = 2, so the leaf's offset of 1 counts
    // double: 10 + 2 = 12.
    scaled.setLocalScale({4, 4, 4});
    expectNear(leaf.position(), {12, 0, 0});
    expectNear(leaf.inverseTransformPoint({12, 0, 0}), {0, 0, 0});
    // The leaf's parents are moved, turned and scaled by now, so this only reads back right if the
    // world position is taken through the inverse of the whole chain.
    leaf.setPosition({1, 2, 3});
    expectNear(leaf.position(), {1, 2, 3});
}

// The world pose worked out from scratch: the product of every local matrix from the root down.
engine::Mat4 composedMatrix(const engine::Transform& t) {
    // A point is scaled first, then turned, then moved. The order of the products also matters for
    // the bits, since float matrix products grouped differently round differently.
    const engine::Mat4 local = glm::translate(engine::Mat4(1.0f), t.localPosition()) *
                               glm::mat4_cast(t.localRotation()) *
                               glm::scale(engine::Mat4(1.0f), t.localScale());
    return t.parent() ? composedMatrix(*t.parent()) * local : local;
}
engine::Quat composedRotation(const engine::Transform& t) {
    // Normalises once per level on the way down and returns a root's rotation as it is stored. A
    // single normalise at the end would round differently and fail the comparison to the bit.
    return t.parent() ? glm::normalize(composedRotation(*t.parent()) * t.localRotation())
                      : t.localRotation();
}
template <class T>
bool sameBits(const T& a, const T& b) {
    // Stricter than ==: 0.0 and -0.0 count as different. It suits only types without padding, such
    // as the float vectors, quaternions and matrices passed here.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Kept values and the shortcuts taken in working them out (a point through the matrix without
// its fourth row, the parent's kept inverse rotation) give what the full computation gives, to
// the bit, through every kind of change above a transform and in any order of asks.
TEST_F(Transforms, KeptWorldPosesAreTheComputedOnesToTheBit) {
    auto& top = make("top");
    auto& middle = make("middle");
    auto& leaf = make("leaf");
    middle.setParent(&top, false);
    leaf.setParent(&middle, false);
    auto& other = make("other");
    // Posed before anything is parented to it, with a turn about all three axes, so that the later
    // re-parenting has to work through a rotation that is not a simple one.
    other.setPosition({-3.3f, 0.7f, 9.1f});
    other.setRotation(fromEuler(10, -70, 5));

    auto expectComputed = [&](const char* after) {
        // The leaf must have a parent whenever this runs, as the pointer is dereferenced; each
        // change listed below leaves it one. Setting the leaf's own pose does not alter this
        // matrix, so it also serves the setPosition check further down.
        const engine::Mat4 parentMatrix = composedMatrix(*leaf.parent());
        EXPECT_TRUE(
            sameBits(leaf.position(), Vec3(parentMatrix * engine::Vec4(leaf.localPosition(), 1))))
            << after;
        EXPECT_TRUE(sameBits(leaf.rotation(), composedRotation(leaf))) << after;
        EXPECT_TRUE(sameBits(leaf.localToWorld(), composedMatrix(leaf))) << after;
        const Vec3 point{0.3f, -1.7f, 2.9f};
        EXPECT_TRUE(sameBits(leaf.transformPoint(point),
                             Vec3(composedMatrix(leaf) * engine::Vec4(point, 1))))
            << after;
        EXPECT_TRUE(sameBits(leaf.inverseTransformPoint(point),
                             Vec3(glm::inverse(composedMatrix(leaf)) * engine::Vec4(point, 1))))
            << after;

        // The second half goes the other way: it sets a world pose and checks the local values
        // that come out of it.
        const Vec3 target{1.234f, -5.678f, 9.1011f};
        const engine::Quat facing = fromEuler(12, 200, -7);
        const engine::Quat parentRotation = composedRotation(*leaf.parent());
        const Vec3 oldPosition = leaf.localPosition();
        const engine::Quat oldRotation = leaf.localRotation();
        leaf.setPosition(target);
        leaf.setRotation(facing);
        EXPECT_TRUE(sameBits(leaf.localPosition(),
                             Vec3(glm::inverse(parentMatrix) * engine::Vec4(target, 1))))
            << after;
        EXPECT_TRUE(
            sameBits(leaf.localRotation(), glm::normalize(glm::inverse(parentRotation) * facing)))
            << after;
        // Puts back the saved local values, not a world pose. A trip through the parent's inverse
        // would round, and the next call would start from a slightly different leaf.
        leaf.setLocalPosition(oldPosition);
        leaf.setLocalRotation(oldRotation);
    };
    // The changes add up: each starts from the tree the one before left behind, so reordering them
    // gives other cases.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing yet", [] {}},
        {"the leaf's local pose",
         [&] {
             leaf.setLocalPosition({0.1f, 0.2f, 1.3f});
             leaf.setLocalRotation(fromEuler(3, 33, 0));
         }},
        {"the top moving",
         [&] {
             top.setPosition({5.5f, 0.25f, -2.75f});
         }},
        {"the leaf moving alone",
         [&] {
             leaf.setLocalPosition({-0.4f, 2.5f, 0.6f});
         }},
        {"the top turning", [&] { top.setRotation(fromEuler(0, 90.5f, 0)); }},
        {"the top turning back and the leaf moving",
         [&] {
             // The top's rotation and the leaf's local position are both back to earlier values,
             // but the top has moved since, so a world pose kept from that time would be wrong.
             top.setRotation(fromEuler(0, 0, 0));
             leaf.setLocalPosition({0.1f, 0.2f, 1.3f});
         }},
        {"the middle scaled",
         [&] {
             // With an uneven scale the matrix no longer holds a plain rotation, which is why
             // rotation() is compared with a product of quaternions and not with the matrix.
             middle.setLocalScale({1.5f, 0.5f, 2});
         }},
        {"the middle turning",
         [&] {
             middle.setLocalEulerAngles({20, 10, -30});
         }},
        {"the leaf's world pose",
         [&] {
             leaf.setPosition({7, 8, 9});
             leaf.setRotation(fromEuler(0, -45, 0));
         }},
        {"the middle re-parented keeping its pose", [&] { middle.setParent(&other, true); }},
        {"the middle re-parented keeping its locals", [&] { middle.setParent(&top, false); }},
        {"the leaf re-parented", [&] { leaf.setParent(&other, true); }},
        {"nothing", [] {}},
    };
    for (const auto& [name, change] : changes) {
        change();
        expectComputed(name);
        // Asked again with nothing changed: the kept values.
        expectComputed(name);
    }
}

TEST_F(Transforms, ReparentingKeepsWorldOrLocalValues) {
    auto& parent = make("parent");
    parent.setPosition({0, 5, 0});
    auto& kept = make("kept");
    kept.setPosition({1, 1, 1});
    kept.setParent(&parent, true);
    expectNear(kept.position(), {1, 1, 1});
    // To stay at world y 1 under a parent at y 5, the local y has to become 1 - 5 = -4.
    expectNear(kept.localPosition(), {1, -4, 1});

    auto& local = make("local");
    local.setLocalPosition({1, 1, 1});
    local.setParent(&parent, false);
    expectNear(local.localPosition(), {1, 1, 1});
    // Here the local values stay, so the parent's height is added: 1 + 5 = 6.
    expectNear(local.position(), {1, 6, 1});

    local.setParent(nullptr, true);
    expectNear(local.position(), {1, 6, 1});
    // Only the first object is left; the detached one must be gone from the parent's list as well.
    EXPECT_TRUE(parent.children().size() == 1);
}

TEST_F(Transforms, ParentingUnderAnInactiveObjectDeactivatesInHierarchy) {
    auto& parent = make("parent");
    auto& child = make("child");
    parent.gameObject().setActive(false);
    child.setParent(&parent);
    // The object's own switch stays on; only the combined state follows the parent.
    EXPECT_TRUE(child.gameObject().activeSelf());
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
}

// activeInHierarchy is kept, not walked: every way an ancestor changes must reach a grandchild.
TEST_F(Transforms, ActiveInHierarchyFollowsEveryAncestorChange) {
    auto& root = make("root");
    auto& middle = make("middle");
    auto& leaf = make("leaf");
    auto& other = make("other");
    middle.setParent(&root);
    leaf.setParent(&middle);
    // The same object is asked throughout, while every change up to its own switch is made to its
    // ancestors.
    const engine::GameObject& l = leaf.gameObject();
    root.gameObject().setActive(false);
    EXPECT_FALSE(l.activeInHierarchy()) << "grandparent switched off";
    middle.setParent(&other);
    EXPECT_TRUE(l.activeInHierarchy()) << "parent moved under an active root";
    other.gameObject().setActive(false);
    EXPECT_FALSE(l.activeInHierarchy()) << "the new root switched off";
    middle.setParent(nullptr);
    EXPECT_TRUE(l.activeInHierarchy()) << "parent made a root";
    leaf.gameObject().setActive(false);
    middle.gameObject().setActive(false);
    // Switching the parent off and on again must not switch on a child that was turned off itself.
    middle.gameObject().setActive(true);
    EXPECT_FALSE(l.activeInHierarchy()) << "its own switch stays off";
    leaf.gameObject().setActive(true);
    EXPECT_TRUE(l.activeInHierarchy());
    middle.setParent(&root);  // root is still off
    EXPECT_FALSE(l.activeInHierarchy()) << "parent moved under an inactive root";
    world.destroy(middle.gameObject());
    world.step(0.01f);
    EXPECT_FALSE(root.gameObject().activeInHierarchy());
    EXPECT_TRUE(other.children().empty());
}

TEST_F(Transforms, WorldChangeStampGrowsWithAnyChangeOnTheWayToTheRoot) {
    auto& root = make("root");
    auto& mid = make("mid");
    auto& leaf = make("leaf");
    mid.setParent(&root);
    leaf.setParent(&mid);
    auto changedBy = [&](auto&& change) {
        const auto before = leaf.worldChangeStamp();
        change();
        // Only growth counts, so the stamp's actual values and the size of its steps are left
        // open.
        return leaf.worldChangeStamp() > before;
    };
    EXPECT_FALSE(changedBy([] {}));
    EXPECT_FALSE(changedBy([&] { (void)leaf.position(); }));  // reading changes nothing
    EXPECT_TRUE(changedBy([&] { leaf.setLocalPosition({1, 0, 0}); }));
    EXPECT_TRUE(changedBy([&] { root.setPosition({0, 1, 0}); }));
    EXPECT_TRUE(changedBy([&] { mid.setLocalScale({2, 2, 2}); }));
    EXPECT_TRUE(changedBy([&] { root.setRotation(fromEuler(0, 90, 0)); }));
    EXPECT_TRUE(changedBy([&] { leaf.setParent(&root); }));
    EXPECT_TRUE(changedBy([&] { leaf.setParent(nullptr); }));
    // The leaf was moved from mid to root and then detached, so mid is no longer on its way to the
    // root.
    EXPECT_FALSE(changedBy([&] { mid.setLocalPosition({5, 5, 5}); }));  // no longer an ancestor
}

// The scale stamp moves only with what can change the lossy scale (a scale or a parent on the way
// to the root); the full stamp moves with it, never the other way round.
TEST_F(Transforms, ScaleChangeStampMovesOnlyWithScaleOrParentChanges) {
    auto& root = make("root");
    auto& mid = make("mid");
    auto& leaf = make("leaf");
    auto& other = make("other");
    mid.setParent(&root);
    leaf.setParent(&mid);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool scaleStampMoves;
    };
    // The cases run in order on one tree. Once mid goes under other, root stops counting for the
    // leaf, and once the leaf is detached, mid does too.
    const Case cases[] = {
        {"leaf moves",
         [&] {
             leaf.setLocalPosition({1, 0, 0});
         },
         false},
        {"leaf turns", [&] { leaf.setRotation(fromEuler(0, 30, 0)); }, false},
        {"root moves and turns",
         [&] {
             root.setPositionAndRotation({0, 1, 0}, fromEuler(10, 0, 0));
         },
         false},
        {"leaf scales",
         [&] {
             leaf.setLocalScale({2, 2, 2});
         },
         true},
        {"leaf scales to the same",
         [&] {
             // Setting an equal scale still moves the stamp: a newer stamp means the scale was
             // set, not that its value differs.
             leaf.setLocalScale({2, 2, 2});
         },
         true},
        {"root scales",
         [&] {
             root.setLocalScale({1, 3, 1});
         },
         true},
        {"mid moves under another parent", [&] { mid.setParent(&other); }, true},
        {"the old root scales",
         [&] {
             root.setLocalScale({1, 1, 1});
         },
         false},
        {"the new root scales",
         [&] {
             other.setLocalScale({4, 4, 4});
         },
         true},
        {"leaf leaves its parent", [&] { leaf.setParent(nullptr); }, true},
        {"its old parent scales",
         [&] {
             mid.setLocalScale({5, 5, 5});
         },
         false},
    };
    for (const Case& c : cases) {
        const auto scaleBefore = leaf.worldScaleChangeStamp();
        const auto before = leaf.worldChangeStamp();
        c.change();
        // Compares two booleans, so a stamp that moves when it should not fails just as one that
        // stays still.
        EXPECT_EQ(leaf.worldScaleChangeStamp() > scaleBefore, c.scaleStampMoves) << c.what;
        EXPECT_LE(leaf.worldScaleChangeStamp(), leaf.worldChangeStamp()) << c.what;
        // Nothing is asked of the full stamp in the other cases, because they differ: a move of
        // the leaf raises it, while scaling a former ancestor has no bearing on the leaf.
        if (c.scaleStampMoves) {
            EXPECT_GT(leaf.worldChangeStamp(), before) << c.what;
        }
    }
}

}  // namespace

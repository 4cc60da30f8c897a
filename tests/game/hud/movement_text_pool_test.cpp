/*
 * Checks how the pool makes, hands out and takes back its texts. Initialize sets the look and
 * fills a queue with inactive texts under the pool's root, Get takes from the front or makes a new
 * text when the queue is empty, and Release puts a text at the back. The tests follow this through
 * the idle count, the children of the root and the identity of the texts. They also cover a world
 * with two pools and texts destroyed while idle or in use.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hud_test_world.h"

namespace {

using engine::GameObject;
using engine::Ref;
using game::MovementTextPool;
using hud_test::HudWorld;
using hud_test::TestFont;
using hud_test::TextOf;

TEST(MovementTextPoolTest, InitializeFillsTheRootWithIdleTextsInThePoolsLook) {
    HudWorld hud;
    MovementTextPool& pool = hud.AddPool();
    // The pool is registered and has its root as soon as the component is added, before any frame
    // runs.
    ASSERT_EQ(MovementTextPool::Instance(*hud.world), &pool);
    engine::Transform* root = pool.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->gameObject().name(), "MovementTextPoolRoot");
    EXPECT_EQ(root->parent(), &pool.transform());

    const auto font = TestFont();
    const engine::Color red{1, 0, 0, 1};
    pool.Initialize(font, 3, 4.0f, red);
    EXPECT_EQ(pool.IdleCount(), 3u);
    ASSERT_EQ(root->children().size(), 3u);
    for (engine::Transform* child : root->children()) {
        GameObject& text = child->gameObject();
        EXPECT_EQ(text.name(), "MovementFloatingText_Pooled");
        EXPECT_FALSE(text.activeSelf());
        auto& mesh = TextOf(text);
        EXPECT_EQ(mesh.font, font);
        EXPECT_FLOAT_EQ(mesh.fontSize, 4.0f);
        EXPECT_EQ(mesh.alignment, engine::render::TextAlignment::MiddleCenter);
        EXPECT_EQ(mesh.color, red);
        EXPECT_FALSE(mesh.raycastTarget);
        EXPECT_NE(text.getComponent<game::FloatingBillboardText>(), nullptr);
    }

    // A second call adds texts in the new look and leaves the earlier ones as they were.
    const engine::Color blue{0, 0, 1, 1};
    pool.Initialize(font, 2, 1.5f, blue);
    EXPECT_EQ(pool.IdleCount(), 5u);
    std::vector<engine::Color> colors;
    // Get hands out the oldest text first, so the three red ones come before the two blue ones.
    // The five calls also empty the queue.
    for (int i = 0; i < 5; ++i) colors.push_back(TextOf(pool.Get()).color);
    EXPECT_EQ(colors, (std::vector<engine::Color>{red, red, red, blue, blue}));

    // The queue is empty here, so any text added for a count of zero or below would show in the
    // idle count.
    pool.Initialize(font, 0, 1, red);
    pool.Initialize(font, -4, 1, red);
    EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST(MovementTextPoolTest, GetHandsTextsOutInTheOrderTheyWereReleased) {
    HudWorld hud;
    MovementTextPool& pool = hud.AddPool();
    // A count of 0 sets the look and makes no texts; the three below are created by Get.
    pool.Initialize(TestFont(), 0, 2.5f, {});
    EXPECT_EQ(pool.IdleCount(), 0u);

    GameObject& a = pool.Get();
    GameObject& b = pool.Get();
    GameObject& c = pool.Get();
    EXPECT_NE(&a, &b);
    EXPECT_NE(&b, &c);
    for (GameObject* o : {&a, &b, &c}) {
        EXPECT_TRUE(o->activeSelf());
        EXPECT_EQ(o->transform().parent(), pool.Root());
    }
    // Released in a different order than they were taken, so the calls below can only match a
    // first-in, first-out queue.
    pool.Release(&b);
    pool.Release(&c);
    pool.Release(&a);
    EXPECT_EQ(&pool.Get(), &b);
    EXPECT_EQ(&pool.Get(), &c);
    EXPECT_EQ(&pool.Get(), &a);
}

TEST(MovementTextPoolTest, GrowsWhenEmptyAndEndsHoldingEveryTextEverMade) {
    HudWorld hud;
    MovementTextPool& pool = hud.AddPool();
    pool.Initialize(TestFont(), 2, 2.5f, {});
    std::vector<GameObject*> inFlight;
    for (int i = 0; i < 5; ++i) inFlight.push_back(&pool.Get());
    EXPECT_EQ(pool.IdleCount(), 0u);
    // Two prefilled texts and three made on demand. New texts are placed under the root too, and
    // Get leaves them there.
    EXPECT_EQ(pool.Root()->children().size(), 5u);
    for (GameObject* o : inFlight) pool.Release(o);
    EXPECT_EQ(pool.IdleCount(), 5u);
}

TEST(MovementTextPoolTest, ReleaseKeepsLocalValuesAndIgnoresAbsentDestroyedAndRepeatedTexts) {
    HudWorld hud;
    MovementTextPool& pool = hud.AddPool();
    pool.Initialize(TestFont(), 0, 2.5f, {});
    GameObject& target = hud.world->createObject("Target");
    // The target is moved and turned so that keeping the world pose on release would change the
    // local values. Finding them unchanged shows that only the parent was replaced.
    target.transform().setPosition({10, 0, -4});
    target.transform().setEulerAngles({0, 90, 0});

    GameObject& text = pool.Get();
    text.transform().setParent(&target.transform(), false);
    text.transform().setLocalPosition({1, 2, 3});
    text.transform().setLocalScale({2, 2, 2});
    pool.Release(&text);
    EXPECT_FALSE(text.activeSelf());
    EXPECT_EQ(text.transform().parent(), pool.Root());
    EXPECT_EQ(text.transform().localPosition(), engine::Vec3(1, 2, 3));
    EXPECT_EQ(text.transform().localScale(), engine::Vec3(2, 2, 2));

    pool.Release(nullptr);
    // Had the text been queued twice, the Get below would leave one entry behind and the last idle
    // count would be 1.
    pool.Release(&text);  // already idle: queued once only
    GameObject& doomed = pool.Get();
    EXPECT_EQ(&doomed, &text);
    // The object lasts until the frame ends, so it can still be passed to Release, which has to
    // notice that it is on its way out.
    hud.world->destroy(doomed);
    pool.Release(&doomed);  // destruction pending: counts as absent
    EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST(MovementTextPoolTest, GetSkipsIdleTextsThatWereDestroyed) {
    HudWorld hud;
    MovementTextPool& pool = hud.AddPool();
    pool.Initialize(TestFont(), 2, 2.5f, {});
    // The first child is also the front of the queue, so Get meets the destroyed entry first.
    Ref<GameObject> first = &pool.Root()->children()[0]->gameObject();
    hud.world->destroy(*first);
    hud.Frame(0.02f);
    ASSERT_FALSE(first);

    GameObject& handedOut = pool.Get();
    // Get dropped the dead entry and handed out the second text. The idle count of 0 shows that
    // neither is still queued.
    EXPECT_TRUE(handedOut.alive());
    EXPECT_TRUE(handedOut.activeSelf());
    EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST(MovementTextPoolTest, SecondPoolDestroysItsOwnObjectWithoutMakingARoot) {
    HudWorld hud;
    MovementTextPool& first = hud.AddPool("First");
    // Held by a Ref because the object is marked for destruction inside addComponent; the Ref
    // reads as empty at once, before any frame has run.
    Ref<GameObject> second = &hud.world->createObject("Second");
    MovementTextPool& duplicate = second->addComponent<MovementTextPool>();
    EXPECT_FALSE(second);
    // Read before the next step, while the destroyed component can still be reached.
    EXPECT_EQ(duplicate.Root(), nullptr);
    EXPECT_EQ(MovementTextPool::Instance(*hud.world), &first);
    // Carries out the destruction. The second pool must not clear the registration of the first as
    // it goes.
    hud.Frame(0.02f);
    EXPECT_EQ(MovementTextPool::Instance(*hud.world), &first);
}

}  // namespace

// The knock-out: which contacts count, what the ragdoll is made of, and the camera hold.
#include "tests/game/knockout/knockout_fixture.h"

namespace {

using namespace knockout_test;
using engine::physics::BoxCollider;
using engine::physics::Rigidbody;

// A bar across the character's path, 1.5 m ahead.
GameObject& addBar(engine::World& w, const std::string& tag, bool trigger, bool explosionTrigger) {
    // Stands on the ground, 1 m high and 3 m wide, so the character cannot step round it by
    // walking straight on. The near face is at z = 1.35.
    GameObject& bar =
        pacerun_test::addBox(w, "Bar", {0, 0.5f, 1.5f}, {3, 1, 0.3f}, content::GameLayers::Hurdle);
    bar.getComponent<BoxCollider>()->isTrigger = trigger;
    if (!tag.empty()) bar.setTag(tag);
    if (explosionTrigger) bar.addComponent<game::HurdleExplosionTrigger>();
    return bar;
}

TEST(KnockOut, OnlyHurdlesKnockTheCharacterOut) {
    // Either the "Hurdle" tag or the trigger component is enough. The layer alone is not: all of
    // these bars are on the Hurdle layer, yet the untagged ones without the component let the
    // character stay up.
    struct Case {
        const char* name;
        std::string tag;
        bool trigger, explosionTrigger, knocksOut;
    } cases[] = {
        {"tagged trigger", "Hurdle", true, false, true},
        {"tagged solid bar", "Hurdle", false, false, true},
        {"untagged trigger", "", true, false, false},
        {"untagged solid bar", "", false, false, false},
        {"trigger of another tag", "Finish", true, false, false},
        {"untagged hurdle trigger", "", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnockoutWorld s(
            {.extra = [&](engine::World& w) { addBar(w, c.tag, c.trigger, c.explosionTrigger); }});
        s.holdForward();
        s.frames(90);  // 1.5 s: long past the bar at walking speed
        EXPECT_EQ(s.knockout->HasExploded(), c.knocksOut);
        EXPECT_EQ(s.knockout->KnockoutCount(), c.knocksOut ? 1 : 0);
        EXPECT_EQ(s.motor->enabled(), !c.knocksOut);
    }
}

TEST(KnockOut, ASecondHitWhileDownChangesNothing) {
    KnockoutWorld s;
    ASSERT_TRUE(s.knockout->TriggerExplosionAt({0, 1, 1}));
    // Taken after the knock-out, when the camera is already held, so any later movement would come
    // from the second hit.
    const Vec3 heldPosition = s.camera->position();
    s.frames(2);
    EXPECT_FALSE(s.knockout->TriggerExplosionAt({0, 1, -1}));
    // A hurdle trigger under the fallen body: the bones enter it, it stays up.
    GameObject& bar =
        pacerun_test::addBox(s.world, "Trap", {0, 0.5f, 0}, {3, 1, 3}, content::GameLayers::Hurdle);
    bar.getComponent<BoxCollider>()->isTrigger = true;
    // Set so that an accepted hit would leave a trace: the bar would switch itself off. Finding it
    // still active below means that the hit was turned away.
    bar.addComponent<game::HurdleExplosionTrigger>().disableAfterTrigger = true;
    s.frames(30);
    EXPECT_TRUE(bar.activeSelf());
    EXPECT_EQ(s.knockout->KnockoutCount(), 1);
    EXPECT_EQ(s.camera->position(), heldPosition);
}

TEST(KnockOut, AHurdleTriggerIgnoresWhatIsNoCharacterAndSwitchesOffAfterAKnockOut) {
    GameObject* bar = nullptr;
    KnockoutWorld s({.extra = [&](engine::World& w) {
        bar = &addBar(w, "", true, true);
        bar->getComponent<game::HurdleExplosionTrigger>()->disableAfterTrigger = true;
        // A crate dropped through the bar beside the character's path.
        GameObject& crate = w.createObject("Crate");
        // The bar reaches from x = -1.5 to 1.5, so a crate at 1.2 falls through its end while
        // staying clear of the character walking along x = 0. The fall happens during the settling
        // frames of the constructor, before the first checks.
        crate.transform().setPosition({1.2f, 2, 1.5f});
        crate.addComponent<BoxCollider>().size = Vec3{0.4f};
        crate.addComponent<Rigidbody>();
    }});
    EXPECT_TRUE(bar->activeSelf()) << "the crate fell through it";
    EXPECT_FALSE(s.knockout->HasExploded());
    s.holdForward();
    s.frames(60);
    EXPECT_TRUE(s.knockout->HasExploded());
    EXPECT_FALSE(bar->activeSelf());
}

TEST(KnockOut, TheBonesFallFreeWithTheirCollidersAndThePushOfTheHit) {
    KnockoutWorld s;
    for (const auto& collider : s.knockout->ragdollColliders)
        EXPECT_FALSE(collider->enabled()) << "off until the knock-out";
    const Vec3 before = s.player->transform().position();
    // The hit lies 1 m up and 0.6 m ahead on +z, so the push should point toward -z.
    ASSERT_TRUE(s.knockout->TriggerExplosionAt(before + Vec3{0, 1, 0.6f}));
    for (const auto& body : s.knockout->ragdollRigidbodies) EXPECT_FALSE(body->isKinematic());
    for (const auto& collider : s.knockout->ragdollColliders) EXPECT_TRUE(collider->enabled());
    s.frames(15);
    // The hit came from ahead: the body is thrown back.
    const Vec3 pelvis = s.knockout->ragdollRigidbodies.front()->transform().position();
    EXPECT_LT(pelvis.z, before.z - 0.05f);
    // The parts that normally move the character and the camera must be off, or they would go on
    // working against the loose bones.
    EXPECT_FALSE(s.player->getComponent<engine::physics::CharacterController>()->enabled());
    EXPECT_FALSE(s.inputs->enabled());
    EXPECT_FALSE(s.brain->enabled());
}

// A single filled array is not kept: with only the head's body preset, both lists are gathered
// again and hold 11 parts. With both preset, the one-element lists stay as given.
TEST(KnockOut, RagdollPartsAreRebuiltUnlessBothArraysWereFilled) {
    struct Case {
        const char* name;
        bool presetBodies, presetColliders;
        std::size_t bodies, colliders;
    } cases[] = {
        {"both empty", false, false, 11, 11},
        {"colliders empty", true, false, 11, 11},
        {"bodies empty", false, true, 11, 11},
        {"both filled", true, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnockoutWorld s({.configure = [&](PlayerHurdleExplosionRagdoll& k) {
            // The lookup works because the character is fully built when `configure` runs, though
            // nothing has woken yet.
            GameObject& head = *k.gameObject().world().find("Head");
            if (c.presetBodies) k.ragdollRigidbodies = {head.getComponent<Rigidbody>()};
            if (c.presetColliders)
                k.ragdollColliders = {head.getComponent<engine::physics::Collider>()};
        }});
        EXPECT_EQ(s.knockout->ragdollRigidbodies.size(), c.bodies);
        EXPECT_EQ(s.knockout->ragdollColliders.size(), c.colliders);
        for (const auto& collider : s.knockout->ragdollColliders)
            EXPECT_NE(&collider->gameObject(), s.player) << "the controller is not a bone";
    }
}

TEST(KnockOut, RagdollTakesInactiveBonesAndOnlyCollidersOfItsOwnBodies) {
    engine::World world;
    world.addSystem<engine::physics::PhysicsWorld>();
    const auto child = [&](GameObject& parent, const char* name) -> GameObject& {
        GameObject& o = world.createObject(name);
        // Passing false keeps the child's local values instead of its place in the world.
        o.transform().setParent(&parent.transform(), false);
        return o;
    };
    GameObject& root = world.createObject("Rig");
    GameObject& sleeping = child(root, "SleepingBone");  // inactive, body and collider
    sleeping.addComponent<Rigidbody>();
    sleeping.addComponent<BoxCollider>();
    sleeping.setActive(false);
    child(root, "Loose").addComponent<BoxCollider>();  // no body anywhere above it
    GameObject& arm = child(root, "Arm");
    arm.addComponent<Rigidbody>();
    child(arm, "Hand").addComponent<BoxCollider>();  // rides on the arm's body
    // Added after the children, because the parts are gathered as the component wakes, and here
    // that happens within addComponent. Bones attached later would be missed.
    auto& rig = root.addComponent<PlayerHurdleExplosionRagdoll>();

    // The counterpart to the rig above: here the root itself has a body. That body is not a
    // ragdoll part, so a collider resting on it must not become one either.
    GameObject& carried = world.createObject("Carried");  // a root with its own body
    carried.addComponent<Rigidbody>();
    child(carried, "Pad").addComponent<BoxCollider>();
    auto& carriedRig = carried.addComponent<PlayerHurdleExplosionRagdoll>();

    const auto names = [](const auto& refs) {
        std::vector<std::string> out;
        for (const auto& r : refs) out.push_back(r->gameObject().name());
        return out;
    };
    EXPECT_EQ(names(rig.ragdollRigidbodies), (std::vector<std::string>{"SleepingBone", "Arm"}));
    // "Hand" has no body of its own but belongs to the one on "Arm", so it counts. "Loose" finds
    // no body on the way up and is left out.
    EXPECT_EQ(names(rig.ragdollColliders), (std::vector<std::string>{"SleepingBone", "Hand"}));
    EXPECT_TRUE(carriedRig.ragdollRigidbodies.empty());
    EXPECT_TRUE(carriedRig.ragdollColliders.empty()) << "its collider rides on the root's body";
}

TEST(KnockOut, TheMainCameraHoldsItsPoseUnlessToldNotTo) {
    for (const bool lock : {true, false}) {
        SCOPED_TRACE(lock ? "locked" : "not locked");
        KnockoutWorld s({.configure = [&](PlayerHurdleExplosionRagdoll& k) {
            k.lockMainCameraOnExplode = lock;
        }});
        const Vec3 position = s.camera->position();
        const Quat rotation = s.camera->rotation();
        ASSERT_TRUE(s.knockout->TriggerExplosionAt({0, 1, 1}));
        // Detaching the target keeps the fallen body from dragging it along, so in both cases the
        // shift below is what moves it.
        EXPECT_EQ(s.cameraTarget->parent(), nullptr) << "frozen where it was";
        // Something moves the frozen target: only a camera that is not held follows it.
        s.cameraTarget->setPosition(s.cameraTarget->position() + Vec3{3, 0, 0});
        // One second gives a following camera time to catch up to within 0.1 m of the 3 m shift.
        s.frames(60);
        EXPECT_EQ(s.brain->enabled(), !lock);
        if (lock) {
            // Exact equality, since a held camera is not written to at all; even a tiny drift
            // would mean that something still moves it.
            EXPECT_EQ(s.camera->position(), position);
            EXPECT_EQ(s.camera->rotation(), rotation);
        } else {
            EXPECT_NEAR(s.camera->position().x, position.x + 3, 0.1f);
        }
    }
}

}  // namespace

// The scene's patch manager driven by whole frames: the player search, the list of ticked
// patches, patches that settle or stop short, bodies landing on a patch, and the one instance.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/rigidbody.h"
#include "tests/game/props/ground_patch_fixture.h"

namespace {

using engine::Vec3;
using game::GroundDeformer;
using game::GroundDeformerManager;

constexpr float kFrame = 1.0f / 60;

class GroundDeformerFrames : public pacerun_test::GroundPatchWorld {
protected:
    // A 4 x 4 m patch at the origin, its rest surface at y = 0.
    GroundDeformer& patch(float restoreSpeed = 5) {
        return addPatch(engine::render::Mesh::grid(16, 16, 4, 4), {},
                        [&](GroundDeformer& d) { d.restoreSpeed = restoreSpeed; });
    }
    engine::GameObject& player(Vec3 at) {
        engine::GameObject& p = world.createObject("Runner");
        p.setTag("Player");
        p.transform().setPosition(at);
        return p;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) world.step(kFrame);
    }
    // Local x and z of the vertex that sank most.
    static engine::Vec2 dentCentre(const GroundDeformer& d) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < d.VertexCount(); ++i)
            if (drop(d, i) > drop(d, best)) best = i;
        return {d.CurrentVertex(best).x, d.CurrentVertex(best).z};
    }
};

TEST_F(GroundDeformerFrames, ThePlayersNearestPointOnThePatchDentsItUntilThePlayerLeaves) {
    GroundDeformer& soft = patch();
    player({1, 0, -0.5f});
    frames(1);  // the first search runs in the manager's first frame
    EXPECT_TRUE(soft.PlayerProximityTouching());
    EXPECT_TRUE(manager().IsActive(&soft));
    frames(30);
    EXPECT_EQ(dentCentre(soft), engine::Vec2(1, -0.5f));
    EXPECT_NEAR(drop(soft, 0), 0, 1e-6f);  // the far corner is out of reach

    // Standing still keeps the dent: every search renews the contact.
    const float deepest = largestOffset(soft);
    frames(60);
    EXPECT_TRUE(soft.PlayerProximityTouching());
    EXPECT_GE(largestOffset(soft), deepest);

    // Out of the search sphere: the flag goes at the next search, within 0.1 s, and the patch
    // stays registered while it springs back.
    world.findWithTag("Player")->transform().setPosition({20, 0, 0});
    frames(7);
    EXPECT_FALSE(soft.PlayerProximityTouching());
    EXPECT_TRUE(manager().IsActive(&soft));
    frames(60);
    EXPECT_LT(largestOffset(soft), 0.01f);
}

TEST_F(GroundDeformerFrames, APlayerBesideThePatchDentsItsNearestEdgeWithinTheSearchRadius) {
    GroundDeformer& soft = patch();
    engine::GameObject& runner = player({4.5f, 0, 1});  // 2.5 m east of the edge at x = 2
    frames(30);
    EXPECT_TRUE(soft.PlayerProximityTouching());
    EXPECT_EQ(dentCentre(soft), engine::Vec2(2, 1));

    runner.transform().setPosition({5.5f, 0, 1});  // 3.5 m: outside the 3 m sphere
    frames(7);
    EXPECT_FALSE(soft.PlayerProximityTouching());
}

TEST_F(GroundDeformerFrames, WithoutAPlayerNothingIsSearchedAndNothingTicks) {
    GroundDeformer& soft = patch();
    frames(30);
    EXPECT_FALSE(soft.PlayerProximityTouching());
    EXPECT_EQ(manager().ActiveCount(), 0u);
    EXPECT_EQ(manager().PlayerTransform(), nullptr);
}

TEST_F(GroundDeformerFrames, ARestoringPatchStopsShortOfRestAndStaysRegisteredTicking) {
    // Default rate 5 at 60 frames a second: steps of offset / 12 end once they are 0.0001 or
    // less, so the vertices stop up to 0.0012 short and the patch never counts as settled.
    GroundDeformer& soft = patch();
    soft.SetPlayerProximityContact({0, 0, 0});
    frames(30);
    soft.ClearPlayerProximityContact();
    frames(180);
    const float shortBy = largestOffset(soft);
    EXPECT_GT(shortBy, 0.0001f);
    EXPECT_LE(shortBy, 0.0012f + 1e-6f);
    EXPECT_TRUE(manager().IsActive(&soft));
    const std::uint64_t version = soft.DeformedMesh()->version();
    const auto heights = soft.CurrentHeights();
    frames(60);  // ticking without change: nothing moves, nothing is uploaded
    EXPECT_EQ(soft.CurrentHeights(), heights);
    EXPECT_EQ(soft.DeformedMesh()->version(), version);
    EXPECT_TRUE(manager().IsActive(&soft));
}

TEST_F(GroundDeformerFrames, APatchThatGetsAllTheWayBackLeavesTheList) {
    GroundDeformer& soft = patch(60);  // restoreSpeed x dt = 1: back in one tick
    soft.SetPlayerProximityContact({0, 0, 0});
    frames(30);
    soft.ClearPlayerProximityContact();
    frames(1);
    EXPECT_EQ(largestOffset(soft), 0.0f);
    EXPECT_TRUE(manager().IsActive(&soft));  // that tick moved vertices
    frames(1);
    EXPECT_FALSE(manager().IsActive(&soft));  // the next moved none and all are home
}

TEST_F(GroundDeformerFrames, ABodyLandingOnThePatchDentsItUnderItsContact) {
    GroundDeformer& soft = patch();
    engine::GameObject& crate = world.createObject("Crate");
    crate.transform().setPosition({-1, 0.6f, 1});
    crate.addComponent<engine::physics::BoxCollider>().size = Vec3{0.5f};
    crate.addComponent<engine::physics::Rigidbody>().mass = 1;
    frames(60);
    EXPECT_TRUE(soft.CollisionTouching());
    EXPECT_TRUE(manager().IsActive(&soft));
    const engine::Vec2 centre = dentCentre(soft);
    EXPECT_LE(glm::distance(centre, engine::Vec2(-1, 1)), 0.4f);
    EXPECT_GT(largestOffset(soft), 0.2f);

    // Lifted away, the collision ends and the patch springs back.
    crate.getComponent<engine::physics::Rigidbody>()->setKinematic(true);
    crate.transform().setPosition({-1, 5, 1});
    frames(90);
    EXPECT_FALSE(soft.CollisionTouching());
    EXPECT_LT(largestOffset(soft), 0.01f);
}

TEST_F(GroundDeformerFrames, ADestroyedPatchLeavesTheListAtTheNextFrame) {
    GroundDeformer& kept = patch();
    GroundDeformer& gone = addPatch(engine::render::Mesh::grid(4, 4, 4, 4), {{10, 0, 0}});
    kept.SetPlayerProximityContact({0, 0, 0});
    gone.SetPlayerProximityContact({10, 0, 0});
    ASSERT_EQ(manager().ActiveCount(), 2u);
    world.destroy(gone.gameObject());
    frames(1);
    EXPECT_EQ(manager().ActiveCount(), 1u);
    EXPECT_TRUE(manager().IsActive(&kept));
}

TEST_F(GroundDeformerFrames, TheFirstPatchMakesTheManagerAndASecondManagerDestroysItsOwnObject) {
    EXPECT_EQ(GroundDeformerManager::Instance(world), nullptr);
    patch();
    GroundDeformerManager* first = GroundDeformerManager::Instance(world);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject().name(), GroundDeformerManager::ObjectName);
    addPatch(engine::render::Mesh::grid(2, 2, 1, 1), {{10, 0, 0}});
    EXPECT_EQ(&GroundDeformerManager::CreateIfMissing(world), first);

    engine::GameObject& placed = world.createObject("PlacedManager");
    placed.addComponent<engine::physics::BoxCollider>();  // something else of that object's
    auto& second = placed.addComponent<GroundDeformerManager>();
    EXPECT_FALSE(placed.alive());
    EXPECT_FALSE(second.alive());
    EXPECT_EQ(GroundDeformerManager::Instance(world), first);
    frames(1);
    EXPECT_EQ(world.findObjectsOfType<GroundDeformerManager>().size(), 1u);
    EXPECT_TRUE(first->alive());
}

TEST_F(GroundDeformerFrames, AManagerPlacedBeforeThePatchesIsTheOneTheyUse) {
    auto& placed = world.createObject("Placed").addComponent<GroundDeformerManager>();
    patch();
    EXPECT_EQ(GroundDeformerManager::Instance(world), &placed);
    EXPECT_EQ(world.findObjectsOfType<GroundDeformerManager>().size(), 1u);
}

}  // namespace

// One patch's deformation step, driven tick by tick: where a dent aims, how fast vertices get
// there, when normals are recomputed, which contact wins and what counts as a dent.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/types.h"
#include "game/props/ground_rest_shape.h"
#include "tests/game/props/ground_patch_fixture.h"

namespace {

using engine::Vec3;
using game::GroundDeformer;
using pacerun_test::PatchPose;

class GroundDeformerTick : public pacerun_test::GroundPatchWorld {
protected:
    static engine::physics::Collision collisionAt(Vec3 point) {
        engine::physics::Collision collision;
        collision.contacts.push_back({point, {0, 1, 0}, 0});
        return collision;
    }
    // The vertex of the patch that sank most.
    static std::size_t deepest(const GroundDeformer& patch) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < patch.VertexCount(); ++i)
            if (drop(patch, i) > drop(patch, best)) best = i;
        return best;
    }
};

// Each case: a vertex's local position, the contact's local position, and how far below its rest
// height the vertex aims, in units of depth. Radius 2 and depth 0.4; deformSpeed x dt = 1, so one
// tick lands on the target.
struct TargetCase {
    std::string name;
    Vec3 vertex;
    Vec3 contact;
    float dropInDepths;
};

TEST_F(GroundDeformerTick, VerticesAimAtTheDentProfileAroundTheContact) {
    const std::vector<TargetCase> cases = {
        {"centre", {1, 0.25f, -1}, {1, 0, -1}, 1.0f},
        {"centre, contact high above", {1, 0.25f, -1}, {1, 7, -1}, 1.0f},
        {"half the radius along x", {2, 0.25f, -1}, {1, 0, -1}, 0.5625f},
        {"half the radius along z", {1, 0, 0}, {1, 0, -1}, 0.5625f},
        {"0.8 of the radius on a diagonal", {1 + 0.96f, 0, -1 + 1.28f}, {1, 0, -1}, 0.1296f},
        {"on the rim", {3, 0.25f, -1}, {1, 0, -1}, 0.0f},
        {"on the rim along z", {1, -0.5f, 1}, {1, 0, -1}, 0.0f},
        {"outside", {4, 0.25f, 3}, {1, 0, -1}, 0.0f},
    };
    // The contact is carried into the patch's local space with its full inverse transform.
    const std::vector<PatchPose> poses = {
        {},
        {{5, 1, -3}, {0, 90, 0}, {2, 1, 0.5f}},
        {{-2, 0.5f, 4}, {10, 30, -5}, {1.5f, 3, 1.5f}},
    };
    for (std::size_t p = 0; p < poses.size(); ++p)
        for (const TargetCase& c : cases) {
            SCOPED_TRACE("pose " + std::to_string(p) + ", " + c.name);
            GroundDeformer& patch = addPatch(points({c.vertex}), poses[p], [](GroundDeformer& d) {
                d.radius = 2;
                d.depth = 0.4f;
                d.deformSpeed = 10;
            });
            patch.SetPlayerProximityContact(patch.transform().transformPoint(c.contact));
            patch.Tick(0.1f);
            EXPECT_NEAR(drop(patch, 0), c.dropInDepths * 0.4f, 1e-5f);
            EXPECT_FLOAT_EQ(patch.CurrentVertex(0).x, c.vertex.x);  // only y moves
            EXPECT_FLOAT_EQ(patch.CurrentVertex(0).z, c.vertex.z);
        }
}

// One tick from rest at the dent's centre (depth 0.4): the step is (target - y) x rate x dt,
// clamped to the whole way.
struct RateCase {
    float deformSpeed;
    float dt;
    float fractionOfTheWay;
};

TEST_F(GroundDeformerTick, OneTickCoversRateTimesDeltaTimeOfTheWayAndAllOfItFromOneUp) {
    for (const RateCase& c : std::vector<RateCase>{{10, 0.1f, 1},
                                                   {10, 0.5f, 1},
                                                   {25, 0.1f, 1},
                                                   {10, 1.0f / 60, 10.0f / 60},
                                                   {2, 0.25f, 0.5f},
                                                   {0, 0.1f, 0}}) {
        SCOPED_TRACE(std::to_string(c.deformSpeed) + " x " + std::to_string(c.dt));
        GroundDeformer& patch = addPatch(points({{0, 0, 0}}), {}, [&](GroundDeformer& d) {
            d.depth = 0.4f;
            d.deformSpeed = c.deformSpeed;
        });
        patch.SetPlayerProximityContact({0, 0, 0});
        patch.Tick(c.dt);
        EXPECT_FLOAT_EQ(drop(patch, 0), 0.4f * c.fractionOfTheWay);
    }
}

TEST_F(GroundDeformerTick, WithoutContactVerticesGlideBackAtTheRestoreRate) {
    GroundDeformer& patch = addPatch(points({{0, 0.5f, 0}}), {}, [](GroundDeformer& d) {
        d.depth = 0.4f;
        d.restoreSpeed = 5;
    });
    patch.SetPlayerProximityContact({0, 0, 0});
    patch.Tick(1);
    patch.ClearPlayerProximityContact();
    patch.Tick(0.1f);  // half the way back
    EXPECT_FLOAT_EQ(drop(patch, 0), 0.2f);
    patch.Tick(0.2f);  // the rest of it in one
    EXPECT_FLOAT_EQ(drop(patch, 0), 0.0f);
}

TEST_F(GroundDeformerTick, StepsOfATenThousandthOrLessAreDropped) {
    // 0.4 x 0.025 x 0.0099 = 0.000099: under the threshold, so nothing moves or is uploaded.
    GroundDeformer& patch = addPatch(points({{0, 0, 0}}), {}, [](GroundDeformer& d) {
        d.depth = 0.4f;
        d.deformSpeed = 0.025f;
    });
    const std::uint64_t version = patch.DeformedMesh()->version();
    patch.SetPlayerProximityContact({0, 0, 0});
    patch.Tick(0.0099f);
    EXPECT_EQ(drop(patch, 0), 0.0f);
    EXPECT_EQ(patch.DeformedMesh()->version(), version);
    EXPECT_EQ(patch.FrameCounter(), 0);
    patch.Tick(0.0101f);  // 0.000101, just over it, goes through
    EXPECT_GT(drop(patch, 0), 0.0001f);
    EXPECT_GT(patch.DeformedMesh()->version(), version);
}

TEST_F(GroundDeformerTick, NormalsAreRecomputedOnEveryFifthMovingTickAndTheCountSurvivesSettling) {
    GroundDeformer& patch =
        addPatch(engine::render::Mesh::grid(8, 8, 4, 4), {}, [](GroundDeformer& d) {
            d.deformSpeed = 1;  // slow: every vertex in the dent moves on every tick
            d.restoreSpeed = 60;
        });
    const engine::render::Mesh& mesh = *patch.DeformedMesh();
    // Whether the mesh's normals are those of its current vertices.
    auto normalsAreCurrent = [&] {
        auto fresh = mesh.clone();
        fresh->recalculateNormals();
        for (std::size_t i = 0; i < mesh.normals.size(); ++i)
            if (glm::length(fresh->normals[i] - mesh.normals[i]) > 1e-6f) return false;
        return true;
    };
    patch.SetPlayerProximityContact({0, 0, 0});
    for (int tick = 1; tick <= 12; ++tick) {
        SCOPED_TRACE("moving tick " + std::to_string(tick));
        patch.Tick(1.0f / 60);
        EXPECT_EQ(normalsAreCurrent(), tick % 5 == 0);
        EXPECT_EQ(patch.FrameCounter(), tick % 5);
    }
    // Lit as a dent: the slope east of the centre faces back towards it (west, -x).
    const std::size_t east = 4 * 9 + 6;  // row 4, column 6: (1, 0, 0)
    ASSERT_NEAR(mesh.vertices[east].x, 1, 1e-6f);
    ASSERT_NEAR(mesh.vertices[east].z, 0, 1e-6f);
    EXPECT_LT(mesh.normals[east].x, -0.01f);

    // Settling in one tick (restoreSpeed x dt = 1) is a moving tick; the still one after it
    // leaves the counter alone, and the next contact goes on counting from there.
    patch.ClearPlayerProximityContact();
    patch.Tick(1.0f / 60);
    EXPECT_EQ(patch.FrameCounter(), 3);
    EXPECT_EQ(largestOffset(patch), 0.0f);
    patch.Tick(1.0f / 60);
    EXPECT_EQ(patch.FrameCounter(), 3);
    patch.SetPlayerProximityContact({0, 0, 0});
    patch.Tick(1.0f / 60);
    EXPECT_EQ(patch.FrameCounter(), 4);
    EXPECT_FALSE(normalsAreCurrent());
    patch.Tick(1.0f / 60);
    EXPECT_EQ(patch.FrameCounter(), 0);
    EXPECT_TRUE(normalsAreCurrent());
}

TEST_F(GroundDeformerTick, ACollisionContactTakesPrecedenceOverThePlayersPoint) {
    GroundDeformer& patch =
        addPatch(engine::render::Mesh::grid(8, 8, 4, 4), {}, [](GroundDeformer& d) {
            d.radius = 0.75f;
            d.deformSpeed = 60;
            d.restoreSpeed = 60;
        });
    patch.SetPlayerProximityContact({-1, 0, 0});
    patch.OnCollisionStay(collisionAt({1, 0, 1}));
    EXPECT_TRUE(patch.CollisionTouching());
    patch.Tick(1.0f / 60);
    EXPECT_EQ(patch.CurrentVertex(deepest(patch)), Vec3(1, -patch.depth, 1));
    EXPECT_FLOAT_EQ(drop(patch, 4 * 9 + 2), 0);  // nothing at the player's (-1, 0, 0)

    // The collision ends: the player's point takes over.
    patch.OnCollisionExit(collisionAt({1, 0, 1}));
    EXPECT_FALSE(patch.CollisionTouching());
    patch.Tick(1.0f / 60);
    EXPECT_EQ(patch.CurrentVertex(deepest(patch)), Vec3(-1, -patch.depth, 0));

    // A collision step without contact points changes nothing.
    patch.OnCollisionStay(engine::physics::Collision{});
    EXPECT_FALSE(patch.CollisionTouching());
}

TEST_F(GroundDeformerTick, ADentIsCountedWhenAContactStartsPressingNotWhileItLasts) {
    GroundDeformer& patch = addPatch(points({{0, 0, 0}}));
    patch.SetPlayerProximityContact({0, 0, 0});
    for (int i = 0; i < 5; ++i) patch.Tick(1.0f / 60);
    patch.OnCollisionStay(collisionAt({0, 0, 0}));  // a second contact on the same dent
    patch.Tick(1.0f / 60);
    EXPECT_EQ(patch.DentCount(), 1);
    patch.ClearPlayerProximityContact();
    patch.OnCollisionExit(collisionAt({0, 0, 0}));
    patch.Tick(1.0f / 60);
    patch.OnCollisionStay(collisionAt({0, 0, 0}));
    patch.Tick(1.0f / 60);
    EXPECT_EQ(patch.DentCount(), 2);
}

TEST_F(GroundDeformerTick, EachPatchDeformsItsOwnDynamicCopyOfTheMesh) {
    const auto asset = engine::render::Mesh::grid(4, 4, 4, 4);
    GroundDeformer& first = addPatch(asset, {}, [](GroundDeformer& d) { d.deformSpeed = 60; });
    GroundDeformer& second = addPatch(asset, {{10, 0, 0}});
    ASSERT_NE(first.DeformedMesh(), asset);
    ASSERT_NE(first.DeformedMesh(), second.DeformedMesh());
    EXPECT_TRUE(first.DeformedMesh()->dynamic);
    const std::uint64_t triangles = first.DeformedMesh()->indexVersion();

    first.SetPlayerProximityContact({0, 0, 0});
    first.Tick(1.0f / 60);
    for (std::size_t i = 0; i < first.VertexCount(); ++i)
        ASSERT_EQ(first.DeformedMesh()->vertices[i], first.CurrentVertex(i)) << i;
    EXPECT_LT(first.DeformedMesh()->vertices[12].y, 0);          // the centre vertex went down
    EXPECT_EQ(first.DeformedMesh()->indexVersion(), triangles);  // only vertices go up again
    EXPECT_EQ(asset->vertices[12].y, 0);
    EXPECT_EQ(second.DeformedMesh()->vertices[12].y, 0);
}

TEST_F(GroundDeformerTick, ANewRadiusTakesEffectOnceTheSettingsAreValidated) {
    // radiusSqr is derived at wake and on validation, not on every tick.
    GroundDeformer& patch = addPatch(points({{1.5f, 0, 0}}), {}, [](GroundDeformer& d) {
        d.radius = 1;
        d.deformSpeed = 60;
    });
    patch.SetPlayerProximityContact({0, 0, 0});
    patch.radius = 3;
    patch.Tick(1.0f / 60);
    EXPECT_EQ(drop(patch, 0), 0.0f);  // still the radius it woke with: 1.5 m is outside
    patch.OnValidate();
    patch.Tick(1.0f / 60);
    EXPECT_NEAR(drop(patch, 0), 0.75f * 0.75f * patch.depth, 1e-6f);  // half of the new radius
}

TEST_F(GroundDeformerTick, APatchWithoutAMeshWarnsAndStaysFlat) {
    engine::GameObject& object = world.createObject("Bare");
    auto& patch = object.addComponent<GroundDeformer>();
    patch.SetPlayerProximityContact({0, 0, 0});
    patch.Tick(0.1f);
    EXPECT_EQ(patch.VertexCount(), 0u);
}

}  // namespace

namespace {

bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool sameBits(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i].x, b[i].x) || !sameBits(a[i].y, b[i].y) || !sameBits(a[i].z, b[i].z))
            return false;
    return true;
}

}  // namespace

// A grid patch goes over only the rows and columns that are off rest or in the dent's reach and
// recomputes only the normals around what moved; the same grid with triangles of its own (no
// longer the grid's, so every tick goes over every vertex and every normal) must give the same
// bits through a dent that crosses the patch and its edge, a switch of contacts, a spring-back
// that stops short, a second dent and a full settle.
TEST_F(GroundDeformerTick, AGridPatchGivesTheBitsOfGoingOverEveryVertex) {
    const PatchPose pose{{2, 0.5f, -1}, {0, 30, 0}, {1.5f, 1, 0.75f}};
    auto configure = [](GroundDeformer& d) {
        d.radius = 1.2f;
        d.deformSpeed = 7;
        d.restoreSpeed = 3;
        d.normalUpdateInterval = 3;
    };
    GroundDeformer& fast = addPatch(engine::render::Mesh::grid(23, 17, 4, 3), pose, configure);
    auto generic = engine::render::Mesh::grid(23, 17, 4, 3);
    generic->indices.edit();
    GroundDeformer& every = addPatch(generic, pose, configure, "Every");
    ASSERT_GT(fast.DeformedMesh()->latticeColumns(), 0u);
    ASSERT_EQ(every.DeformedMesh()->latticeColumns(), 0u);

    int step = 0;
    auto tickBoth = [&](float dt) {
        fast.Tick(dt);
        every.Tick(dt);
        ++step;
        const std::vector<float> fastHeights = fast.CurrentHeights(),
                                 everyHeights = every.CurrentHeights();
        ASSERT_TRUE(std::equal(fastHeights.begin(), fastHeights.end(), everyHeights.begin(),
                               everyHeights.end(), [](float a, float b) { return sameBits(a, b); }))
            << "heights, tick " << step;
        ASSERT_TRUE(sameBits(fast.DeformedMesh()->vertices, every.DeformedMesh()->vertices))
            << "vertices, tick " << step;
        ASSERT_TRUE(sameBits(fast.DeformedMesh()->normals, every.DeformedMesh()->normals))
            << "normals, tick " << step;
        ASSERT_EQ(fast.FrameCounter(), every.FrameCounter()) << step;
        ASSERT_EQ(manager().IsActive(&fast), manager().IsActive(&every)) << step;
    };
    auto pressBoth = [&](Vec3 local, bool collision) {
        const Vec3 point = fast.transform().transformPoint(local);
        for (GroundDeformer* d : {&fast, &every}) {
            if (collision)
                d->OnCollisionStay(collisionAt(point));
            else
                d->SetPlayerProximityContact(point);
        }
    };
    // Across the patch corner to corner and out past its edge.
    for (int i = 0; i <= 60; ++i) {
        const float s = static_cast<float>(i) / 60;
        pressBoth({-2.8f + 5.9f * s, 0, -1.9f + 3.4f * s}, i % 20 >= 15);
        tickBoth(1.0f / 60);
        if (i % 20 == 17)
            for (GroundDeformer* d : {&fast, &every}) d->OnCollisionExit(collisionAt({0, 0, 0}));
    }
    for (GroundDeformer* d : {&fast, &every}) {
        d->ClearPlayerProximityContact();
        d->OnCollisionExit(collisionAt({0, 0, 0}));
    }
    for (int i = 0; i < 240; ++i) tickBoth(1.0f / 60);  // stops short of rest
    EXPECT_TRUE(manager().IsActive(&fast));
    pressBoth({1.1f, 0, 1.2f}, false);
    for (int i = 0; i < 20; ++i) tickBoth(1.0f / 60);
    for (GroundDeformer* d : {&fast, &every}) d->ClearPlayerProximityContact();
    for (int i = 0; i < 3; ++i) tickBoth(1);  // all the way back in one tick
    EXPECT_FALSE(manager().IsActive(&fast));
    EXPECT_EQ(largestOffset(fast), 0.0f);
}

// Out of contact every vertex steps towards its rest height on every tick, and a step of a
// ten-thousandth or less is dropped. A grid patch goes over only the vertices of each row that
// moved last time while the rate does not rise, and visits no row with nothing left to move, so
// a spring-back whose rate rises and falls (and stops short between) must still give the bits of
// stepping every vertex, worked out here one by one.
TEST_F(GroundDeformerTick, ASpringBackAtChangingRatesGivesTheBitsOfSteppingEveryVertex) {
    GroundDeformer& patch =
        addPatch(engine::render::Mesh::grid(30, 20, 6, 4), {}, [](GroundDeformer& d) {
            d.radius = 1.4f;
            d.restoreSpeed = 4;
        });
    // Two dents, one deep and settled, one shallow and still on the way.
    for (int i = 0; i < 90; ++i) {
        patch.SetPlayerProximityContact(i < 60 ? Vec3{-1.2f, 0, 0.6f} : Vec3{1.9f, 0, -1.1f});
        patch.Tick(1.0f / 60);
    }
    patch.ClearPlayerProximityContact();
    std::vector<float> expected = patch.CurrentHeights();
    const float deltaTimes[] = {1.0f / 60, 1.0f / 60,  1.0f / 30, 1.0f / 120,
                                1.0f / 60, 1.0f / 200, 1.0f / 20, 1.0f / 60};
    for (int tick = 0; tick < 400; ++tick) {
        const float t = std::clamp(patch.restoreSpeed * deltaTimes[tick / 10 % 8], 0.0f, 1.0f);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const float y = expected[i];
            const float stepped = (patch.OriginalVertex(i).y - y) * t;
            const float next = y + stepped;
            const float step = next - y;
            if (step > 0.0001f || step < -0.0001f) expected[i] = next;
        }
        patch.Tick(deltaTimes[tick / 10 % 8]);
        const std::vector<float> heights = patch.CurrentHeights();
        ASSERT_TRUE(std::equal(heights.begin(), heights.end(), expected.begin(), expected.end(),
                               [](float a, float b) { return sameBits(a, b); }))
            << "tick " << tick;
    }
    EXPECT_TRUE(manager().IsActive(&patch));  // stopped short of rest
    EXPECT_GT(largestOffset(patch), 0.0f);
}

// Patches resting on the same positions share one rest shape, which knows the rows of a grid.
TEST(GroundRestShape, PatchesOfOneShapeShareItAndAGridIsALattice) {
    const auto grid = engine::render::Mesh::grid(3, 2, 4, 2);
    const auto shape = game::GroundRestShape::Share(grid->vertices, grid->latticeColumns());
    EXPECT_EQ(game::GroundRestShape::Share(grid->vertices, 4), shape);
    EXPECT_TRUE(shape->lattice);
    EXPECT_EQ(shape->columns, 4u);
    EXPECT_EQ(shape->rows, 3u);
    for (std::size_t i = 0; i < grid->vertices.size(); ++i)
        ASSERT_EQ(shape->vertex(i), grid->vertices[i]) << i;

    auto moved = grid->vertices;
    moved[7].x = std::nextafter(moved[7].x, 9.0f);  // one bit off, out of its column
    const auto other = game::GroundRestShape::Share(moved, 4);
    EXPECT_NE(other, shape);
    EXPECT_FALSE(other->lattice);
    EXPECT_EQ(other->rows, 1u);  // one row of all vertices
    EXPECT_EQ(other->columns, 12u);
    EXPECT_NE(game::GroundRestShape::Share(grid->vertices, 0), shape);       // asked as no lattice
    EXPECT_FALSE(game::GroundRestShape::Share(grid->vertices, 5)->lattice);  // 5 divides no rows
}

/*
 * Checks what physics queries find and what they pass over, together with the layer names and
 * masks that filter them. Most tests place a few named colliders through the fixture, run overlap,
 * check, ray or cast queries, and compare the names or hit values with numbers worked out from the
 * geometry. A changed transform or size reaches the queries only after a frame or an explicit
 * sync, so the calls to frames() between an edit and a query are part of what is tested. The
 * LayerNames tests need no colliders, and one of them uses two worlds to show that names are kept
 * per world.
 */
#include <algorithm>
#include <functional>
#include <set>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using QueriesTest = PhysicsTest;

// Collects into a set, so comparisons ignore the order in which a query lists its colliders. It
// also merges equal names, so a collider listed twice would go unnoticed here.
std::set<std::string> names(const std::vector<Collider*>& colliders) {
    std::set<std::string> out;
    for (const Collider* c : colliders) out.insert(c->gameObject().name());
    return out;
}

TEST(LayerNames, TheEngineNamesOnlyItsBuiltInLayers) {
    const LayerNames names;
    EXPECT_EQ(names.names(), (std::vector<std::string_view>{"Default", "TransparentFX",
                                                            "Ignore Raycast", "Water", "UI"}));
    EXPECT_EQ(names.nameToLayer("Ignore Raycast"), Layers::IgnoreRaycast);
    // An unknown name gives -1, while an unnamed or out-of-range layer gives an empty string.
    // Because layerBit(-1) is 0, a failed lookup adds nothing to a mask instead of shifting by a
    // negative count.
    EXPECT_EQ(names.nameToLayer("Ground"), -1);
    EXPECT_EQ(names.layerToName(TestLayers::Ground), "");
    EXPECT_EQ(names.layerToName(32), "");
    EXPECT_EQ(layerBit(-1), 0u);
    EXPECT_EQ(layerBit(31), 0x80000000u);
}

TEST(LayerNames, GivenNamesAreLookedUpBothWaysAndMakeMasks) {
    LayerNames names;
    EXPECT_TRUE(names.name(TestLayers::Ground, "Ground"));
    EXPECT_TRUE(names.name(TestLayers::Props, "Props"));
    EXPECT_TRUE(names.name(TestLayers::Ground, "Ground"));  // again, the same: fine
    EXPECT_EQ(names.nameToLayer("Ground"), TestLayers::Ground);
    // Lookup is case-sensitive, and the empty string never matches the layers that have no name.
    EXPECT_EQ(names.nameToLayer("ground"), -1);
    EXPECT_EQ(names.nameToLayer(""), -1);
    EXPECT_EQ(names.layerToName(TestLayers::Props), "Props");
    // Unknown names are dropped from the mask without failing the rest: "Nope" adds no bit, so the
    // result is 1 + 64 + 128 = 193.
    EXPECT_EQ(names.mask({"Default", "Ground", "Props", "Nope"}),
              layerBit(0) | layerBit(6) | layerBit(7));
}

TEST(LayerNames, ConflictingNamesAreRefusedWithAnErrorAndChangeNothing) {
    struct Case {
        int layer;
        std::string name;
        std::string error;
    };
    // The second row breaks two rules at once, since layer 0 already has a name and "Ground" is
    // already taken. Its expected text fixes which check comes first: the layer's own name is
    // reported before the clash with layer 6.
    const std::vector<Case> cases{
        {TestLayers::Ground, "Floor", "layer 6 \"Floor\": the layer is already named \"Ground\""},
        {Layers::Default, "Ground", "layer 0 \"Ground\": the layer is already named \"Default\""},
        {TestLayers::Props, "Ground", "layer 7 \"Ground\": the name is already layer 6's"},
        {TestLayers::Props, "", "layer 7 \"\": a layer name must not be empty"},
        {32, "Far", "layer 32 \"Far\": layers are 0..31"},
        {-1, "Under", "layer -1 \"Under\": layers are 0..31"},
    };
    for (const Case& c : cases) {
        // A fresh table for each row keeps one refused call from influencing the next. Only
        // "Ground" on layer 6 is added to the built-in names.
        LayerNames names;
        ASSERT_TRUE(names.name(TestLayers::Ground, "Ground"));
        const std::vector<std::string_view> before = names.names();
        LogCapture log;
        EXPECT_FALSE(names.name(c.layer, c.name)) << c.error;
        // Exactly one error is expected, so a call that logs the same refusal twice fails as well.
        EXPECT_EQ(log.count(LogLevel::Error, c.error), 1) << c.error;
        EXPECT_EQ(names.names(), before) << c.error;
    }
}

TEST(LayerNames, EachWorldHasItsOwn) {
    World first;
    World second;
    ASSERT_TRUE(layerNames(first).name(TestLayers::Player, "Player"));
    EXPECT_EQ(layerNames(first).nameToLayer("Player"), TestLayers::Player);
    EXPECT_EQ(layerNames(second).nameToLayer("Player"), -1);
    // The same layer number may carry a different name in another world, and naming it there must
    // not rename it in the first.
    EXPECT_TRUE(layerNames(second).name(TestLayers::Player, "Hero"));
    EXPECT_EQ(layerNames(first).layerToName(TestLayers::Player), "Player");
}

TEST_F(QueriesTest, SphereOverlapHonoursTheLayerMaskAndTheTriggerSwitch) {
    box("GroundBox", Vec3{0, 0, 0}, Vec3{1, 1, 1}, TestLayers::Ground);
    box("Prop", Vec3{0.5f, 0, 0}, Vec3{1, 1, 1}, TestLayers::Props);
    box("GroundTrigger", Vec3{-0.5f, 0, 0}, Vec3{1, 1, 1}, TestLayers::Ground, true);
    box("FarAway", Vec3{10, 0, 0}, Vec3{1, 1, 1}, TestLayers::Ground);
    struct Case {
        LayerMask mask;
        QueryTriggerInteraction triggers;
        std::set<std::string> expected;
    };
    // The UseGlobal row expects the trigger to be found, so it relies on queriesHitTriggers being
    // true until the end of this test, where it is switched off.
    const Case cases[] = {
        {layerBit(TestLayers::Ground),
         QueryTriggerInteraction::Collide,
         {"GroundBox", "GroundTrigger"}},
        {layerBit(TestLayers::Ground), QueryTriggerInteraction::Ignore, {"GroundBox"}},
        {layerBit(TestLayers::Ground),
         QueryTriggerInteraction::UseGlobal,
         {"GroundBox", "GroundTrigger"}},
        {layerBit(TestLayers::Props), QueryTriggerInteraction::Collide, {"Prop"}},
        {layerBit(TestLayers::Ground) | layerBit(TestLayers::Props),
         QueryTriggerInteraction::Ignore,
         {"GroundBox", "Prop"}},
        {layerBit(TestLayers::Player), QueryTriggerInteraction::Collide, {}},
    };
    // The sphere's centre lies inside or on the surface of GroundBox (x -0.5..0.5), Prop (0..1)
    // and GroundTrigger (-1..0), so only the mask and the trigger switch decide which are listed.
    // FarAway starts at x = 9.5 and must never appear, even when its layer is asked for.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " triggers " << int(c.triggers));
        EXPECT_EQ(names(physics.overlapSphere(Vec3{0, 0.3f, 0}, 0.6f, c.mask, c.triggers)),
                  c.expected);
        EXPECT_EQ(physics.checkSphere(Vec3{0, 0.3f, 0}, 0.6f, c.mask, c.triggers),
                  !c.expected.empty());
    }
    // The next call passes no trigger argument, which shows that the default follows this global
    // switch: GroundTrigger now drops out although its layer is in the mask.
    physics.queriesHitTriggers = false;
    EXPECT_EQ(names(physics.overlapSphere(Vec3{0, 0.3f, 0}, 0.6f, layerBit(TestLayers::Ground))),
              (std::set<std::string>{"GroundBox"}));
}

TEST_F(QueriesTest, OnlyRealOverlapsCount) {
    // A sphere off a box's corner: their bounding boxes overlap, the shapes stay 0.1 m apart.
    box("Crate", Vec3{0, 0, 0}, Vec3{1, 1, 1});
    const float reach = std::sqrt(3.0f) * 0.5f + 0.1f + 0.3f;  // corner distance + gap + radius
    // The centre is about 1.266 from the origin, or 0.731 on each axis. A radius of 0.3 brings the
    // sphere's bounding box down to 0.431, inside the crate's 0.5, although the corner itself is
    // 0.4 from the centre.
    const Vec3 nearCorner = glm::normalize(Vec3{1, 1, 1}) * reach;
    EXPECT_FALSE(physics.checkSphere(nearCorner, 0.3f, kAllLayers));
    // The same centre with radius 0.45 passes the 0.4 to the corner, so this is a real overlap.
    EXPECT_TRUE(physics.checkSphere(nearCorner, 0.45f, kAllLayers));
    // Touching a face from outside, and fully inside.
    EXPECT_TRUE(physics.checkSphere(Vec3{0.79f, 0, 0}, 0.3f, kAllLayers));
    // This sphere touches no face, so the box has to count as solid and not as a shell.
    EXPECT_TRUE(physics.checkSphere(Vec3{0, 0, 0}, 0.1f, kAllLayers));
}

// A collider's shape follows every change of the lossy scale on the way to the root, among
// frames where its object only moves.
TEST_F(QueriesTest, ShapesFollowScaleChangesAboveThemWhileTheyMove) {
    GameObject& grand = object("Grand", Vec3{0});
    GameObject& parent = object("Parent", Vec3{0});
    GameObject& other = object("Other", Vec3{0});
    parent.transform().setParent(&grand.transform());
    BoxCollider& crate = box("Crate", Vec3{0}, Vec3{1, 1, 1});
    crate.transform().setParent(&parent.transform());
    struct Case {
        const char* what;
        std::function<void()> change;
        float halfWidth;  // the box's half size along x afterwards
    };
    // The rows run in order and build on each other: each one starts from the hierarchy the
    // previous row left. Reordering them changes the expected widths.
    const Case cases[] = {
        {"it only moves", [] {}, 0.5f},
        {"its parent widens",
         [&] {
             parent.transform().setLocalScale({2, 1, 1});
         },
         1.0f},
        {"to the same width",
         [&] {
             // Setting an equal scale must not multiply the shape again: the half width stays 0.5
             // * 2 = 1.
             parent.transform().setLocalScale({2, 1, 1});
         },
         1.0f},
        {"the root widens",
         [&] {
             // Scales multiply along the chain, so the half width becomes 0.5 * 2 * 1.5 = 1.5
             // although neither the crate nor its direct parent was touched.
             grand.transform().setLocalScale({1.5f, 1, 1});
         },
         1.5f},
        {"it moves under an unscaled parent",
         [&] { crate.transform().setParent(&other.transform(), false); }, 0.5f},
        {"its old parent narrows",
         [&] {
             // The crate now hangs under another parent, so this change must no longer reach it.
             parent.transform().setLocalScale({1, 1, 1});
         },
         0.5f},
        {"it widens itself",
         [&] {
             crate.transform().setLocalScale({3, 1, 1});
         },
         1.5f},
    };
    for (const Case& c : cases) {
        c.change();
        // The crate moves slightly in every frame, so an update that handles the new position but
        // overlooks the new scale would be caught by the probes below.
        for (int i = 0; i < 3; ++i) {
            crate.transform().setPosition(Vec3{0.001f * static_cast<float>(i), 0, 0});
            frames(1);
        }
        // The first probe is centred 0.05 inside the expected face and must hit; the second is
        // centred 0.2 outside it with radius 0.1 and must miss. With a half width of 1, a stale
        // shape of 0.5 would leave the first probe 0.35 short.
        const Vec3 at = crate.transform().position();
        EXPECT_TRUE(physics.checkSphere(at + Vec3{c.halfWidth - 0.05f, 0, 0}, 0.1f, kAllLayers))
            << c.what;
        EXPECT_FALSE(physics.checkSphere(at + Vec3{c.halfWidth + 0.2f, 0, 0}, 0.1f, kAllLayers))
            << c.what;
    }
}

TEST_F(QueriesTest, CheckSphereAgreesWithTheOverlapListAroundATurnedBox) {
    // checkSphere answers some spheres deep in a box without the narrow phase; around the faces,
    // edges and rounded corners it must say what the full overlap test says.
    BoxCollider& crate = box("Crate", Vec3{1, 2, 3}, Vec3{2, 1, 3});
    crate.transform().setRotation(math::fromEuler(10, 30, 0));
    // The rotation set above reaches the physics shape only in the next step, while transformPoint
    // below uses the transform as it is now. Without this frame the two would disagree.
    frames(1);
    const Transform& t = crate.transform();
    const Vec3 half{1, 0.5f, 1.5f};
    const float radius = 0.3f;
    int overlapping = 0, apart = 0;
    for (const Vec3 side : {Vec3{1, 0, 0}, Vec3{1, 1, 0}, Vec3{1, 1, 1}, Vec3{-1, 1, -1}}) {
        // The product is taken per axis, so side {1, 1, 0} gives {1, 0.5, 0}, the middle of an
        // edge.
        const Vec3 surface = half * side;  // a face centre, an edge's middle or a corner
        const Vec3 out = glm::normalize(side);
        for (const float gap : {-0.5f, -0.06f, -0.03f, -0.015f, -0.005f, 0.005f, 0.02f, 0.06f}) {
            // The point is built in the box's local space and then turned and moved with it. With
            // no scale involved, a positive gap stays the true distance between sphere and box. A
            // gap of -0.5 puts the centre 0.2 below the surface.
            const Vec3 at = t.transformPoint(surface + out * (radius + gap));
            SCOPED_TRACE(testing::Message()
                         << "side " << side.x << side.y << side.z << " gap " << gap);
            const bool listed = !physics.overlapSphere(at, radius, kAllLayers).empty();
            EXPECT_EQ(physics.checkSphere(at, radius, kAllLayers), listed);
            ++(listed ? overlapping : apart);
        }
    }
    // Agreement alone would also hold if every answer were the same. Of the 32 placements, 20 have
    // a negative gap and 12 a positive one, so both outcomes must turn up often.
    EXPECT_GT(overlapping, 8);
    EXPECT_GT(apart, 8);
}

TEST_F(QueriesTest, SwitchedOffCollidersAreNotFound) {
    BoxCollider& crate = box("Crate", Vec3{0, 0, 0}, Vec3{1, 1, 1});
    // No frame runs between the switches below, so each query has to see the new state at once,
    // unlike a changed transform.
    auto found = [&] { return physics.checkSphere(Vec3{0}, 0.2f, kAllLayers); };
    ASSERT_TRUE(found());
    crate.setEnabled(false);
    EXPECT_FALSE(found());
    crate.setEnabled(true);
    EXPECT_TRUE(found());
    crate.gameObject().setActive(false);
    EXPECT_FALSE(found());
    crate.gameObject().setActive(true);
    EXPECT_TRUE(found());
    world.destroy(crate.gameObject());  // gone at once, though freed at the end of the frame
    EXPECT_FALSE(found());
    frames(1);
    // The destroyed crate must leave the collider list itself, not merely be hidden from queries.
    EXPECT_EQ(physics.colliderCount(), 0u);
}

TEST_F(QueriesTest, StaticCollidersFollowTheirTransformFromTheNextStep) {
    BoxCollider& crate = box("Crate", Vec3{0, 0, 0}, Vec3{1, 1, 1});
    crate.transform().setPosition(Vec3{5, 0, 0});
    EXPECT_TRUE(physics.checkSphere(Vec3{0}, 0.2f, kAllLayers));  // not picked up yet
    frames(1);
    EXPECT_FALSE(physics.checkSphere(Vec3{0}, 0.2f, kAllLayers));
    EXPECT_TRUE(physics.checkSphere(Vec3{5, 0, 0}, 0.2f, kAllLayers));
    crate.transform().setPosition(Vec3{-5, 0, 0});
    // An explicit sync does the work of a frame here, so the new position can be queried without
    // stepping the world.
    physics.syncTransforms();
    EXPECT_TRUE(physics.checkSphere(Vec3{-5, 0, 0}, 0.2f, kAllLayers));
    // A changed size is picked up too.
    crate.size = Vec3{3, 1, 1};
    // The box at x = -5 now reaches -3.5 and contains the probe's centre. With the old width it
    // would end at -4.5, well short of the probe.
    frames(1);
    EXPECT_TRUE(physics.checkSphere(Vec3{-3.6f, 0, 0}, 0.2f, kAllLayers));
}

TEST_F(QueriesTest, RaycastAndSphereCastFindTheNearestVisibleHit) {
    box("Near", Vec3{0, 0, 3}, Vec3{2, 2, 1}, TestLayers::Props);  // face at z = 2.5
    box("Far", Vec3{0, 0, 6}, Vec3{2, 2, 1}, TestLayers::Ground);  // face at z = 5.5
    box("Ghost", Vec3{0, 0, 1}, Vec3{2, 2, 0.5f}, TestLayers::Ground, true);
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast(Vec3{0}, Vec3{0, 0, 2}, 100, kAllLayers, &hit,
                                QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Near");
    // The direction passed in has length 2, yet the distance is 2.5 and not 1.25: it is measured
    // in world units, whatever the direction's length.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    ASSERT_TRUE(physics.raycast(Vec3{0}, Vec3{0, 0, 1}, 100, kAllLayers, &hit,
                                QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ghost");
    // The mask drops Near and the trigger setting drops Ghost, so the ray goes through both and
    // reports Far behind them.
    ASSERT_TRUE(physics.raycast(Vec3{0}, Vec3{0, 0, 1}, 100, layerBit(TestLayers::Ground), &hit,
                                QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Far");
    // Near's face at 2.5 lies beyond the maximum distance of 2, so nothing is hit.
    EXPECT_FALSE(physics.raycast(Vec3{0}, Vec3{0, 0, 1}, 2.0f, kAllLayers, &hit,
                                 QueryTriggerInteraction::Ignore));
    // A zero direction gives no ray to follow, and the result is a plain miss.
    EXPECT_FALSE(physics.raycast(Vec3{0}, Vec3{0}, 100, kAllLayers, &hit));

    ASSERT_TRUE(physics.sphereCast(Vec3{0}, 0.5f, Vec3{0, 0, 1}, 100, kAllLayers, &hit,
                                   QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Near");
    // The distance is how far the sphere's centre travels, so contact comes one radius before the
    // face: 2.5 - 0.5 = 2.
    EXPECT_NEAR(hit.distance, 2.0f, 0.01f);
    // A cast that starts inside a collider does not report that collider.
    ASSERT_TRUE(physics.sphereCast(Vec3{0, 0, 2.8f}, 0.2f, Vec3{0, 0, 1}, 100, kAllLayers, &hit,
                                   QueryTriggerInteraction::Ignore));
    // The start at z = 2.8 is inside Near, which fills 2.5..3.5.
    EXPECT_EQ(hit.collider->gameObject().name(), "Far");
}

// A body's parts are seen by a query part by part: one whose parts are all on layers the mask
// leaves out (or triggers the query ignores) is passed over, one with a part the query sees is
// found through that part only.
TEST_F(QueriesTest, QueriesSeeEachPartOfABodyByItsOwnLayerAndTriggerSwitch) {
    // Two bodies in a row along +z, each a box part in front (z - 0.5) and one behind (z + 0.5).
    auto bodyOfTwo = [&](const std::string& name, float z, int frontLayer, bool frontTrigger,
                         int backLayer) {
        // The root has no collider and takes the back part's layer. Finding Mixed's front part
        // through the Props mask therefore shows that the part's own layer counts, not the root's.
        GameObject& root = object(name, Vec3{0, 0, z}, backLayer);
        body(root, 1, false);
        for (const bool front : {true, false}) {
            GameObject& part =
                object(name + (front ? "Front" : "Back"), Vec3{0, 0, z + (front ? -0.5f : 0.5f)},
                       front ? frontLayer : backLayer);
            part.transform().setParent(&root.transform());
            part.addConfiguredComponent<BoxCollider>([&](BoxCollider& b) {
                // Each part is 0.5 deep, which leaves a gap of 0.5 between the front and back
                // parts, so a ray meets them one after the other.
                b.size = Vec3{1, 1, 0.5f};
                b.isTrigger = front && frontTrigger;
            });
        }
    };
    bodyOfTwo("Mixed", 3, TestLayers::Props, false, TestLayers::Ground);  // z 2.5 .. 3.75
    bodyOfTwo("Hidden", 6, TestLayers::Player, true,
              TestLayers::Player);  // seen by Player only        // z 5.5 .. 6.75
    bodyOfTwo("TriggerFront", 9, TestLayers::Ground, true, TestLayers::Ground);  // z 8.5 .. 9.75
    frames(1);
    struct Case {
        LayerMask mask;
        QueryTriggerInteraction triggers;
        const char* firstHit;               // along +z from the origin, by ray and by sphere
        std::set<std::string> overlapping;  // a sphere over all of them
    };
    const LayerMask ground = layerBit(TestLayers::Ground), props = layerBit(TestLayers::Props),
                    player = layerBit(TestLayers::Player);
    const auto ignore = QueryTriggerInteraction::Ignore, collide = QueryTriggerInteraction::Collide;
    // In the first row the ray must pass through Mixed's front part, which is on Props, and report
    // the back part of the same body. A filter that rejects a whole body at its first hidden part
    // would fail here.
    const Case cases[] = {
        {ground, ignore, "MixedBack", {"MixedBack", "TriggerFrontBack"}},
        {props, ignore, "MixedFront", {"MixedFront"}},
        {player, ignore, "HiddenBack", {"HiddenBack"}},
        {player, collide, "HiddenFront", {"HiddenFront", "HiddenBack"}},
        {ground | player,
         collide,
         "MixedBack",
         {"MixedBack", "HiddenFront", "HiddenBack", "TriggerFrontFront", "TriggerFrontBack"}},
        {layerBit(Layers::Default), collide, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " triggers " << int(c.triggers));
        // Centred at z = 6 with radius 4, the sphere spans z 2..10 and touches all six parts, so a
        // part missing from the list was left out by the filter and not by distance.
        EXPECT_EQ(names(physics.overlapSphere(Vec3{0, 0, 6}, 4, c.mask, c.triggers)),
                  c.overlapping);
        EXPECT_EQ(physics.checkSphere(Vec3{0, 0, 6}, 4, c.mask, c.triggers),
                  !c.overlapping.empty());
        for (const bool sphere : {false, true}) {
            RaycastHit hit;
            const bool found =
                sphere ? physics.sphereCast(Vec3{0}, 0.2f, Vec3{0, 0, 1}, 100, c.mask, &hit,
                                            c.triggers)
                       : physics.raycast(Vec3{0}, Vec3{0, 0, 1}, 100, c.mask, &hit, c.triggers);
            // An assertion is used because hit is read only after a found result, and a null
            // firstHit stands for no hit expected.
            ASSERT_EQ(found, c.firstHit != nullptr) << "sphere " << sphere;
            if (found) {
                EXPECT_EQ(hit.collider->gameObject().name(), c.firstHit) << sphere;
            }
        }
    }
}

TEST_F(QueriesTest, BoundsAndClosestPointsOfEachShape) {
    BoxCollider& turned = box("Turned", Vec3{0, 0, 0}, Vec3{2, 2, 2});
    // Turning a cube of half size 1 by 45 degrees about y moves its vertical edges out to sqrt(2)
    // on x and z, while y keeps 1. No frame runs in this test, so the results must reflect the
    // current transforms and fields.
    turned.transform().setRotation(math::fromEuler(0, 45, 0));
    SphereCollider& ball = object("Ball", Vec3{5, 0, 0}).addComponent<SphereCollider>();
    ball.radius = 1;
    ball.center = Vec3{0, 1, 0};
    CapsuleCollider& pill = object("Pill", Vec3{0, 0, 5}).addComponent<CapsuleCollider>();
    pill.radius = 0.5f;
    pill.height = 3;
    // Direction 0 lays the capsule along x. The height includes both caps, so it reaches 3 / 2 =
    // 1.5 each way and its straight part covers -1..1.
    pill.direction = 0;
    GameObject& scaledObject = object("Scaled", Vec3{0, 5, 0});
    scaledObject.transform().setLocalScale(Vec3{2, 1, 1});
    BoxCollider& scaled = scaledObject.addComponent<BoxCollider>();
    GridCollider& grid =
        object("Grid", Vec3{10, 0, 10}).addConfiguredComponent<GridCollider>([](GridCollider& g) {
            g.columns = 3;
            g.rows = 2;
            g.cellSize = 2;
            // Heights are stored row by row: 0, 1, 0 at z = 9 and 0, 2, 0 at z = 11, with x at 8,
            // 10 and 12. The grid is centred on its object and covers (3 - 1) * 2 by (2 - 1) * 2,
            // and the heights 0..2 give the bounds a centre of y = 1.
            g.heights = {0, 1, 0, 0, 2, 0};
        });

    struct Case {
        const Collider* collider;
        Vec3 boundsCenter, boundsExtents;
        Vec3 probe, closest;
    };
    const float d = std::sqrt(2.0f);
    // For the grid, the expected point is the surface straight below the probe after pulling it
    // into the footprint, not the nearest point in space. At (10, 10) the height is halfway
    // between 1 and 2, so 1.5, although the ridge end at z = 11 is nearer to the probe.
    const Case cases[] = {
        {&turned, Vec3{0}, Vec3{d, 1, d}, Vec3{0, 0, 10}, Vec3{0, 0, d}},
        {&turned, Vec3{0}, Vec3{d, 1, d}, Vec3{0.1f, 0.2f, 0}, Vec3{0.1f, 0.2f, 0}},  // inside
        {&ball, Vec3{5, 1, 0}, Vec3{1}, Vec3{5, 5, 0}, Vec3{5, 2, 0}},
        {&pill, Vec3{0, 0, 5}, Vec3{1.5f, 0.5f, 0.5f}, Vec3{3, 0, 5}, Vec3{1.5f, 0, 5}},
        {&pill, Vec3{0, 0, 5}, Vec3{1.5f, 0.5f, 0.5f}, Vec3{0.5f, 2, 5}, Vec3{0.5f, 0.5f, 5}},
        {&scaled, Vec3{0, 5, 0}, Vec3{1, 0.5f, 0.5f}, Vec3{4, 5, 0}, Vec3{1, 5, 0}},
        {&grid, Vec3{10, 1, 10}, Vec3{2, 1, 1}, Vec3{10, 5, 10}, Vec3{10, 1.5f, 10}},
        {&grid, Vec3{10, 1, 10}, Vec3{2, 1, 1}, Vec3{20, 5, 9}, Vec3{12, 0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collider->gameObject().name());
        const Bounds b = c.collider->bounds();
        EXPECT_NEAR(glm::length(b.center - c.boundsCenter), 0, 1e-4f);
        EXPECT_NEAR(glm::length(b.extents - c.boundsExtents), 0, 1e-4f);
        EXPECT_NEAR(glm::length(c.collider->closestPoint(c.probe) - c.closest), 0, 1e-4f);
    }
    // 1.3 is outside the unturned cube but within sqrt(2), about 1.414; 1.5 is beyond both.
    EXPECT_TRUE(turned.bounds().contains(Vec3{1.3f, 0, 0}));
    EXPECT_FALSE(turned.bounds().contains(Vec3{1.5f, 0, 0}));
}

TEST_F(QueriesTest, ControllerIsFoundWhereItsCapsuleIs) {
    CharacterController& cc = controller(Vec3{0, 0, 0});
    // At y = 1.5 the capsule's side is still straight, with radius 0.28. The gap from the side to
    // the probe's centre is 0.12 here, less than 0.15, and 0.22 on the next line.
    EXPECT_TRUE(physics.checkSphere(Vec3{0, 1.5f, 0.4f}, 0.15f, layerBit(TestLayers::Player)));
    EXPECT_FALSE(physics.checkSphere(Vec3{0, 1.5f, 0.5f}, 0.15f, layerBit(TestLayers::Player)));
    const Bounds b = cc.bounds();
    EXPECT_NEAR(b.min().y, 0.03f, 1e-4f);
    // The capsule is 1.83 - 0.03 = 1.8 tall and starts 0.03 above the object's position, so the
    // controller's bounds do not begin at its origin.
    EXPECT_NEAR(b.max().y, 1.83f, 1e-4f);
    EXPECT_NEAR(b.extents.x, 0.28f, 1e-4f);
    EXPECT_NEAR(glm::length(cc.closestPoint(Vec3{0, -1, 0}) - Vec3{0, 0.03f, 0}), 0, 1e-4f);
}

TEST_F(QueriesTest, BadGridIsReportedAndLeftOut) {
    LogCapture capture;
    GridCollider& grid =
        object("Patch", Vec3{0}).addConfiguredComponent<GridCollider>([](GridCollider& g) {
            g.columns = 1;
        });
    EXPECT_EQ(capture.countContaining("GridCollider on 'Patch' needs at least 2 columns"), 1);
    EXPECT_FALSE(physics.checkSphere(Vec3{0}, 1, kAllLayers));
    // Repairing the column count on the live component is enough: the next frame picks the grid up
    // without adding it again.
    grid.columns = 2;
    grid.heights = {0, 0, 0};  // one short
    frames(1);
    EXPECT_EQ(capture.countContaining("GridCollider on 'Patch' has 3 heights for 4 samples"), 1);
    // A wrong number of heights is reported but does not remove the grid, unlike too few columns,
    // which leaves nothing to hit.
    EXPECT_TRUE(physics.checkSphere(Vec3{0}, 0.1f, kAllLayers));
}

}  // namespace
}  // namespace physics_test

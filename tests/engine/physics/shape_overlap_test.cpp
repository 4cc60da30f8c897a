// The quick overlap answers for trigger pairs must be the ones Bullet's narrow phase gives: pairs
// of boxes, capsules and spheres (alone and as compound parts) scattered around touching, each
// answer it is sure of checked against contactPairTest.
#include "engine/physics/detail/shape_overlap.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <memory>
#include <random>

namespace {

using engine::physics::detail::quickOverlaps;

// The members are built in this order and destroyed in reverse. The dispatcher and the world hold
// pointers to those declared before them, so the world has to stay last.
struct BulletWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
};

struct AnyOverlap : btCollisionWorld::ContactResultCallback {
    bool found = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet can also report points where the shapes are close but still apart, with a
        // positive distance. Only touching or penetrating points count as an overlap.
        if (cp.getDistance() <= 0) found = true;
        return 0;
    }
};

// The shapes the game's colliders become (a box keeps a 0.04 margin, as the engine sets it).
std::unique_ptr<btConvexShape> shapeOfKind(int kind, std::mt19937& rng) {
    std::uniform_real_distribution<float> size(0.15f, 1.2f);
    switch (kind) {
        case 0: {
            auto box = std::make_unique<btBoxShape>(btVector3(size(rng), size(rng), size(rng)));
            box->setMargin(0.04f);
            return box;
        }
        case 1:
            // Bullet's capsule height is the distance between the cap centres, so the whole shape
            // is longer by twice the radius.
            return std::make_unique<btCapsuleShape>(size(rng) * 0.5f, size(rng) * 2);
        case 2:
            return std::make_unique<btCapsuleShapeX>(size(rng) * 0.5f, size(rng) * 2);
        default:
            return std::make_unique<btSphereShape>(size(rng));
    }
}

btTransform randomPose(std::mt19937& rng, float spread) {
    std::uniform_real_distribution<float> unit(-1, 1);
    // The shift keeps the last component between 0.5 and 2.5, so the quaternion's length is never
    // near zero when it is normalized.
    btQuaternion q(unit(rng), unit(rng), unit(rng), unit(rng) + 1.5f);
    q.normalize();
    return btTransform(q, btVector3(unit(rng), unit(rng), unit(rng)) * spread);
}

TEST(ShapeOverlap, SureAnswersMatchBulletsNarrowPhaseForLoneShapesAndCompoundParts) {
    std::mt19937 rng(7);
    int decided = 0, overlapping = 0, total = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        BulletWorld bw;
        // The three divisors walk through all 64 combinations of kinds. Trial 27 gives kind 3 for
        // the probe, kind 2 for the first part and kind 1 for the second, and as a multiple of 3
        // it uses the compound.
        std::unique_ptr<btConvexShape> probeShape = shapeOfKind(trial % 4, rng);
        std::unique_ptr<btConvexShape> partShape = shapeOfKind((trial / 4) % 4, rng);
        std::unique_ptr<btConvexShape> secondPart = shapeOfKind((trial / 16) % 4, rng);
        btGhostObject probe;
        probe.setCollisionShape(probeShape.get());
        probe.setWorldTransform(randomPose(rng, 1.5f));
        // Every third pair meets a two-part compound, the others a lone shape.
        btCompoundShape compound(true, 2);
        btCollisionObject other;
        if (trial % 3 == 0) {
            compound.addChildShape(randomPose(rng, 0.8f), partShape.get());
            compound.addChildShape(randomPose(rng, 0.8f), secondPart.get());
            other.setCollisionShape(&compound);
        } else {
            other.setCollisionShape(partShape.get());
        }
        other.setWorldTransform(randomPose(rng, 1.5f));
        bw.world.addCollisionObject(&probe);
        bw.world.addCollisionObject(&other);

        AnyOverlap bullet;
        bw.world.contactPairTest(&probe, &other, bullet);
        std::vector<int> parts;
        ++total;
        // False means that the quick test is not sure. The pair still counts in total but is not
        // compared.
        if (!quickOverlaps(probe, other, parts)) continue;
        ++decided;
        // After a sure answer, an empty list means no overlap, so the list carries both the
        // verdict and the parts involved.
        overlapping += !parts.empty();
        ASSERT_EQ(!parts.empty(), bullet.found) << "trial " << trial;
        if (trial % 3 == 0) {
            // Each part it names overlaps on its own.
            for (int part : parts) {
                btCollisionObject alone;
                alone.setCollisionShape(compound.getChildShape(part));
                // The child's transform is relative to the compound, so it has to be applied
                // first, on the right of the product, to place the part where it sits in the
                // world.
                alone.setWorldTransform(other.getWorldTransform() *
                                        compound.getChildTransform(part));
                bw.world.addCollisionObject(&alone);
                AnyOverlap single;
                bw.world.contactPairTest(&probe, &alone, single);
                EXPECT_TRUE(single.found) << "trial " << trial << " part " << part;
                bw.world.removeCollisionObject(&alone);
            }
        } else {
            // A lone shape has no child index and is reported as -1.
            for (int part : parts) EXPECT_EQ(part, -1);
        }
        bw.world.removeCollisionObject(&probe);
        bw.world.removeCollisionObject(&other);
    }
    // It answers most pairs itself, both ways (two boxes and near contacts are left to Bullet).
    EXPECT_GT(decided, total * 8 / 10);
    // At least a tenth of the sure answers must fall on each side, so a test that kept giving the
    // same verdict could not pass unnoticed.
    EXPECT_GT(overlapping, decided / 10);
    EXPECT_GT(decided - overlapping, decided / 10);
}

TEST(ShapeOverlap, LeavesShapesItDoesNotModelToBullet) {
    btBoxShape box(btVector3(1, 1, 1));
    btCylinderShape cylinder(btVector3(0.5f, 1, 0.5f));
    btCollisionObject a, b;
    a.setCollisionShape(&box);
    b.setCollisionShape(&cylinder);
    // Ten units apart, even the bounding boxes are clear of each other. The quick test must still
    // decline, because the cylinder's type decides and not the distance, and it must do so in
    // either argument order.
    b.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(10, 0, 0)));
    std::vector<int> parts;
    EXPECT_FALSE(quickOverlaps(a, b, parts));
    EXPECT_FALSE(quickOverlaps(b, a, parts));
    EXPECT_TRUE(parts.empty());
}

}  // namespace

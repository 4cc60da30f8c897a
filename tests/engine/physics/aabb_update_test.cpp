// The step's own refresh of body boxes (DynamicsWorld::updateAabbs) must leave the broadphase as
// Bullet's updateAabbs does: two worlds, one plain Bullet, one the engine's, hold the same static
// boxes, kinematic compounds (walking, standing, teleporting) and falling dynamic compounds, and
// after every step their boxes, tree leaves, stage lists, pairs and poses agree to the bit.
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/detail/body_compound.h"
#include "engine/physics/detail/dynamics_world.h"

namespace {

using engine::physics::detail::BodyCompound;
using engine::physics::detail::DynamicsWorld;

// btVector3 stores four floats; the fourth is not part of the position and may differ, so only
// three are compared.
bool sameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0;
}

// The last quaternion component lies between 0.5 and 2.5, so the length is never near zero and
// normalising is well defined. The spread scales the position only, with the height kept to a
// fifth: a spread of 10 gives x and z within 10 and y within 2.
btTransform randomPose(std::mt19937& rng, float spread) {
    std::uniform_real_distribution<float> unit(-1, 1);
    btQuaternion q(unit(rng), unit(rng), unit(rng), unit(rng) + 1.5f);
    q.normalize();
    return btTransform(q, btVector3(unit(rng), unit(rng) * 0.2f, unit(rng)) * spread);
}

// One world: its objects in the order they were added.
struct Scene {
    explicit Scene(bool engineWorld) {
        // With a prediction above zero Bullet stretches a moving object's tree leaf beyond its
        // box, in the direction of the move. Leaf and box then hold different values, which is why
        // both are compared later.
        broadphase.m_prediction = 1;
        if (engineWorld)
            world =
                std::make_unique<DynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        else
            world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver,
                                                              &configuration);
        // Bullet then refreshes only the boxes of active objects, so the sleeping static ones are
        // passed over.
        world->setForceUpdateAllAabbs(false);
        // The shapes, as the engine's colliders and bodies make them.
        ground = std::make_unique<btBoxShape>(btVector3(40, 0.5f, 40));
        crate = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        capsule = std::make_unique<btCapsuleShape>(0.3f, 1.2f);
        this->engineWorld = engineWorld;
    }

    std::unique_ptr<btCompoundShape> compound(const std::vector<btTransform>& parts) const {
        std::unique_ptr<btCompoundShape> c =
            engineWorld ? std::make_unique<BodyCompound>() : std::make_unique<btCompoundShape>();
        // Even parts are capsules and odd ones crates. The compound only points at these shapes,
        // so the scene has to outlive it.
        for (std::size_t i = 0; i < parts.size(); ++i)
            c->addChildShape(parts[i],
                             i % 2 ? static_cast<btCollisionShape*>(crate.get()) : capsule.get());
        return c;
    }

    btRigidBody& add(btCollisionShape* shape, float mass, bool kinematic, const btTransform& pose) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        bodies.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia)));
        btRigidBody& rb = *bodies.back();
        // This has to come before addRigidBody. A body of mass 0 also carries Bullet's static
        // flag, and adding such a body puts it to sleep unless deactivation is disabled; asleep,
        // its box would no longer be refreshed.
        if (kinematic) {
            rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.forceActivationState(DISABLE_DEACTIVATION);
        }
        // The pose is set before the body is added because adding it creates its broadphase box
        // from the current pose.
        rb.setWorldTransform(pose);
        rb.setInterpolationWorldTransform(pose);
        world->addRigidBody(&rb);
        return rb;
    }

    bool engineWorld = false;
    // Members are destroyed in reverse order, so the order here matters: the world goes before the
    // solver, broadphase and dispatcher it points to, and the bodies go before their shapes.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btBoxShape> ground, crate;
    std::unique_ptr<btCapsuleShape> capsule;
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    // The bodies are destroyed before the world, so they are taken out of it first; otherwise it
    // would be left holding pointers to freed bodies.
    ~Scene() {
        for (auto& b : bodies) world->removeRigidBody(b.get());
    }
};

// Builds the same objects in both scenes; returns the kinematic bodies' indices.
std::vector<std::size_t> populate(Scene& a, Scene& b) {
    std::vector<std::size_t> kinematic;
    for (Scene* s : {&a, &b}) {
        // Each scene gets its own generator with the same seed, so both draw the same numbers and
        // end up with the same objects in the same order.
        std::mt19937 rng(11);
        // The box is 0.5 thick either way from its centre, so its top lies at height 0.
        s->add(s->ground.get(), 0, false, btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
        for (int i = 0; i < 8; ++i) s->add(s->crate.get(), 0, false, randomPose(rng, 12));
        std::uniform_real_distribution<float> unit(-1, 1);
        for (int i = 0; i < 60; ++i) {
            // One part at the body's origin (a wanderer), one off it, or two.
            std::vector<btTransform> parts{btTransform::getIdentity()};
            // The two conditions can meet: part 0 is moved off the origin for i = 1, a second part
            // is added for i = 2, and i = 16 gets both.
            if (i % 5 == 1) parts[0].setOrigin({0, 0.4f, 0.1f});
            if (i % 7 == 2) parts.push_back(randomPose(rng, 0.5f));
            s->compounds.push_back(s->compound(parts));
            const bool dynamic = i % 6 == 0;
            btTransform pose = randomPose(rng, 10);
            // 0.9 is half the capsule's full height, 1.2 / 2 + 0.3. Dynamic bodies start at
            // heights between -1 and 5.
            pose.getOrigin().setY(dynamic ? 2 + 3 * unit(rng) * unit(rng) : 0.9f);
            s->add(s->compounds.back().get(), dynamic ? 1.0f : 0.0f, !dynamic, pose);
            // Recorded for the first scene only, as the indices are the same in both. The ground
            // and crates take 0 to 8 and the first compound is dynamic, so the first index here is
            // 10.
            if (!dynamic && s == &a) kinematic.push_back(s->bodies.size() - 1);
        }
    }
    return kinematic;
}

void expectSameBroadphase(Scene& a, Scene& b, int step) {
    // Adds the step number to each failure message below. A failed ASSERT leaves only this
    // function, so the caller has to check for it.
    SCOPED_TRACE(step);
    ASSERT_EQ(a.bodies.size(), b.bodies.size());
    for (std::size_t i = 0; i < a.bodies.size(); ++i) {
        const auto* pa = static_cast<const btDbvtProxy*>(a.bodies[i]->getBroadphaseHandle());
        const auto* pb = static_cast<const btDbvtProxy*>(b.bodies[i]->getBroadphaseHandle());
        ASSERT_TRUE(sameBits(pa->m_aabbMin, pb->m_aabbMin)) << "object " << i;
        ASSERT_TRUE(sameBits(pa->m_aabbMax, pb->m_aabbMax)) << "object " << i;
        ASSERT_TRUE(sameBits(pa->leaf->volume.Mins(), pb->leaf->volume.Mins())) << "object " << i;
        ASSERT_TRUE(sameBits(pa->leaf->volume.Maxs(), pb->leaf->volume.Maxs())) << "object " << i;
        ASSERT_EQ(pa->stage, pb->stage) << "object " << i;
        ASSERT_TRUE(sameBits(a.bodies[i]->getWorldTransform().getOrigin(),
                             b.bodies[i]->getWorldTransform().getOrigin()))
            << "object " << i;
    }
    // There is one list more than STAGECOUNT, the last one for objects that have stopped changing,
    // hence the <=.
    for (int s = 0; s <= btDbvtBroadphase::STAGECOUNT; ++s) {
        const btDbvtProxy* pa = a.broadphase.m_stageRoots[s];
        const btDbvtProxy* pb = b.broadphase.m_stageRoots[s];
        for (; pa && pb; pa = pa->links[1], pb = pb->links[1])
            ASSERT_EQ(pa->m_uniqueId, pb->m_uniqueId) << "stage " << s;
        // The walk ends with the shorter list, so a difference in length shows up here.
        ASSERT_EQ(pa == nullptr, pb == nullptr) << "stage " << s;
    }
    EXPECT_EQ(a.broadphase.m_updates_call, b.broadphase.m_updates_call);
    EXPECT_EQ(a.broadphase.m_updates_done, b.broadphase.m_updates_done);
    EXPECT_EQ(a.broadphase.m_newpairs, b.broadphase.m_newpairs);
    // The pairs are compared by position, not as a set, because Bullet works through this array in
    // order. Ids stand in for the proxies, whose addresses differ between the two worlds.
    auto& pairsA = a.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    auto& pairsB = b.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    ASSERT_EQ(pairsA.size(), pairsB.size());
    for (int i = 0; i < pairsA.size(); ++i) {
        ASSERT_EQ(pairsA[i].m_pProxy0->m_uniqueId, pairsB[i].m_pProxy0->m_uniqueId) << "pair " << i;
        ASSERT_EQ(pairsA[i].m_pProxy1->m_uniqueId, pairsB[i].m_pProxy1->m_uniqueId) << "pair " << i;
    }
}

TEST(AabbUpdate, EngineWorldLeavesTheBroadphaseAsBulletDoesForWalkingStandingAndJumpingBodies) {
    Scene bullet(false), engine(true);
    const std::vector<std::size_t> kinematic = populate(bullet, engine);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<btVector3> heading(kinematic.size());
    for (auto& h : heading) h = btVector3(unit(rng), 0, unit(rng)) * 0.08f;
    for (int step = 0; step < 240; ++step) {
        for (std::size_t k = 0; k < kinematic.size(); ++k) {
            // Of every four bodies two walk, one stands and one walks with jumps. The body with k
            // = 2 jumps at steps 2, 42, 82 and so on.
            const int mode = static_cast<int>(k % 4);
            // The pose is read from one scene and written to both, so the two get identical input.
            btTransform pose = bullet.bodies[kinematic[k]]->getWorldTransform();
            if (mode == 1) continue;  // stands still
            if (mode == 2 && step % 40 == static_cast<int>(k % 40)) {
                pose = randomPose(rng, 10);  // jumps far
                pose.getOrigin().setY(0.9f);
            } else {
                if (step % 25 == 0) heading[k] = btVector3(unit(rng), 0, unit(rng)) * 0.08f;
                pose.getOrigin() += heading[k];
                // Multiplying on the right turns the body about its own y axis, which may be
                // tilted.
                pose.setRotation(pose.getRotation() * btQuaternion(btVector3(0, 1, 0), 0.03f));
            }
            for (Scene* s : {&bullet, &engine}) {
                s->bodies[kinematic[k]]->setWorldTransform(pose);
                // Some boxes are refreshed between steps too (as the engine does for a new body).
                if (step % 10 == 3 && k % 3 == 0)
                    s->world->updateSingleAabb(s->bodies[kinematic[k]].get());
            }
        }
        // With 0 as the maximum number of substeps Bullet takes exactly one step of the given
        // length and carries no time over.
        for (Scene* s : {&bullet, &engine}) s->world->stepSimulation(1.0f / 60, 0);
        expectSameBroadphase(bullet, engine, step);
        // Stops at the first step that differs, since later differences would only follow from it.
        if (HasFatalFailure()) return;
    }
}

TEST(AabbUpdate, BodyCompoundWorksOutBulletsBoxToTheBit) {
    btCapsuleShape capsule(0.3f, 1.2f);
    btBoxShape box(btVector3(0.2f, 0.7f, 0.4f));
    std::mt19937 rng(3);
    // Starts at 0 so that an empty compound is covered as well.
    for (int parts = 0; parts <= 3; ++parts) {
        btCompoundShape bullet;
        BodyCompound engine;
        if (parts == 3) {  // a compound margin of its own
            bullet.setMargin(0.013f);
            engine.setMargin(0.013f);
        }
        for (int i = 0; i < parts; ++i) {
            // The first part sits at the compound's origin and the others off it and turned, so
            // both kinds of placement are covered.
            const btTransform local = i == 0 ? btTransform::getIdentity() : randomPose(rng, 0.6f);
            btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&box) : &capsule;
            bullet.addChildShape(local, shape);
            engine.addChildShape(local, shape);
        }
        for (int i = 0; i < 2000; ++i) {
            // Positions reach 200 from the origin, where neighbouring floats are about 0.000015
            // apart, so a sum done in another order is likely to show in the bits.
            const btTransform pose = randomPose(rng, 200);
            btVector3 minA, maxA, minB, maxB;
            bullet.getAabb(pose, minA, maxA);
            engine.worldAabb(pose, minB, maxB);
            ASSERT_TRUE(sameBits(minA, minB) && sameBits(maxA, maxB)) << parts << " parts";
        }
    }
}

}  // namespace

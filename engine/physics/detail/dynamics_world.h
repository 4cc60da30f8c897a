#pragma once
// The Bullet world, with kinematic bodies' angular velocities worked out only when something
// needs them. At every step Bullet derives each kinematic body's velocities from its previous and
// current pose; the angular one (a matrix inverse and product, a rotation, an arc cosine) is most
// of what a crowd of kinematic capsules costs there, and only the solver (for bodies that touch
// something or are jointed) and readers of Rigidbody::angularVelocity use it. The linear velocity
// is set as Bullet sets it; for the angular one the two orientations are kept and Bullet's own
// computation runs on them when it is first needed, to the same bits.
//
// It also refreshes the moving bodies' broadphase boxes for less (updateAabbs): a body's box comes
// from its BodyCompound without virtual calls, and the broadphase takes it through
// broadphase_refit.h (Bullet's setAabb, to the same state); other objects go to Bullet as before.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine::physics {
class Rigidbody;
}

namespace engine::physics::detail {

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration),
          broadphase_(*broadphase) {}

    // btCollisionWorld::updateAabbs, to the same boxes, pairs and broadphase state.
    void updateAabbs() override;

    // The engine's bodies have no motion states (dynamic ones write their poses to the
    // transforms after the step), so Bullet's pass over every object would find nothing to do.
    void synchronizeMotionStates() override {}

protected:
    void saveKinematicState(btScalar timeStep) override;
    void solveConstraints(btContactSolverInfo& solverInfo) override;

private:
    // btCollisionWorld::updateSingleAabb for an object whose shape is a BodyCompound; false if it
    // has another shape.
    bool updateBodyAabb(btCollisionObject& object);

    btDbvtBroadphase& broadphase_;
    std::vector<const btDbvtNode*> treeWalk_;  // broadphase walks' storage, reused
};

// Gives the body the angular velocity its last step left pending, if any.
void settleAngularVelocity(const Rigidbody& body);

}  // namespace engine::physics::detail

// Kinematic bodies' velocities, the angular one on demand, and the step's broadphase boxes (see
// detail/dynamics_world.h).
#include "engine/physics/detail/dynamics_world.h"

#include "engine/physics/detail/body_compound.h"
#include "engine/physics/detail/broadphase_refit.h"
#include "engine/physics/detail/simulation.h"

namespace engine::physics::detail {

namespace {

void settle(const btCollisionObject* object) {
    if (const Rigidbody* body = Simulation::bodyOf(object)) settleAngularVelocity(*body);
}

}  // namespace

void settleAngularVelocity(const Rigidbody& body) {
    BodyBackend& be = body.backend();
    if (!be.turnPending) return;
    be.turnPending = false;
    if (!be.body) return;
    // btRigidBody::saveKinematicState's angular half, on the orientations it would have used.
    btVector3 axis;
    btScalar angle;
    btTransformUtil::calculateDiffAxisAngle(btTransform(be.turnFrom), btTransform(be.turnTo), axis,
                                            angle);
    const btVector3 angular = axis * angle / be.turnSeconds;
    be.body->setAngularVelocity(angular);
    be.body->setInterpolationAngularVelocity(angular);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    // The bodies btDiscreteDynamicsWorld::saveKinematicState visits, in its order.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btRigidBody* rb = btRigidBody::upcast(m_collisionObjects[i]);
        if (!rb || rb->getActivationState() == ISLAND_SLEEPING || !rb->isKinematicObject())
            continue;
        const Rigidbody* body = Simulation::bodyOf(rb);
        if (!body || rb->getMotionState() || timeStep == btScalar(0)) {
            rb->saveKinematicState(timeStep);
            continue;
        }
        BodyBackend& be = body->backend();
        const btTransform& from = rb->getInterpolationWorldTransform();
        const btTransform& to = rb->getWorldTransform();
        const btVector3 linear = (to.getOrigin() - from.getOrigin()) / timeStep;
        rb->setLinearVelocity(linear);
        rb->setInterpolationLinearVelocity(linear);
        be.turnFrom = from.getBasis();
        be.turnTo = to.getBasis();
        be.turnSeconds = timeStep;
        be.turnPending = true;
        rb->setInterpolationWorldTransform(to);
    }
}

void DynamicsWorld::updateAabbs() {
    // The objects btCollisionWorld::updateAabbs visits, in its order.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !object->isActive()) continue;
        if (!updateBodyAabb(*object)) updateSingleAabb(object);
    }
}

bool DynamicsWorld::updateBodyAabb(btCollisionObject& object) {
    const BodyCompound* shape = BodyCompound::of(object.getCollisionShape());
    if (!shape) return false;
    // A body without parts meets nothing (its pairs make no contacts and no query sees it), so
    // its box is left where it was: a disabled ragdoll's bones would otherwise leave their tree
    // leaves and be re-entered at every step as the character walks. It is refreshed again from
    // the step in which it gets a part.
    if (shape->getNumChildShapes() == 0) return true;
    btVector3 aabbMin, aabbMax;
    shape->worldAabb(object.getWorldTransform(), aabbMin, aabbMax);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    aabbMin -= threshold;
    aabbMax += threshold;
    if (getDispatchInfo().m_useContinuous &&
        object.getInternalType() == btCollisionObject::CO_RIGID_BODY &&
        !object.isStaticOrKinematicObject()) {
        btVector3 fromMin, fromMax;
        shape->worldAabb(object.getInterpolationWorldTransform(), fromMin, fromMax);
        fromMin -= threshold;
        fromMax += threshold;
        aabbMin.setMin(fromMin);
        aabbMax.setMax(fromMax);
    }
    // A box too large for a moving object: Bullet's own handling takes the object out.
    if (!object.isStaticObject() && !((aabbMax - aabbMin).length2() < btScalar(1e12))) return false;
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!refitWithinLeaf(broadphase_, *proxy, aabbMin, aabbMax))
        setAabb(broadphase_, *proxy, aabbMin, aabbMax, treeWalk_);
    return true;
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    // The solver reads the velocities of the bodies in contacts and joints.
    btDispatcher* dispatcher = getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        settle(m->getBody0());
        settle(m->getBody1());
    }
    for (int i = 0; i < getNumConstraints(); ++i) {
        const btTypedConstraint* c = getConstraint(i);
        settle(&c->getRigidBodyA());
        settle(&c->getRigidBodyB());
    }
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

}  // namespace engine::physics::detail

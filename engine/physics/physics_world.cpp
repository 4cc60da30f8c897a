/*
 * Gives the game its physics entry points and hands each call on to the Simulation it owns. On the
 * way in, a query's trigger option is reduced to a plain yes or no, so the Simulation never sees
 * UseGlobal. The layer calls flip their flag, because the public side speaks of ignoring and the
 * Simulation of colliding. The first fixedStep also takes in components that were enabled before
 * the system existed.
 */
#include "engine/physics/physics_world.h"

#include "engine/physics/character_joint.h"
#include "engine/physics/detail/simulation.h"

namespace engine::physics {

namespace {
// UseGlobal leaves the switch and reads queriesHitTriggers at the time of the call, so a change to
// that field counts from the next query.
bool seesTriggers(const PhysicsWorld& physics, QueryTriggerInteraction triggers) {
    switch (triggers) {
        case QueryTriggerInteraction::Ignore:
            return false;
        case QueryTriggerInteraction::Collide:
            return true;
        case QueryTriggerInteraction::UseGlobal:
            break;
    }
    return physics.queriesHitTriggers;
}
}  // namespace

PhysicsWorld::PhysicsWorld() : simulation_(std::make_unique<detail::Simulation>(*this)) {}
// Defaulted here and not in the header, because unique_ptr needs the complete Simulation type to
// delete it and the header only declares it.
PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::checkSphere(Vec3 center, float radius, LayerMask mask,
                               QueryTriggerInteraction triggers) const {
    return simulation_->anyOverlapSphere(center, radius, mask, seesTriggers(*this, triggers));
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers) const {
    return simulation_->overlapSphere(center, radius, mask, seesTriggers(*this, triggers), false);
}

void PhysicsWorld::overlapSphere(std::vector<Collider*>& out, Vec3 center, float radius,
                                 LayerMask mask, QueryTriggerInteraction triggers) const {
    // overlapSphereInto appends and skips colliders already in the list, so old entries would
    // otherwise stay in the result.
    out.clear();
    simulation_->overlapSphereInto(center, radius, mask, seesTriggers(*this, triggers), false, out);
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                           RaycastHit* hit, QueryTriggerInteraction triggers) const {
    return simulation_->raycast(origin, direction, maxDistance, mask, seesTriggers(*this, triggers),
                                hit);
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                              LayerMask mask, RaycastHit* hit,
                              QueryTriggerInteraction triggers) const {
    return simulation_->sphereCast(origin, radius, direction, maxDistance, mask,
                                   seesTriggers(*this, triggers), hit);
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    simulation_->setLayersCollide(a, b, !ignore);
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    return !simulation_->layersCollide(a, b);
}

void PhysicsWorld::syncTransforms() {
    simulation_->syncTransforms();
}
std::size_t PhysicsWorld::colliderCount() const {
    return simulation_->colliderCount();
}
std::size_t PhysicsWorld::bodyCount() const {
    return simulation_->bodyCount();
}
std::size_t PhysicsWorld::jointCount() const {
    return simulation_->jointCount();
}

void PhysicsWorld::fixedStep(World& world, float stepSeconds) {
    // Runs once; later components join through their own OnEnable. A Rigidbody enabled after the
    // system was added but before this step has already called addBody, so addBody must accept a
    // body it already holds.
    if (!adopted_) {
        // Components that woke before this system was added join now.
        adopted_ = true;
        for (Rigidbody* b : world.findObjectsOfType<Rigidbody>())
            if (b->isActiveAndEnabled()) simulation_->addBody(*b);
        for (Collider* c : world.findObjectsOfType<Collider>())
            if (c->isActiveAndEnabled()) simulation_->addCollider(*c);
        for (CharacterJoint* j : world.findObjectsOfType<CharacterJoint>())
            if (j->isActiveAndEnabled()) simulation_->addJoint(*j);
    }
    simulation_->step(world, stepSeconds);
}

}  // namespace engine::physics

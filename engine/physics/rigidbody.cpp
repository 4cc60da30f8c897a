/*
 * Forwards a component's motion calls to the Bullet body held in its backend, which joins the
 * simulation on enable and leaves it on disable, destroy or destruction. Calls that push, wake or
 * put to sleep first go through one filter and do nothing unless the body is in the world and not
 * kinematic; plain reads of velocity work for kinematic bodies too. Explosions reduce to a force
 * at a point, and that to a central force plus a torque, so the mode is interpreted in just two
 * places.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/detail/dynamics_world.h"
#include "engine/physics/detail/simulation.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {

using detail::toBt;
using detail::toVec3;

namespace {

// The Bullet body, only while it is simulated and free to move.
btRigidBody* dynamicBody(const Rigidbody& rb) {
    btRigidBody* body = rb.backend().body.get();
    return body && body->isInWorld() && !rb.isKinematic() ? body : nullptr;
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

Rigidbody::Rigidbody() : backend_(std::make_unique<detail::BodyBackend>()) {}

// The body has to leave the simulation before backend_ frees the Bullet object.
Rigidbody::~Rigidbody() {
    if (backend_->sim) backend_->sim->removeBody(*this);
}

// Without a physics system yet, nothing is added here; the system takes in such bodies at its
// first step.
void Rigidbody::OnEnable() {
    if (auto* physics = world().system<PhysicsWorld>()) physics->simulation().addBody(*this);
}

void Rigidbody::OnDisable() {
    if (backend_->sim) backend_->sim->removeBody(*this);
}

void Rigidbody::OnDestroy() {
    OnDisable();
}

// The flag is stored before the simulation is told, because kinematicChanged gets just the body
// and can learn the new mode only from it.
void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    if (backend_->sim) backend_->sim->kinematicChanged(*this);
}

Vec3 Rigidbody::velocity() const {
    const btRigidBody* body = backend_->body.get();
    return body ? toVec3(body->getLinearVelocity()) : Vec3{0};
}

void Rigidbody::setVelocity(Vec3 velocity) {
    if (btRigidBody* body = dynamicBody(*this); body && finite(velocity)) {
        body->setLinearVelocity(toBt(velocity));
        // A zero velocity doesn't wake a sleeping body, so clearing velocities every frame lets it
        // rest.
        if (velocity != Vec3{0}) body->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    // A kinematic body's turn is only recorded during the step; without settling it first, this
    // would return an older value.
    detail::settleAngularVelocity(*this);
    const btRigidBody* body = backend_->body.get();
    return body ? toVec3(body->getAngularVelocity()) : Vec3{0};
}

void Rigidbody::setAngularVelocity(Vec3 velocity) {
    if (btRigidBody* body = dynamicBody(*this); body && finite(velocity)) {
        body->setAngularVelocity(toBt(velocity));
        if (velocity != Vec3{0}) body->activate(true);
    }
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    btRigidBody* body = dynamicBody(*this);
    if (!body || !finite(force) || force == Vec3{0}) return;
    body->activate(true);
    switch (mode) {
        case ForceMode::Force:
            body->applyCentralForce(toBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass again: mass 2 and acceleration 3 give force 6, hence 3. The
            // floor matches the smallest mass allowed.
            body->applyCentralForce(toBt(force * std::max(mass, 0.0001f)));
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(toBt(force));
            break;
        case ForceMode::VelocityChange:
            body->setLinearVelocity(body->getLinearVelocity() + toBt(force));
            break;
    }
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    btRigidBody* body = dynamicBody(*this);
    if (!body || !finite(torque) || torque == Vec3{0}) return;
    body->activate(true);
    const btVector3 t = toBt(torque);
    // The world inertia tensor turns an angular acceleration into a torque.
    auto throughInertia = [&](const btVector3& v) {
        // Bullet keeps the inverse tensor, so it is inverted back here.
        return body->getInvInertiaTensorWorld().inverse() * v;
    };
    switch (mode) {
        case ForceMode::Force:
            body->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            body->applyTorque(throughInertia(t));
            break;
        case ForceMode::Impulse:
            body->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            body->setAngularVelocity(body->getAngularVelocity() + t);
            break;
    }
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
    btRigidBody* body = dynamicBody(*this);
    if (!body || !finite(force) || !finite(position) || force == Vec3{0}) return;
    const Vec3 arm = position - worldCenterOfMass();
    addForce(force, mode);
    // An arm of (0, 1, 0) and a force of (2, 0, 0) give a torque of (0, 0, -2). A push through the
    // centre of mass gives zero, which addTorque ignores.
    addTorque(glm::cross(arm, force), mode);
}

void Rigidbody::addExplosionForce(float force, Vec3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!dynamicBody(*this) || !std::isfinite(force) || !finite(position)) return;
    const Vec3 origin = position - Vec3{0, upwardsModifier, 0};
    // Pushed at the body's point nearest to the explosion, away from it.
    Vec3 at = worldCenterOfMass();
    // With no colliders, the centre of mass stays the point pushed.
    float best = math::kInfinity;
    for (const Collider* c : backend_->children) {
        const Vec3 p = c->closestPoint(origin);
        const float d = math::sqrMagnitude(p - origin);
        if (d < best) best = d, at = p;
    }
    const float distance = glm::length(at - position);
    if (radius > 0 && distance > radius) return;
    // Falloff uses the distance to the real position, while direction uses the lowered origin.
    // Radius 4 and distance 1 leave 0.75 of the force; radius 0 skips both the cutoff and the
    // falloff.
    const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    Vec3 direction = math::normalizedOrZero(at - origin);
    // If the pushed point coincides with the origin there is no direction, so the centre of mass
    // supplies one, then straight up.
    if (direction == Vec3{0}) direction = math::normalizedOrZero(worldCenterOfMass() - origin);
    if (direction == Vec3{0}) direction = math::kUp;
    addForceAtPosition(direction * (force * falloff), at, mode);
}

void Rigidbody::wakeUp() {
    if (btRigidBody* body = dynamicBody(*this)) body->activate(true);
}

void Rigidbody::sleep() {
    if (btRigidBody* body = dynamicBody(*this)) {
        // Velocities are cleared so that the body doesn't resume its old motion when woken.
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(ISLAND_SLEEPING);
    }
}

bool Rigidbody::isSleeping() const {
    const btRigidBody* body = dynamicBody(*this);
    return body && body->getActivationState() == ISLAND_SLEEPING;
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (const btRigidBody* body = backend_->body.get())
        return toVec3(body->getCenterOfMassPosition());
    return transform().position();
}

}  // namespace engine::physics

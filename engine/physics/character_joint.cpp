/*
 * Keeps the joint's membership in the simulation in step with its enabled state: enabling adds it
 * if a PhysicsWorld exists, while disabling, destruction and the destructor remove it whenever
 * backend_->sim is set.
 */
#include "engine/physics/character_joint.h"

#include "engine/core/world.h"
#include "engine/physics/detail/simulation.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {

CharacterJoint::CharacterJoint() : backend_(std::make_unique<detail::JointBackend>()) {}

CharacterJoint::~CharacterJoint() {
    if (backend_->sim) backend_->sim->removeJoint(*this);
}

void CharacterJoint::OnEnable() {
    if (auto* physics = world().system<PhysicsWorld>()) physics->simulation().addJoint(*this);
}

void CharacterJoint::OnDisable() {
    if (backend_->sim) backend_->sim->removeJoint(*this);
}

void CharacterJoint::OnDestroy() {
    OnDisable();
}

}  // namespace engine::physics

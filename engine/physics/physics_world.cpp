#include "engine/physics/physics_world.h"

#include "engine/physics/detail/simulation.h"

namespace engine::physics {

PhysicsWorld::PhysicsWorld() : simulation_(std::make_unique<detail::Simulation>()) {}
PhysicsWorld::~PhysicsWorld() = default;
bool PhysicsWorld::checkSphere(Vec3, float, LayerMask, QueryTriggerInteraction) const { return false; }
std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3, float, LayerMask, QueryTriggerInteraction) const { return {}; }
bool PhysicsWorld::raycast(Vec3, Vec3, float, LayerMask, RaycastHit*, QueryTriggerInteraction) const { return false; }
bool PhysicsWorld::sphereCast(Vec3, float, Vec3, float, LayerMask, RaycastHit*, QueryTriggerInteraction) const { return false; }
void PhysicsWorld::ignoreLayerCollision(int, int, bool) {}
bool PhysicsWorld::getIgnoreLayerCollision(int, int) const { return false; }
void PhysicsWorld::syncTransforms() {}
std::size_t PhysicsWorld::colliderCount() const { return 0; }
std::size_t PhysicsWorld::bodyCount() const { return 0; }
std::size_t PhysicsWorld::jointCount() const { return 0; }
void PhysicsWorld::fixedStep(World&, float) {}

}  // namespace engine::physics

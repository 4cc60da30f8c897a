#include "engine/physics/rigidbody.h"

#include "engine/core/game_object.h"
#include "engine/physics/detail/simulation.h"

namespace engine::physics {

Rigidbody::Rigidbody() : backend_(std::make_unique<detail::BodyBackend>()) {}
Rigidbody::~Rigidbody() = default;
void Rigidbody::setKinematic(bool kinematic) { kinematic_ = kinematic; }
Vec3 Rigidbody::velocity() const { return Vec3{0}; }
void Rigidbody::setVelocity(Vec3) {}
Vec3 Rigidbody::angularVelocity() const { return Vec3{0}; }
void Rigidbody::setAngularVelocity(Vec3) {}
void Rigidbody::addForce(Vec3, ForceMode) {}
void Rigidbody::addTorque(Vec3, ForceMode) {}
void Rigidbody::addForceAtPosition(Vec3, Vec3, ForceMode) {}
void Rigidbody::addExplosionForce(float, Vec3, float, float, ForceMode) {}
void Rigidbody::wakeUp() {}
void Rigidbody::sleep() {}
bool Rigidbody::isSleeping() const { return false; }
Vec3 Rigidbody::worldCenterOfMass() const { return transform().position(); }
void Rigidbody::OnEnable() {}
void Rigidbody::OnDisable() {}
void Rigidbody::OnDestroy() {}

}  // namespace engine::physics

#pragma once
// A simulated body. Its colliders are the non-trigger colliders on its object and descendants that
// have no nearer Rigidbody. A dynamic body writes its pose to the transform after each step; a
// kinematic one follows its transform instead and pushes dynamic bodies out of its way. Setting
// the transform of a dynamic body teleports it (picked up before the next step).
// Settings (mass, drag, useGravity) may change at any time; they apply from the next step.
#include <memory>

#include "engine/core/component.h"
#include "engine/physics/types.h"

namespace engine::physics {

namespace detail {
struct BodyBackend;
}

class Rigidbody : public engine::Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1;             // kg, raised to 0.0001 if smaller
    float drag = 0;             // linear damping per second
    float angularDrag = 0.05f;  // angular damping per second
    bool useGravity = true;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);

    Vec3 velocity() const;
    void setVelocity(Vec3 velocity);
    Vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(Vec3 velocity);

    // No effect on a kinematic body or one that is not in the physics world.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    // A push away from `position` that falls off linearly to 0 at `radius` (0: no falloff),
    // applied at the body's closest point to `position`; `upwardsModifier` moves the explosion's
    // apparent origin that far down, lifting the body.
    void addExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    void wakeUp();
    void sleep();
    bool isSleeping() const;

    // World position of the centre of mass.
    Vec3 worldCenterOfMass() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    detail::BodyBackend& backend() const { return *backend_; }

private:
    bool kinematic_ = false;
    std::unique_ptr<detail::BodyBackend> backend_;
};

}  // namespace engine::physics

#pragma once
// A kinematic, always upright capsule moved only by move(motion), with collide-and-slide:
//  - it climbs steps lower than stepOffset (from the ground) but not higher ones;
//  - it walks up slopes up to slopeLimit degrees and slides along steeper ones instead;
//  - it keeps skinWidth of clearance around its capsule; motions shorter than minMoveDistance
//    are ignored.
// Colliders on its own object and descendants (e.g. ragdoll bones) never block it. It does not
// push bodies by itself: every collider touched during a move is reported, synchronously inside
// move(), to the ContactReceivers on its object (OnControllerColliderHit). Dynamic bodies collide
// with it as with a kinematic capsule. Triggers report enter and exit for it, and collisions
// (anything within its skin) enter/stay/exit, after each physics step.
// The transform is the controller's position; `center` places the capsule relative to it.
#include "engine/physics/collider.h"

namespace engine::physics {

namespace detail {
class Simulation;
}

class CharacterController : public Collider {
public:
    float height = 2;  // end to end
    float radius = 0.5f;
    float stepOffset = 0.3f;
    float slopeLimit = 45;  // degrees
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;

    // Moves by `motion` (world metres) and returns the collision flags of the move.
    unsigned move(Vec3 motion);
    // Whether the last move touched something below the capsule.
    bool isGrounded() const { return (flags_ & Below) != 0; }
    // The last move's actual displacement divided by that frame's delta time.
    Vec3 velocity() const { return velocity_; }
    CollisionFlags collisionFlags() const { return static_cast<CollisionFlags>(flags_); }

    Vec3 closestPoint(Vec3 position) const override;
    detail::ShapeDesc shapeDesc() const override;
    bool isCharacterController() const override { return true; }

private:
    friend class detail::Simulation;
    unsigned flags_ = None;
    Vec3 velocity_{0};
    bool moving_ = false;  // inside move(), while hit reports run
    bool warnedInactive_ = false;
};

}  // namespace engine::physics

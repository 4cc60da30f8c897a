#include "game/player/basic_rigid_body_push.h"

#include "engine/core/game_object.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"

namespace Pacekit {

void BasicRigidBodyPush::OnControllerColliderHit(
    const engine::physics::ControllerColliderHit& hit) {
    if (canPush) PushRigidBodies(hit);
}

void BasicRigidBodyPush::PushRigidBodies(const engine::physics::ControllerColliderHit& hit) {
    engine::physics::Rigidbody* body = hit.rigidbody.get();
    if (!body || body->isKinematic()) return;
    if ((pushLayers & engine::physics::layerBit(body->gameObject().layer())) == 0) return;
    // Moving mainly downwards means standing on or dropping onto the object: leave it be.
    if (hit.moveDirection.y < -0.3f) return;
    // Not re-normalised: a move that was partly downwards pushes less.
    const engine::Vec3 pushDirection{hit.moveDirection.x, 0.0f, hit.moveDirection.z};
    body->addForce(pushDirection * strength, engine::physics::ForceMode::Impulse);
}

}  // namespace Pacekit

#pragma once
// Mixin for components that want physics callbacks: add it as a second base class,
//   class Hurdle : public engine::Component, public engine::physics::ContactReceiver { ... };
//
// Trigger and collision callbacks are dispatched after each fixed physics step (never from inside
// the physics engine), to receivers on the collider's object and on its attached body's object.
// OnControllerColliderHit is called synchronously inside CharacterController::move, on the
// controller's object. Callbacks may destroy or disable anything, including the other side:
// later callbacks of the same step then skip the parts that are gone.
#include "engine/physics/types.h"

namespace engine::physics {

class ContactReceiver {
public:
    virtual ~ContactReceiver() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnControllerColliderHit(const ControllerColliderHit& /*hit*/) {}
};

}  // namespace engine::physics

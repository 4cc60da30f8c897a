#pragma once
// Gives loose physics objects on chosen layers a shove when the character controller walks into
// them (the controller itself collides but never pushes). Off by default.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/physics/contact_receiver.h"

namespace Pacekit {

class BasicRigidBodyPush : public engine::Component, public engine::physics::ContactReceiver {
public:
    std::uint32_t pushLayers = 0;  // layer mask
    bool canPush = false;
    float strength = 1.1f;  // editor range 0.5 to 5

    void OnControllerColliderHit(const engine::physics::ControllerColliderHit& hit) override;

private:
    void PushRigidBodies(const engine::physics::ControllerColliderHit& hit);
};

}  // namespace Pacekit

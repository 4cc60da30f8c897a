#pragma once
// A hurdle's trigger volume (the collider on its object): any player character that enters it is
// knocked out, from the hurdle's position. No tag is needed. With disableAfterTrigger the hurdle
// deactivates its object after its first knock-out.
#include "engine/core/component.h"
#include "engine/physics/contact_receiver.h"

namespace game {

class HurdleExplosionTrigger : public engine::Component, public engine::physics::ContactReceiver {
public:
    bool disableAfterTrigger = false;

    void OnTriggerEnter(engine::physics::Collider& other) override;
};

}  // namespace game

/*
 * Hands a character's entry into the hurdle over to the ragdoll component found on the entering
 * object or above it.
 */
#include "game/knockout/hurdle_explosion_trigger.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/knockout/player_hurdle_explosion_ragdoll.h"

namespace game {

void HurdleExplosionTrigger::OnTriggerEnter(engine::physics::Collider& other) {
    auto* ragdoll = other.gameObject().getComponentInParent<PlayerHurdleExplosionRagdoll>();
    if (!ragdoll) return;
    // A character already knocked out does not use up the hurdle.
    if (ragdoll->TriggerExplosionAt(transform().position()) && disableAfterTrigger)
        gameObject().setActive(false);
}

}  // namespace game

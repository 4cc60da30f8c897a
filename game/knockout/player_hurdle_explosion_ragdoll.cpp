#include "game/knockout/player_hurdle_explosion_ragdoll.h"

namespace game {

void PlayerHurdleExplosionRagdoll::ResetAfterRespawn(engine::Transform& spawnPoint) {
    transform().setPositionAndRotation(spawnPoint.position(), spawnPoint.rotation());
    ++_respawnCount;
}

}  // namespace game

#pragma once
// The knock-out component on the character's root: the progress manager finds the player through
// it, and after the respawn wait asks it to put the character back at the start point.
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game {

class PlayerHurdleExplosionRagdoll : public engine::Component {
public:
    // Puts the character at the spawn transform's position and rotation and returns it to
    // controller mode.
    void ResetAfterRespawn(engine::Transform& spawnPoint);

    int RespawnCount() const { return _respawnCount; }

private:
    int _respawnCount = 0;
};

}  // namespace game

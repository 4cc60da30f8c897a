#pragma once
// The game's collision layers. The engine names only its built-in layers; the game scene names
// these in its world (setUpGameLayers) before it builds anything on them.
#include "engine/physics/layers.h"

namespace engine {
class World;
}

namespace content {

struct GameLayers {
    static constexpr int Ground = 6;    // the course's ground, walls and static pieces
    static constexpr int Props = 7;     // light pieces the character pushes
    static constexpr int Player = 8;    // the character's capsule
    static constexpr int Hurdle = 9;    // the course's hurdles
    static constexpr int Ragdoll = 10;  // the bones of the character's rig
};

// The engine's built-in layer names and the game's, as every world of the game has them.
const engine::physics::LayerNames& gameLayerNames();

// Names the game's layers in the world, and keeps the character's capsule from colliding with
// the bones of its own rig when the world has physics.
void setUpGameLayers(engine::World& world);

}  // namespace content

/*
 * Gives the game's collision layers their names, through one helper shared by the lazily built
 * static table and the per-world setup, so the two cannot drift apart.
 */
#include "content/layers.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace content {
namespace {

namespace physics = engine::physics;

void nameGameLayers(physics::LayerNames& names) {
    names.name(GameLayers::Ground, "Ground");
    names.name(GameLayers::Props, "Props");
    names.name(GameLayers::Player, "Player");
    names.name(GameLayers::Hurdle, "Hurdle");
    names.name(GameLayers::Ragdoll, "Ragdoll");
}

}  // namespace

const physics::LayerNames& gameLayerNames() {
    static const physics::LayerNames names = [] {
        physics::LayerNames out;
        nameGameLayers(out);
        return out;
    }();
    return names;
}

void setUpGameLayers(engine::World& world) {
    nameGameLayers(physics::layerNames(world));
    // A world without a physics system still gets the names; only the player and ragdoll exclusion
    // is skipped.
    if (auto* physicsWorld = world.system<physics::PhysicsWorld>())
        physicsWorld->ignoreLayerCollision(GameLayers::Player, GameLayers::Ragdoll);
}

}  // namespace content

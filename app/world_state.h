#pragma once
// A fingerprint of a world's final state, for telling replays apart: every object's pose, every
// body's velocity and every stored entry, hashed bit for bit in creation (and key) order. Equal
// seeds and inputs give equal fingerprints; any drift in the simulation changes it.
#include <cstdint>

#include "engine/core/world.h"

namespace app {

std::uint64_t worldStateHash(const engine::World& world);

}  // namespace app

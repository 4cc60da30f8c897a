#include "app/summary.h"

#include <cinttypes>
#include <cstdio>

#include "app/world_state.h"
#include "game/knockout/player_hurdle_explosion_ragdoll.h"
#include "game/player/third_person_controller.h"
#include "game/progression/game_manager.h"

namespace app {

std::string summaryLine(const engine::World& world, long framesRun) {
    char line[360];
    const game::GameManager* manager = game::GameManager::Instance(world);
    if (!manager) {
        std::snprintf(line, sizeof line, "Summary: no game in progress after %ld frames",
                      framesRun);
        return line;
    }
    const auto* motor = world.findObjectOfType<Pacekit::ThirdPersonController>(true);
    const auto* knockout = world.findObjectOfType<game::PlayerHurdleExplosionRagdoll>(true);
    std::snprintf(
        line, sizeof line,
        "Summary: level %d, points %d, walking speed %.2f m/s, distance walked %.1f m, jumps %d "
        "(%ld frames, %.2f s of game time), knockouts %d, respawns %d, state %016" PRIx64,
        manager->CurrentLevelNumber(), manager->CurrentPoints(), manager->CurrentMoveSpeed(),
        motor ? motor->DistanceWalked() : 0.0f, motor ? motor->JumpCount() : 0, framesRun,
        world.time().time, knockout ? knockout->KnockoutCount() : 0,
        knockout ? knockout->RespawnCount() : 0, worldStateHash(world));
    return line;
}

}  // namespace app

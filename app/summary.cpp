#include "app/summary.h"

#include <cinttypes>
#include <cstdio>

#include "app/world_state.h"
#include "game/frontend/daily_reward_system.h"
#include "game/knockout/player_hurdle_explosion_ragdoll.h"
#include "game/player/third_person_controller.h"
#include "game/progression/game_manager.h"
#include "game/props/ground_deformer.h"
#include "game/props/keyboard_trigger.h"
#include "game/props/player_run_machine.h"
#include "game/props/waypoint_follower.h"
#include "services/sim/simulators.h"

namespace app {

namespace {

// The sum of `count` over every component of type T in the world, inactive ones included.
template <class T, class Count>
int total(const engine::World& world, Count count) {
    int sum = 0;
    for (const T* component : world.findObjectsOfType<T>(true)) sum += (component->*count)();
    return sum;
}

}  // namespace

std::string summaryLine(const engine::World& world, long framesRun) {
    char line[512];
    const game::GameManager* manager = game::GameManager::Instance(world);
    const engine::KeyValueStore& store = world.store();
    // A run that ended in front of the game reports the saved progress.
    const int level =
        manager ? manager->CurrentLevelNumber()
                : store.getInt(game::GameManager::CurrentLevelPrefKey, 1);
    const int points =
        manager ? manager->CurrentPoints() : store.getInt(game::GameManager::CurrentPointsPrefKey);
    const float speed = manager ? manager->CurrentMoveSpeed()
                                : store.getFloat(game::GameManager::CurrentSpeedPrefKey);
    const auto* motor = world.findObjectOfType<Pacekit::ThirdPersonController>(true);
    const auto* knockout = world.findObjectOfType<game::PlayerHurdleExplosionRagdoll>(true);
    // The paid impressions the mediation SDK served, one per revenue-paid event in its record.
    // (The hub's own reports can count one twice: the banner streams are shared by both slots.)
    const auto* simulators = world.system<services::sim::Simulators>();
    const services::sim::MediationSim::Served ads =
        simulators ? simulators->mediation().served() : services::sim::MediationSim::Served{};
    std::snprintf(
        line, sizeof line,
        "Summary: level %d, points %d, walking speed %.2f m/s, distance walked %.1f m, jumps %d "
        "(%ld frames, %.2f s of game time), knockouts %d, respawns %d, run-machine payments %d, "
        "key presses %d, dents %d, wanderer arrivals %d, interstitials %d, rewarded %d, "
        "banner impressions %d, revenue USD %.4f, coins %d, unsaved changes %zu, "
        "state %016" PRIx64,
        level, points, speed,
        motor ? motor->DistanceWalked() : 0.0f, motor ? motor->JumpCount() : 0, framesRun,
        world.time().time, knockout ? knockout->KnockoutCount() : 0,
        knockout ? knockout->RespawnCount() : 0,
        total<game::PlayerRunMachine>(world, &game::PlayerRunMachine::PaymentCount),
        total<game::KeyboardTrigger>(world, &game::KeyboardTrigger::PressCount),
        total<game::GroundDeformer>(world, &game::GroundDeformer::DentCount),
        total<game::WaypointFollower>(world, &game::WaypointFollower::ArrivalCount),
        ads.interstitials, ads.rewarded, ads.bannerImpressions, ads.revenueUsd,
        store.getInt(game::DailyRewardSystem::COINS_KEY), store.unsavedCount(),
        worldStateHash(world));
    return line;
}

}  // namespace app

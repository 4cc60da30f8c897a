#include "app/balance_recorder.h"

#include <algorithm>

#include "game/knockout/player_hurdle_explosion_ragdoll.h"
#include "game/progression/game_manager.h"

namespace app {
namespace {

// The points that complete a level, as the hub counts them when it advances (at least one).
std::int64_t pointsToComplete(const game::GameManager& manager, int level) {
    const game::LevelData* data = manager.GetLevelData(level);
    return data ? std::max(1, data->requiredPoints) : 0;
}

std::optional<double> walkingSpeed(const game::GameManager& manager, int level) {
    const game::LevelData* data = manager.GetLevelData(level);
    if (!data) return std::nullopt;
    // The current level's speed is the one the hub gives the character.
    if (level == manager.CurrentLevelNumber()) return manager.CurrentMoveSpeed();
    return data->speed;
}

}  // namespace

void BalanceRecorder::observe(engine::World& world) {
    const game::GameManager* manager = game::GameManager::Instance(world);
    if (!manager) return;
    const int level = manager->CurrentLevelNumber();
    const std::int32_t points = manager->CurrentPoints();
    if (levels_.empty()) {
        // Times count from here, the game's start, so a run through the front end compares with
        // one that starts in the game.
        startTime_ = world.time().time;
        lastLevel_ = level;
        lastPoints_ = points;
        reach(level, 0.0, walkingSpeed(*manager, level));
        countKnockouts(world);
        return;
    }
    const double time = world.time().time - startTime_;
    countKnockouts(world);  // a knock-out in the frame of an advance counts for the level left
    if (level == lastLevel_) {
        pointsEarned_ += std::max(0, points - lastPoints_);  // a reset earns nothing
    } else if (level > lastLevel_) {
        // One award can complete several levels; each is reached at this moment, with the total
        // the award brought.
        pointsEarned_ += pointsToComplete(*manager, lastLevel_) - lastPoints_;
        for (int passed = lastLevel_ + 1; passed < level; ++passed)
            pointsEarned_ += pointsToComplete(*manager, passed);
        pointsEarned_ += points;
        for (int reached = lastLevel_ + 1; reached <= level; ++reached)
            reach(reached, time, walkingSpeed(*manager, reached));
    } else {
        pointsEarned_ += points;  // set back by hand: a new start
        reach(level, time, walkingSpeed(*manager, level));
    }
    lastLevel_ = level;
    lastPoints_ = points;
}

void BalanceRecorder::reach(int level, double time, std::optional<double> speed) {
    LevelReached row;
    row.level = level;
    row.timeReached = time;
    row.points = pointsEarned_;
    row.walkingSpeed = speed;
    levels_.push_back(row);
}

void BalanceRecorder::countKnockouts(engine::World& world) {
    if (!player_) {
        player_ = world.findObjectOfType<game::PlayerHurdleExplosionRagdoll>(true);
        lastKnockoutCount_ = 0;  // a new character counts from its own start
        if (!player_) return;
    }
    const int count = player_->KnockoutCount();
    if (count > lastKnockoutCount_ && !levels_.empty())
        levels_.back().knockouts += count - lastKnockoutCount_;
    lastKnockoutCount_ = count;
}

}  // namespace app

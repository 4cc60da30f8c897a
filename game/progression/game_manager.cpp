/*
 * Keeps the player's level, points and walking speed, and carries them between runs through the
 * key-value store. Awake loads the progress, and Start then places the player. Points arrive
 * through AddPoints, which advances levels, passes a new speed on to the motor and saves. Level
 * data comes from the manager's own array first and the database second. A knock-out starts a
 * routine that waits, resets the player and applies the level speed again.
 */
#include "game/progression/game_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/knockout/player_hurdle_explosion_ragdoll.h"
#include "game/player/third_person_controller.h"
#include "game/progression/number_format_utility.h"

namespace game {

namespace {
// Bounds the loop in TryAdvanceLevel; points left over after that many advances stay for the next
// call.
constexpr int kMaxAdvancesPerCall = 100;

float LevelSpeed(const LevelData& level) {
    return std::max(0.1f, static_cast<float>(level.speed));
}
}  // namespace

// ---------------------------------------------------------------- lookups and texts

const LevelData* GameManager::GetLevelDataFromArray(std::int32_t levelNumber) const {
    if (!levels) return nullptr;
    // Empty slots are skipped, and with duplicate level numbers the first one wins. The result
    // points into the array, so it must not be kept past a change to it.
    for (const auto& slot : *levels)
        if (slot && slot->levelNumber == levelNumber) return &*slot;
    return nullptr;
}

const LevelData* GameManager::GetLevelData(std::int32_t levelNumber) const {
    // The array overrides the database level by level, so it may hold only the levels that differ.
    if (const LevelData* level = GetLevelDataFromArray(levelNumber)) return level;
    return levelDatabase ? levelDatabase->GetLevelData(levelNumber) : nullptr;
}

std::string GameManager::CurrentLevelName() const {
    return "Level " + std::to_string(currentLevelNumber);
}

std::string GameManager::CurrentPointsFormatted() const {
    return NumberFormatUtility::ToCompactString(_currentPoints);
}

std::int32_t GameManager::CurrentLevelScore() const {
    const LevelData* level = CurrentLevelData();
    // A negative score counts as 0, which AddPoints ignores.
    return level ? std::max(0, level->score) : 0;
}

std::string GameManager::CurrentLevelScoreFormatted() const {
    const LevelData* level = CurrentLevelData();
    return level ? NumberFormatUtility::ToCompactString(level->score) : "0";
}

std::string GameManager::CurrentLevelRequiredPointsFormatted() const {
    const LevelData* level = CurrentLevelData();
    return level ? NumberFormatUtility::ToCompactString(level->requiredPoints) : "0";
}

bool GameManager::HasCompletedCurrentLevel() const {
    const LevelData* level = CurrentLevelData();
    // Elsewhere TryAdvanceLevel spends the points on the next level, but in the last level they
    // stop at the requirement and this stays true.
    return level && _currentPoints >= level->requiredPoints;
}

void GameManager::LogLevelDataSource() const {
    const LevelData* level = CurrentLevelData();
    if (!level) {
        engine::log::warning(
            "No level data found for " + CurrentLevelName() +
            ". Assign entries in GameManager.levels or assign a LevelDatabase asset.");
        return;
    }
    const char* source =
        GetLevelDataFromArray(currentLevelNumber) ? "GameManager levels[]" : "LevelDatabase asset";
    engine::log::info("Loaded " + CurrentLevelName() + " from " + source +
                      ". Score=" + std::to_string(level->score) +
                      ", Required=" + std::to_string(level->requiredPoints));
}

// ---------------------------------------------------------------- lifecycle

void GameManager::Awake() {
    // A second manager destroys its own object and returns before it loads anything.
    if (!claimInstance()) {
        world().destroy(gameObject());
        return;
    }
    LoadProgressFromPrefs();
    world().dontDestroyOnLoad(gameObject());
}

void GameManager::Start() {
    engine::log::info("Starting " + CurrentLevelName());
    LogLevelDataSource();
    RespawnPlayer();
}

// ---------------------------------------------------------------- saved progress

void GameManager::LoadProgressFromPrefs() {
    engine::KeyValueStore& store = world().store();
    // Testing for the key first keeps the value set on the component when nothing was saved yet;
    // the limits further down cover that case.
    if (store.hasKey(CurrentLevelPrefKey))
        currentLevelNumber = std::max(1, store.getInt(CurrentLevelPrefKey));
    if (store.hasKey(CurrentPointsPrefKey))
        _currentPoints = std::max(0, store.getInt(CurrentPointsPrefKey));
    if (store.hasKey(CurrentSpeedPrefKey)) {
        const float stored = store.getFloat(CurrentSpeedPrefKey);
        // A damaged store can hold infinity or NaN; neither is a speed the motor can walk at.
        if (!std::isfinite(stored))
            engine::log::warning(std::string("GameManager: stored ") + CurrentSpeedPrefKey +
                                 " is not a finite number; reading it as 0.");
        _currentMoveSpeed = std::isfinite(stored) ? std::max(0.0f, stored) : 0.0f;
    }
    currentLevelNumber = std::max(1, currentLevelNumber);
    _currentPoints = std::max(0, _currentPoints);
    // Advancing comes before the speed sync, because it can change the level. Where level data
    // exists its speed replaces the stored one, so the stored speed matters only without it.
    TryAdvanceLevel();
    SyncCurrentMoveSpeedFromLevelData();
}

void GameManager::SaveProgressToPrefs() {
    if (_currentMoveSpeed <= 0) SyncCurrentMoveSpeedFromLevelData();
    engine::KeyValueStore& store = world().store();
    store.setInt(CurrentLevelPrefKey, currentLevelNumber);
    store.setInt(CurrentPointsPrefKey, _currentPoints);
    store.setFloat(CurrentSpeedPrefKey, _currentMoveSpeed);
    store.flush();
}

void GameManager::SyncCurrentMoveSpeedFromLevelData() {
    if (const LevelData* level = CurrentLevelData()) _currentMoveSpeed = LevelSpeed(*level);
}

// ---------------------------------------------------------------- points and levels

void GameManager::AddPoints(std::int32_t amount) {
    // A zero or negative award changes nothing and does not save either.
    if (amount <= 0) return;
    const std::int32_t levelBefore = currentLevelNumber;
    // Saturate instead of wrapping: a huge award must never turn the points negative.
    const std::int64_t sum = static_cast<std::int64_t>(_currentPoints) + amount;
    _currentPoints = static_cast<std::int32_t>(
        std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    TryAdvanceLevel();
    if (currentLevelNumber != levelBefore) {
        // The sync has to come first, since ApplyLevelSpeedToPlayer reads `_currentMoveSpeed`.
        // Saving last stores the new level, remaining points and speed together.
        SyncCurrentMoveSpeedFromLevelData();
        ApplyLevelSpeedToPlayer(nullptr);
    }
    SaveProgressToPrefs();
}

void GameManager::TryAdvanceLevel() {
    // One award can cross several levels. With 250 points and requirements of 100 and 120, level 1
    // leaves 150 and level 2 leaves 30, which carry into level 3.
    for (int advances = 0; advances < kMaxAdvancesPerCall; ++advances) {
        const LevelData* level = CurrentLevelData();
        if (!level) return;
        // At least one point is spent per advance, so a requirement of 0 or less does not let
        // levels pass for free.
        const std::int32_t required = std::max(1, level->requiredPoints);
        if (_currentPoints < required) return;
        // The last level is the one whose successor has no data, so a gap in the numbering ends
        // the progression there.
        if (!GetLevelData(currentLevelNumber + 1)) {
            _currentPoints = required;  // the last level holds at its requirement
            return;
        }
        ++currentLevelNumber;
        _currentPoints -= required;
        engine::log::info("Starting " + CurrentLevelName());
    }
}

void GameManager::SetCurrentLevel(std::int32_t levelNumber) {
    // Only the lower bound is enforced. For a level without data the sync does nothing and the
    // former speed stays.
    currentLevelNumber = std::max(1, levelNumber);
    _currentPoints = 0;
    SyncCurrentMoveSpeedFromLevelData();
    SaveProgressToPrefs();
    ApplyLevelSpeedToPlayer(nullptr);
    engine::log::info("Starting " + CurrentLevelName());
}

void GameManager::ResetCurrentPoints() {
    _currentPoints = 0;
    SaveProgressToPrefs();
}

// ---------------------------------------------------------------- the player

PlayerHurdleExplosionRagdoll* GameManager::FindPlayer() const {
    return world().findObjectOfType<PlayerHurdleExplosionRagdoll>();
}

engine::Transform& GameManager::SpawnTransformFor(PlayerHurdleExplosionRagdoll& player) const {
    // Without a start point the player's own transform is used, so a respawn happens on the spot.
    return startPoint ? *startPoint : player.transform();
}

void GameManager::RespawnPlayer() {
    PlayerHurdleExplosionRagdoll* player = FindPlayer();
    if (!player) return;
    engine::Transform& spawn = SpawnTransformFor(*player);
    player->transform().setPositionAndRotation(spawn.position(), spawn.rotation());
    ApplyLevelSpeedToPlayer(player);
    // The camera is turned to the spawn heading and levelled at once, without waiting for the
    // motor's next LateUpdate.
    if (auto* motor = player->getComponent<Pacekit::ThirdPersonController>())
        motor->SetCameraYawPitch(engine::math::eulerYaw(spawn.rotation()), 0.0f, true);
}

void GameManager::ApplyLevelSpeedToPlayer(PlayerHurdleExplosionRagdoll* player) {
    // Null means the caller has no player at hand. The motor is then looked for on the player,
    // among its children and finally anywhere in the world.
    if (!player) player = FindPlayer();
    if (!player) return;
    auto* motor = player->getComponent<Pacekit::ThirdPersonController>();
    if (!motor)
        motor = player->gameObject().getComponentInChildren<Pacekit::ThirdPersonController>();
    if (!motor) motor = world().findObjectOfType<Pacekit::ThirdPersonController>();
    if (!motor) {
        engine::log::warning(
            "GameManager: Could not find ThirdPersonController to apply level speed.");
        return;
    }
    // The ratio must be read before both speeds are overwritten. Speeds of 2 and 5.335 give
    // 2.6675, so a level speed of 3 sprints at about 8. A motor at 0.01 or slower keeps the last
    // known ratio.
    if (motor->MoveSpeed > 0.01f)
        _sprintSpeedMultiplier = std::max(1.0f, motor->SprintSpeed / motor->MoveSpeed);
    float speed = _currentMoveSpeed;
    // No usable speed has been set yet, so it is taken from the level and remembered. Without
    // level data the motor gets the 0.1 minimum below.
    if (speed <= 0) {
        if (const LevelData* level = CurrentLevelData()) {
            _currentMoveSpeed = LevelSpeed(*level);
            speed = _currentMoveSpeed;
        }
    }
    motor->MoveSpeed = std::max(0.1f, speed);
    motor->SprintSpeed = std::max(motor->MoveSpeed, motor->MoveSpeed * _sprintSpeedMultiplier);
}

void GameManager::OnPlayerExploded(PlayerHurdleExplosionRagdoll* player) {
    // An explosion reported while a respawn is under way is dropped, so two routines do not reset
    // the same player.
    if (!player || _isRespawning) return;
    _respawnRoutine = startRoutine(RespawnRoutine(player));
}

engine::Routine GameManager::RespawnRoutine(engine::Ref<PlayerHurdleExplosionRagdoll> player) {
    _isRespawning = true;
    co_await engine::WaitSeconds{respawnDelay};
    // The player may have gone during the wait, so it is tested again. The flag is cleared in both
    // cases, or every later explosion would be ignored.
    if (player) {
        player->ResetAfterRespawn(&SpawnTransformFor(*player));
        ApplyLevelSpeedToPlayer(player.get());
    }
    _isRespawning = false;
}

}  // namespace game

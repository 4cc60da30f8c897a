#pragma once
// The progress hub: owns the current level, the points earned within it and the walking speed;
// loads them when it wakes, saves them on every award, advances levels (carrying the surplus
// over), pushes the level speed into the motor, places the character at game start and runs the
// respawn wait after a knock-out. Survives scene loads; a later duplicate removes its own object.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/single_instance.h"
#include "engine/core/transform.h"
#include "game/progression/level_data.h"
#include "game/progression/level_database.h"

namespace game {

class PlayerHurdleExplosionRagdoll;

class GameManager : public engine::Component, public engine::SingleInstance<GameManager> {
public:
    // Settings.
    std::shared_ptr<const LevelDatabase> levelDatabase;  // fallback source of level records
    // First source of level records; the array may be absent or empty, and a slot may be empty.
    std::optional<std::vector<std::optional<LevelData>>> levels;
    std::int32_t currentLevelNumber = 1;
    engine::Ref<engine::Transform> startPoint;  // unset: the character's own transform
    float respawnDelay = 1.5f;

    static constexpr const char* CurrentLevelPrefKey = "GameManager.CurrentLevel";
    static constexpr const char* CurrentPointsPrefKey = "GameManager.CurrentPoints";
    static constexpr const char* CurrentSpeedPrefKey = "GameManager.CurrentSpeed";

    std::int32_t CurrentLevelNumber() const { return currentLevelNumber; }
    std::int32_t CurrentPoints() const { return _currentPoints; }
    float CurrentMoveSpeed() const { return _currentMoveSpeed; }
    std::string CurrentPointsFormatted() const;
    std::int32_t CurrentLevelScore() const;
    std::string CurrentLevelScoreFormatted() const;
    std::string CurrentLevelRequiredPointsFormatted() const;
    const LevelData* CurrentLevelData() const { return GetLevelData(currentLevelNumber); }
    std::string CurrentLevelName() const;

    const LevelData* GetLevelData(std::int32_t levelNumber) const;
    void AddPoints(std::int32_t amount);
    void OnPlayerExploded(PlayerHurdleExplosionRagdoll* player);
    void SetCurrentLevel(std::int32_t levelNumber);
    void ResetCurrentPoints();
    bool HasCompletedCurrentLevel() const;

    bool IsRespawning() const { return _isRespawning; }

    void Awake() override;
    void Start() override;

private:
    void TryAdvanceLevel();
    void LoadProgressFromPrefs();
    void SaveProgressToPrefs();
    void SyncCurrentMoveSpeedFromLevelData();
    void ApplyLevelSpeedToPlayer(PlayerHurdleExplosionRagdoll* player);
    void RespawnPlayer();
    engine::Routine RespawnRoutine(engine::Ref<PlayerHurdleExplosionRagdoll> player);
    const LevelData* GetLevelDataFromArray(std::int32_t levelNumber) const;
    void LogLevelDataSource() const;
    PlayerHurdleExplosionRagdoll* FindPlayer() const;
    engine::Transform& SpawnTransformFor(PlayerHurdleExplosionRagdoll& player) const;

    bool _isRespawning = false;
    std::int32_t _currentPoints = 0;
    float _currentMoveSpeed = 0;
    float _sprintSpeedMultiplier = 1;
    engine::RoutineHandle _respawnRoutine;
};

}  // namespace game

/*
 * Checks how the game manager loads saved progress, turns points into levels, passes the level's
 * speed to the motor and handles knock-outs and duplicate managers. Load writes the saved values
 * to the store before it loads the scene, since the manager takes its progress from there. Frame
 * then runs a step, in which the player is placed at the start point. Results are read from the
 * manager, the motor, the captured log and the store's write and flush counters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/knockout/player_hurdle_explosion_ragdoll.h"
#include "game/player/third_person_controller.h"
#include "game/progression/game_manager.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::World;
using game::GameManager;
using game::LevelData;

// The fields are level number, required points, score per award and move speed, so level 1 needs
// 200 points, pays 10 and runs at 6.
std::vector<std::optional<LevelData>> ThreeLevels() {
    return {LevelData{1, 200, 10, 6}, LevelData{2, 300, 20, 7}, LevelData{3, 500, 30, 8}};
}

// Values to put in the store before loading. An empty one is not written, as on a fresh install.
struct Saved {
    std::optional<int> level, points;
    std::optional<float> speed;
};

// Builds a game scene: the manager, a start point and the player (knock-out component and motor).
class GameManagerTest : public ::testing::Test {
protected:
    // Call it once per world: a manager survives scene loads, so a second one would be treated as
    // a duplicate. Pass withMotor as false to make each speed push log a warning that can be
    // counted.
    void Load(std::vector<std::optional<LevelData>> levels, Saved saved = {}, bool withMotor = true,
              std::shared_ptr<const game::LevelDatabase> database = nullptr) {
        if (saved.level) world->store().setInt(GameManager::CurrentLevelPrefKey, *saved.level);
        if (saved.points) world->store().setInt(GameManager::CurrentPointsPrefKey, *saved.points);
        if (saved.speed) world->store().setFloat(GameManager::CurrentSpeedPrefKey, *saved.speed);
        world->store().flush();
        world->loadSceneNow({"game", [&](World& w) {
                                 auto& start = w.createObject("StartPoint");
                                 start.transform().setPosition({3, 0, 4});
                                 start.transform().setRotation(engine::math::fromEuler(0, 90, 0));
                                 auto& managerObject = w.createObject("GameManager");
                                 manager = &managerObject.addComponent<GameManager>();
                                 // An empty list leaves the manager's own levels untouched instead
                                 // of clearing them.
                                 if (!levels.empty()) manager->levels = std::move(levels);
                                 manager->levelDatabase = database;
                                 manager->startPoint = &start.transform();
                                 auto& player = w.createObject("Player");
                                 player.setTag("Player");
                                 ragdoll =
                                     &player.addComponent<game::PlayerHurdleExplosionRagdoll>();
                                 if (withMotor) {
                                     auto& target = w.createObject("CameraTarget");
                                     target.transform().setParent(&player.transform(), false);
                                     motor = &player.addComponent<Pacekit::ThirdPersonController>();
                                     motor->CameraTarget = &target;
                                 }
                             }});
    }
    void Frame() { world->step(1.0f / 60.0f); }

    // Declared before the world so that it is already capturing when the world is built and
    // outlives it on teardown.
    LogCapture log;
    std::unique_ptr<World> world = std::make_unique<World>();
    GameManager* manager = nullptr;
    game::PlayerHurdleExplosionRagdoll* ragdoll = nullptr;
    Pacekit::ThirdPersonController* motor = nullptr;
};

TEST_F(GameManagerTest, FreshInstallPushesTheLevelSpeedWithTheAuthoredSprintRatio) {
    Load({LevelData{1, 500, 10, 6}});
    Frame();
    EXPECT_EQ(manager->CurrentLevelNumber(), 1);
    EXPECT_EQ(manager->CurrentPoints(), 0);
    EXPECT_FLOAT_EQ(manager->CurrentMoveSpeed(), 6.0f);
    EXPECT_FLOAT_EQ(motor->MoveSpeed, 6.0f);
    // The sprint speed keeps its ratio to the move speed: 6 * 2.6675 = 16.005.
    EXPECT_NEAR(motor->SprintSpeed, 16.005f, 1e-4f);
    EXPECT_EQ(log.count(LogLevel::Info, "Starting Level 1"), 1);
    EXPECT_EQ(log.count(LogLevel::Info,
                        "Loaded Level 1 from GameManager levels[]. Score=10, Required=500"),
              1);
}

TEST_F(GameManagerTest, FirstFramePlacesThePlayerAtTheStartPointFacingItsHeading) {
    Load(ThreeLevels());
    Frame();
    engine::Vec3 p = ragdoll->transform().position();
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.z, 4, 1e-5);
    // The heading is checked twice, as the yaw the motor stores and as the rotation of the camera
    // target, because either could be left behind.
    EXPECT_NEAR(motor->CameraTargetYaw(), 90.0f, 1e-3f);
    EXPECT_NEAR(engine::math::eulerYaw(motor->CameraTarget->transform().rotation()), 90.0f, 1e-3f);
}

TEST_F(GameManagerTest, SavedValuesOutOfRangeAreRaisedToTheirMinimums) {
    struct Case {
        Saved saved;
        int level, points;
        float speed;
    };
    const Case cases[] = {
        {{0, {}, {}}, 1, 0, 6.0f},
        {{-3, -10, {}}, 1, 0, 6.0f},
        {{1, -10, -2.0f}, 1, 0, 6.0f},  // speed 0 after load, then the level's record speed
        {{2, 20, 1.5f}, 2, 20, 7.0f},   // a known level always takes its record speed
    };
    for (const Case& c : cases) {
        // A new world drops the previous row's manager, which would otherwise survive the load and
        // keep its state.
        world = std::make_unique<World>();
        Load(ThreeLevels(), c.saved);
        EXPECT_EQ(manager->CurrentLevelNumber(), c.level);
        EXPECT_EQ(manager->CurrentPoints(), c.points);
        EXPECT_FLOAT_EQ(manager->CurrentMoveSpeed(), c.speed);
    }
}

TEST_F(GameManagerTest, SavedPointsBeyondTheRequirementAdvanceAtLoadOnce) {
    // 450 points pay the 200 of level 1 and leave 250, which is short of the 300 for level 2, so
    // the advance stops there.
    Load(ThreeLevels(), {1, 450, {}});
    EXPECT_EQ(manager->CurrentLevelNumber(), 2);
    EXPECT_EQ(manager->CurrentPoints(), 250);
    EXPECT_EQ(log.count(LogLevel::Info, "Starting Level 2"), 1);
    // Counted after Load's own writes, so a difference would come from the first frame.
    const long writesAtLoad = world->store().writeCount();
    Frame();
    EXPECT_EQ(world->store().writeCount(), writesAtLoad);  // nothing is written back at load
}

TEST_F(GameManagerTest, TheLastLevelHoldsItsPointsAtTheRequirement) {
    Load(ThreeLevels(), {3, 480, {}});
    Frame();
    // 480 + 50 would be 530, but with no level to advance to the points are held at the required
    // 500.
    manager->AddPoints(50);
    EXPECT_EQ(manager->CurrentLevelNumber(), 3);
    EXPECT_EQ(manager->CurrentPoints(), 500);
    manager->AddPoints(30);
    EXPECT_EQ(manager->CurrentPoints(), 500);
    EXPECT_TRUE(manager->HasCompletedCurrentLevel());
}

TEST_F(GameManagerTest, OneAwardSpanningSeveralLevelsLogsEachPushesOnceAndSavesOnce) {
    Load(ThreeLevels(), {}, /*withMotor=*/false);
    Frame();
    // Loading and the first frame may already have warned, so the test compares against this
    // count.
    const int warningsBefore =
        log.count(LogLevel::Warning,
                  "GameManager: Could not find ThirdPersonController to apply level speed.");
    const long flushesBefore = world->store().flushCount();
    // 525 points pay 200 for level 1 and 300 for level 2, leaving 25 at level 3.
    manager->AddPoints(200 + 300 + 25);
    EXPECT_EQ(manager->CurrentLevelNumber(), 3);
    EXPECT_EQ(manager->CurrentPoints(), 25);
    EXPECT_EQ(log.count(LogLevel::Info, "Starting Level 2"), 1);
    EXPECT_EQ(log.count(LogLevel::Info, "Starting Level 3"), 1);
    // Without a motor every speed push warns, so one more warning means exactly one push.
    EXPECT_EQ(log.count(LogLevel::Warning,
                        "GameManager: Could not find ThirdPersonController to apply level speed."),
              warningsBefore + 1);
    // One flush for the whole award, although two levels were passed; the stored level, points and
    // speed are those at the end.
    EXPECT_EQ(world->store().flushCount(), flushesBefore + 1);
    EXPECT_EQ(world->store().getInt(GameManager::CurrentLevelPrefKey), 3);
    EXPECT_EQ(world->store().getInt(GameManager::CurrentPointsPrefKey), 25);
    EXPECT_FLOAT_EQ(world->store().getFloat(GameManager::CurrentSpeedPrefKey), 8.0f);
}

TEST_F(GameManagerTest, NonPositiveAwardsChangeAndSaveNothing) {
    Load(ThreeLevels());
    Frame();
    // Writes and flushes are counted separately, so setting a value without flushing it would also
    // be noticed.
    const long writes = world->store().writeCount();
    const long flushes = world->store().flushCount();
    manager->AddPoints(0);
    manager->AddPoints(-5);
    EXPECT_EQ(manager->CurrentPoints(), 0);
    EXPECT_EQ(world->store().writeCount(), writes);
    EXPECT_EQ(world->store().flushCount(), flushes);
}

TEST_F(GameManagerTest, ZeroRequirementAdvancesWithOnePointAndHugeAwardsDoNotWrap) {
    Load({LevelData{1, 0, 5, 5}, LevelData{2, 2000000000, 5, 5}, LevelData{3, 10, 5, 5}});
    Frame();
    // A requirement of 0 still costs one point: the single point is used up and level 2 starts at
    // 0.
    manager->AddPoints(1);
    EXPECT_EQ(manager->CurrentLevelNumber(), 2);
    EXPECT_EQ(manager->CurrentPoints(), 0);
    // One point short of the requirement, so level 2 holds. The next award would make the sum
    // 3999999999, beyond the 32-bit maximum of 2147483647, and a wrapped negative total would fail
    // to advance.
    manager->AddPoints(1999999999);
    manager->AddPoints(2000000000);  // would pass the 32-bit limit
    EXPECT_EQ(manager->CurrentLevelNumber(), 3);
    EXPECT_GE(manager->CurrentPoints(), 0);
}

TEST_F(GameManagerTest, MissingLevelWarnsEarnsNothingAndKeepsTheSavedSpeed) {
    // Level 9 is in no list, so there is no record speed to replace the saved 4.5 and the motor
    // receives it unchanged.
    Load(ThreeLevels(), {9, 0, 4.5f});
    Frame();
    EXPECT_EQ(log.count(LogLevel::Warning,
                        "No level data found for Level 9. Assign entries in GameManager.levels or "
                        "assign a LevelDatabase asset."),
              1);
    EXPECT_EQ(manager->CurrentLevelScore(), 0);
    EXPECT_EQ(manager->CurrentLevelScoreFormatted(), "0");
    EXPECT_FLOAT_EQ(manager->CurrentMoveSpeed(), 4.5f);
    EXPECT_FLOAT_EQ(motor->MoveSpeed, 4.5f);
}

// A damaged store may hold a speed that is no number at all; at a level without a record nothing
// replaces it, so it must not reach the motor.
TEST_F(GameManagerTest, SavedSpeedThatIsNotFiniteReadsAsZero) {
    for (const float stored :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(stored);
        world = std::make_unique<World>();
        // The capture outlives the worlds, so it is emptied for each row to keep the expected
        // warning count at one.
        log.clear();
        Load(ThreeLevels(), {9, 0, stored});
        Frame();
        EXPECT_EQ(manager->CurrentMoveSpeed(), 0.0f);
        EXPECT_FLOAT_EQ(motor->MoveSpeed, 0.1f);  // the motor's floor
        EXPECT_EQ(log.count(LogLevel::Warning,
                            "GameManager: stored GameManager.CurrentSpeed is "
                            "not a finite number; reading it as 0."),
                  1);
    }
}

TEST_F(GameManagerTest, SourceReportNamesTheArrayOrTheAsset) {
    auto database = std::make_shared<game::LevelDatabase>(
        std::vector<LevelData>{{1, 400, 12, 5}, {2, 800, 15, 5}});
    // The array holds just level 2 and the asset holds levels 1 and 2. Level 1 therefore comes
    // from the asset, while level 2 exists in both and shows which source wins.
    Load({LevelData{2, 300, 20, 7}}, {}, true, database);
    Frame();
    EXPECT_EQ(log.count(LogLevel::Info,
                        "Loaded Level 1 from LevelDatabase asset. Score=12, Required=400"),
              1);
    EXPECT_EQ(manager->GetLevelData(2)->requiredPoints, 300);  // the array wins
    // Changing the level directly must push its speed too: the motor ends at the array's 7, not
    // the asset's 5.
    manager->SetCurrentLevel(2);
    EXPECT_EQ(log.count(LogLevel::Info, "Starting Level 2"), 1);
    EXPECT_FLOAT_EQ(motor->MoveSpeed, 7.0f);
}

TEST_F(GameManagerTest, KnockOutReportsDuringTheWaitGiveOneRespawn) {
    Load(ThreeLevels());
    Frame();
    ragdoll->transform().setPosition({20, 0, 20});
    // Starts the wait. At 1.4 s there is still no respawn and at 1.6 s there is one. The second
    // report at 0.5 s must not restart the wait, or the respawn would come half a second later.
    manager->OnPlayerExploded(ragdoll);
    world->run(0.5f);
    manager->OnPlayerExploded(ragdoll);
    world->run(0.9f);
    EXPECT_EQ(ragdoll->RespawnCount(), 0);
    world->run(0.2f);
    EXPECT_EQ(ragdoll->RespawnCount(), 1);
    EXPECT_FALSE(manager->IsRespawning());
    EXPECT_NEAR(ragdoll->transform().position().x, 3, 1e-5);
    // Runs well past a second full wait, so a respawn queued by the repeated report would show in
    // the count.
    world->run(3.0f);
    EXPECT_EQ(ragdoll->RespawnCount(), 1);
    // A report without a character must not start a wait.
    manager->OnPlayerExploded(nullptr);
    EXPECT_FALSE(manager->IsRespawning());
}

TEST_F(GameManagerTest, WithoutAStartPointTheCharacterRespawnsWhereItStands) {
    Load(ThreeLevels());
    Frame();
    // The manager still refers to the start point when it is destroyed, so the respawn has to
    // notice that it is gone.
    world->destroy(manager->startPoint->gameObject());
    Frame();
    ragdoll->transform().setPosition({7, 0, -2});
    manager->OnPlayerExploded(ragdoll);
    world->run(1.6f);
    EXPECT_EQ(ragdoll->RespawnCount(), 1);
    EXPECT_NEAR(ragdoll->transform().position().x, 7, 1e-5);
}

TEST_F(GameManagerTest, ADuplicateInALaterSceneRemovesItselfAndTheSurvivorKeepsItsState) {
    Load(ThreeLevels());
    Frame();
    manager->AddPoints(120);
    // A checked reference, so the test can ask after the scene change whether the manager still
    // exists; a raw pointer could not tell.
    engine::Ref<GameManager> survivor = manager;
    world->loadSceneNow({"again", [](World& w) {
                             auto& duplicate = w.createObject("GameManager");
                             auto& second = duplicate.addComponent<GameManager>();
                             // A level unlike the survivor's, set on the component that must
                             // remove itself.
                             second.currentLevelNumber = 3;
                         }});
    ASSERT_TRUE(survivor);
    EXPECT_EQ(GameManager::Instance(*world), survivor.get());
    EXPECT_EQ(survivor->CurrentPoints(), 120);
    // The count is taken after a frame, which gives the removal time to complete.
    Frame();
    EXPECT_EQ(world->findObjectsOfType<GameManager>().size(), 1u);
}

TEST_F(GameManagerTest, AManagerInAnotherWorldIsNoDuplicateAndPaysOnlyThere) {
    Load(ThreeLevels());
    Frame();
    World other;
    // The manager is registered per world, so this one must stay alive beside the first and be
    // returned only for its own world.
    engine::Ref<GameManager> second =
        &other.createObject("GameManager").addComponent<GameManager>();
    second->levels = ThreeLevels();
    ASSERT_TRUE(second) << "a manager of another world counted as a duplicate";
    EXPECT_EQ(GameManager::Instance(other), second.get());
    EXPECT_EQ(GameManager::Instance(*world), manager);

    // 50 points stay below the 200 of level 1, so the balance shows the award itself with no
    // advance taken off.
    GameManager::Instance(other)->AddPoints(50);
    EXPECT_EQ(second->CurrentPoints(), 50);
    EXPECT_EQ(manager->CurrentPoints(), 0);
}

}  // namespace

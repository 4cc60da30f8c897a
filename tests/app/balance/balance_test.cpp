// The balance report's pieces in process: the recorder watching a progress hub through awards
// that complete several levels at once, the table written and read back (damaged rows become
// gaps, never a failure), and the line rasteriser the plot draws with.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

#include "app/balance_csv.h"
#include "app/balance_plot.h"
#include "app/balance_recorder.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/knockout/player_hurdle_explosion_ragdoll.h"
#include "game/progression/game_manager.h"
#include "tests/support/temp_dir.h"

namespace {

using app::LevelReached;
using engine::Vec2;
using game::GameManager;
using game::LevelData;

// A game scene of a progress hub over `levels` and a knock-out component, started in `startLevel`.
struct HubScene {
    // The world owns both components; the pointers below are set while the scene is built and must
    // not outlive it.
    engine::World world;
    GameManager* manager = nullptr;
    game::PlayerHurdleExplosionRagdoll* player = nullptr;

    HubScene(std::vector<LevelData> levels, int startLevel = 1) {
        engine::log::setStderrEnabled(false);
        // Stored before the scene is loaded, because the hub takes its starting level from this
        // preference.
        world.store().setInt(GameManager::CurrentLevelPrefKey, startLevel);
        auto database = std::make_shared<const game::LevelDatabase>(std::move(levels));
        // The scene is built inside this call, so the builder's references to locals hold and both
        // pointers are set when the constructor returns.
        world.loadSceneNow(
            {"game", [&](engine::World& w) {
                 manager = &w.createObject("GameManager")
                                .addConfiguredComponent<GameManager>(
                                    [&](GameManager& m) { m.levelDatabase = database; });
                 player =
                     &w.createObject("Player").addComponent<game::PlayerHurdleExplosionRagdoll>();
             }});
    }
    // A quarter of a second is exact in binary, so the times expected by the tests add up without
    // rounding.
    void frame() { world.step(0.25f); }
};

TEST(BalanceRecorder, KeepsEveryLevelReachedWithTheTimePointsSpeedAndKnockouts) {
    HubScene scene({{1, 10, 1, 5}, {2, 10, 1, 6}, {3, 30, 1, 7}});
    app::BalanceRecorder recorder;
    scene.frame();                  // time spent before the game (the front end) does not count
    recorder.observe(scene.world);  // the start, at 0 s
    scene.frame();
    scene.manager->AddPoints(4);
    // Happens while level 1 is being played, so it belongs to the row of level 1, although that
    // row was already made by the first observation.
    scene.player->TriggerExplosionAt({0, 0, 0});
    recorder.observe(scene.world);
    scene.frame();
    scene.manager->AddPoints(25);  // 4 + 25: level 1 (10) and level 2 (10) done, 9 into level 3
    recorder.observe(scene.world);
    scene.frame();
    scene.manager->AddPoints(100);  // the last level holds at its 30
    recorder.observe(scene.world);
    scene.frame();
    scene.manager->SetCurrentLevel(1);  // set back by hand: a new start, nothing earned
    recorder.observe(scene.world);

    const std::vector<LevelReached>& rows = recorder.levels();
    ASSERT_EQ(rows.size(), 4u);
    struct Expected {
        int level;
        double time;
        std::int64_t points;
        double speed;
        int knockouts;
    };
    // The first observation is 0 s, so the award of 25 comes two frames later, at 0.5 s. It
    // completes two levels at once, and both rows carry that time and the total of 4 + 25 = 29.
    // Level 3 then stands at 9 and takes only 21 of the 100 points before it is full, which makes
    // the total 50 in the last row, two more frames on at 1.0 s.
    const Expected expected[] = {
        {1, 0, 0, 5, 1}, {2, 0.5, 29, 6, 0}, {3, 0.5, 29, 7, 0}, {1, 1.0, 50, 5, 0}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(rows[i].level, expected[i].level);
        // The -1 stands for a missing value: no expected time or speed is negative, so a gap fails
        // the comparison instead of being read from an empty optional.
        EXPECT_NEAR(rows[i].timeReached.value_or(-1), expected[i].time, 1e-6);
        EXPECT_EQ(rows[i].points, expected[i].points);
        EXPECT_EQ(rows[i].walkingSpeed.value_or(-1), expected[i].speed);
        EXPECT_EQ(rows[i].knockouts, expected[i].knockouts);
    }
}

TEST(BalanceRecorder, ALevelTheCatalogueLacksHasNoWalkingSpeed) {
    HubScene scene({{1, 10, 1, 5}, {2, 10, 1, 6}}, /*startLevel=*/4);
    app::BalanceRecorder recorder;
    recorder.observe(scene.world);
    scene.frame();
    // More than any level in the catalogue needs, yet no further row may follow. The one row keeps
    // the 0 points it had when level 4 was reached.
    scene.manager->AddPoints(50);
    recorder.observe(scene.world);
    ASSERT_EQ(recorder.levels().size(), 1u) << "a level without a record never completes";
    EXPECT_EQ(recorder.levels()[0].level, 4);
    EXPECT_FALSE(recorder.levels()[0].walkingSpeed);
    // An unknown speed is written as an empty cell between two commas, not as 0, so that reading
    // the table back can tell the two apart.
    EXPECT_EQ(app::formatBalanceCsv(recorder.levels()),
              "level,time_reached_s,points,walking_speed,knockouts\n4,0.000,0,,0\n");
}

TEST(BalanceRecorder, DoesNothingBeforeTheGameHasAProgressHub) {
    // No scene is loaded here, so the recorder finds no hub, either before the first step or after
    // it. It must wait quietly and make no row.
    engine::World world;
    app::BalanceRecorder recorder;
    recorder.observe(world);
    world.step(0.25f);
    recorder.observe(world);
    EXPECT_TRUE(recorder.levels().empty());
}

class BalanceCsv : public ::testing::Test {
protected:
    // Each call replaces the same levels.csv, which is the name the expected warnings contain. The
    // temporary stream closes the file before the path is returned, so the reader sees the full
    // text.
    std::filesystem::path write(const std::string& text) {
        const auto path = dir / "levels.csv";
        std::ofstream(path) << text;
        return path;
    }
    pacerun_test::TempDir dir{"pacerun-balance"};
    engine::LogCapture log;
};

TEST_F(BalanceCsv, ReadsBackWhatItWrites) {
    // The times need no more than the three decimals the table is written with, so they can be
    // compared exactly. The missing speed checks that a gap survives the round trip.
    const std::vector<LevelReached> rows = {
        {1, 0.0, 0, 5.0, 2}, {2, 61.25, 210, 5.5, 0}, {3, 130.5, 455, std::nullopt, 1}};
    const auto run = app::readBalanceCsv(write(app::formatBalanceCsv(rows)));
    ASSERT_TRUE(run);
    ASSERT_EQ(run->levels.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(run->levels[i].level, rows[i].level);
        EXPECT_EQ(run->levels[i].timeReached, rows[i].timeReached);
        EXPECT_EQ(run->levels[i].points, rows[i].points);
        EXPECT_EQ(run->levels[i].walkingSpeed, rows[i].walkingSpeed);
        EXPECT_EQ(run->levels[i].knockouts, rows[i].knockouts);
    }
    // The empty speed cell is a normal gap and must not be reported as damage.
    EXPECT_EQ(log.countContaining("levels.csv: line"), 0);
}

// Only an unreadable level or a wrong number of cells drops a row, since the rest means nothing
// without its level. A bad time or bad points cost just that cell. 2147483647 still fits an int,
// so it tests the limit of 1000000 and not a failed conversion.
TEST_F(BalanceCsv, ADamagedRowBecomesAGapNamedByLineAndColumn) {
    struct Case {
        const char* row;
        bool kept;            // the level could be read
        bool hasTime;         // its time could be read
        const char* warning;  // names the line and the column
    } cases[] = {
        {"2,12.5,40,5,0", true, true, nullptr},
        {"2,,40,5,0", true, false, nullptr},  // no time recorded: a gap, no complaint
        {"2,soon,40,5,0", true, false, "line 2: column \"time_reached_s\": expected a number"},
        {"2,nan,40,5,0", true, false, "line 2: column \"time_reached_s\""},
        {"2,-3,40,5,0", true, false, "line 2: column \"time_reached_s\": must not be negative"},
        {"2,12.5,lots,5,0", true, true, "line 2: column \"points\": expected a number"},
        {"two,12.5,40,5,0", false, false, "line 2: column \"level\": expected a number"},
        {"0,12.5,40,5,0", false, false, "line 2: column \"level\": must be 1 to 1000000"},
        {"2147483647,12.5,40,5,0", false, false, "line 2: column \"level\": must be 1 to"},
        {"2,12.5,40", false, false, "line 2: expected 5 comma-separated cells, got 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The capture is shared by all cases; without this, the warnings of earlier rows would be
        // counted again.
        log.clear();
        const auto run = app::readBalanceCsv(
            write(std::string(app::kBalanceCsvHeader) + "\n" + c.row + "\n3,20,90,5,1\n"));
        ASSERT_TRUE(run) << "a damaged row never refuses the table";
        ASSERT_EQ(run->levels.size(), c.kept ? 2u : 1u);
        EXPECT_EQ(run->levels.back().level, 3) << "the rows after it are read";
        if (c.kept) {
            EXPECT_EQ(run->levels.front().timeReached.has_value(), c.hasTime);
        }
        EXPECT_EQ(log.countContaining(c.warning ? c.warning : "line 2"), c.warning ? 1 : 0);
    }
}

TEST_F(BalanceCsv, ATableThatCannotBeOpenedOrLacksTheHeaderIsRefused) {
    EXPECT_FALSE(app::readBalanceCsv(dir / "missing.csv"));
    EXPECT_EQ(log.countContaining("missing.csv: cannot be opened"), 1);
    // The file opens and its row looks plausible, but the header is not the expected one, so no
    // row is read and the table is refused as a whole.
    EXPECT_FALSE(app::readBalanceCsv(write("level,time\n1,0\n")));
    EXPECT_EQ(log.countContaining("levels.csv: line 1: expected the header"), 1);
}

// Whether a point is inside any of the rectangles.
bool covered(const std::vector<engine::ui::Rect>& rects, Vec2 p) {
    for (const auto& r : rects)
        if (r.contains(p)) return true;
    return false;
}

// Projects p onto the line through a and b and measures to the nearest point between the ends. For
// a (0, 0), b (10, 0) and p (13, 4), t is 1.3, clamped to 1, and the distance is 5.
float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    // A segment of zero length would divide by zero; t = 0 measures to a instead. The case from
    // {5, 5} to {5, 5} depends on this.
    const float t =
        glm::dot(d, d) > 0 ? glm::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.f, 1.f) : 0.f;
    return glm::length(p - (a + d * t));
}

TEST(BalanceLine, CoversTheSegmentWithinItsThicknessAndFewRectangles) {
    struct Case {
        Vec2 a, b;
        // From {500, 80} to {20, 95} the extents are 480 and 15, so 15 rectangles must do. Level
        // and upright lines, and a single point, need just one.
        std::size_t most;  // rectangles at most: one per unit of the shorter extent
    } cases[] = {
        {{0, 0}, {300, 0}, 1},     {{10, 10}, {10, 400}, 1},  {{0, 0}, {100, 100}, 100},
        {{0, 0}, {40, 700}, 40},   {{500, 80}, {20, 95}, 15}, {{5, 5}, {5, 5}, 1},
        {{0, 300}, {600, 0}, 300},
    };
    // With this value a corner may lie at most 5 * 0.75 + 1.5 = 5.25 units from the segment.
    const float thickness = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
        const auto rects = app::lineRects(c.a, c.b, thickness);
        EXPECT_LE(rects.size(), c.most);
        // Samples 101 points with both ends included, so a gap between slices or a line that stops
        // short shows up.
        for (int i = 0; i <= 100; ++i)
            EXPECT_TRUE(covered(rects, c.a + (c.b - c.a) * (i / 100.0f))) << "at " << i << "%";
        // No corner strays further than a slice's corner can: the half thickness plus one unit.
        for (const auto& r : rects)
            for (Vec2 corner : {r.min(), r.max(), Vec2{r.x, r.max().y}, Vec2{r.max().x, r.y}})
                EXPECT_LE(distanceToSegment(corner, c.a, c.b), thickness * 0.75f + 1.5f);
    }
}

TEST(BalancePlotScale, PutsEveryLevelAndTimeInsideTheArea) {
    // Levels 5 to 8 are absent, so the axis has to span the level numbers and not the count of
    // rows. The last time, 3540 s, is 59 minutes.
    const app::BalanceRun run{"run", {{3, 0.0}, {4, 100.0}, {9, 3540.0}}};
    const app::BalancePlotScale scale({run});
    EXPECT_EQ(scale.firstLevel(), 3);
    EXPECT_EQ(scale.lastLevel(), 9);
    EXPECT_TRUE(scale.minutes()) << "an hour reads in minutes";
    EXPECT_GE(scale.timeTop(), 3540);
    // Together with the line above: the top is rounded up to fit the last time, but by less than
    // one step, so no empty step is left over it.
    EXPECT_LT(scale.timeTop(), 3540 + scale.timeStep());
    const auto area = app::BalancePlotScale::area();
    for (const auto& level : run.levels) {
        const Vec2 p = scale.at(level.level, *level.timeReached);
        EXPECT_TRUE(area.contains(p)) << level.level;
    }
    // Levels grow to the right and times grow upwards, with y increasing towards the top.
    EXPECT_LT(scale.at(3, 0).x, scale.at(4, 0).x);
    EXPECT_LT(scale.at(3, 0).y, scale.at(3, 100).y);
    // Nothing to plot still gives a usable scale.
    const app::BalancePlotScale empty({app::BalanceRun{"empty", {}}});
    // Both axes must keep a span above zero even without a single row, so that positions can still
    // be worked out.
    EXPECT_LT(empty.firstLevel(), empty.lastLevel());
    EXPECT_GT(empty.timeTop(), 0);
}

}  // namespace

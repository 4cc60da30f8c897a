// The balance report's plot: the report of a short autoplay run (its table always, its picture
// where Mesa can draw it), and plots drawn in process whose lines break where a level was never
// reached or has no time.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "app/balance_csv.h"
#include "app/balance_plot.h"
#include "engine/core/log.h"
#include "engine/render/image.h"
#include "game/progression/level_database.h"
#include "tests/app/screen_tests/shell.h"
#include "tests/support/gl_presence.h"
#include "tests/support/temp_dir.h"

namespace {

using app::BalanceRun;
using app::LevelReached;
using engine::Color;
using engine::Vec2;
using screen_test::quoted;
using screen_test::readFile;
using screen_test::run;

constexpr float kToPixels = static_cast<float>(app::kBalancePlotWidth) / 1920.0f;

// The pixel under a canvas point (canvas y up, image rows top down).
Color pixelAt(const engine::render::Image& image, Vec2 canvas) {
    return image.pixel(static_cast<int>(canvas.x * kToPixels),
                       image.height - 1 - static_cast<int>(canvas.y * kToPixels));
}

bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.08f && std::abs(a.g - b.g) < 0.08f &&
           std::abs(a.b - b.b) < 0.08f;
}

// Pixels of the colour within a few pixels of a canvas point.
int colouredAround(const engine::render::Image& image, Vec2 canvas, Color colour, int radius = 4) {
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            n += near(pixelAt(image, canvas + Vec2{dx, dy} / kToPixels), colour);
    return n;
}

// Pixels of the colour inside the plotting area.
int colouredInArea(const engine::render::Image& image, Color colour) {
    const auto area = app::BalancePlotScale::area();
    int n = 0;
    for (int y = static_cast<int>(area.y * kToPixels); y < area.max().y * kToPixels; ++y)
        for (int x = static_cast<int>(area.x * kToPixels); x < area.max().x * kToPixels; ++x)
            n += near(image.pixel(x, image.height - 1 - y), colour);
    return n;
}

// Draws the plot, or skips where Mesa is missing (and fails where it is there yet cannot draw).
#define DRAW_OR_SKIP(picture, runs)                                                               \
    std::string drawError;                                                                        \
    const std::optional<engine::render::Image> picture = app::drawBalancePlot((runs), drawError); \
    if (!picture) {                                                                               \
        if (!pacerun_test::mesaInstalled()) GTEST_SKIP() << "Mesa is not installed";              \
        FAIL() << "the plot could not be drawn, though Mesa is installed: " << drawError;         \
    }

Vec2 midpoint(const app::BalancePlotScale& scale, const LevelReached& a, const LevelReached& b) {
    return (scale.at(a.level, *a.timeReached) + scale.at(b.level, *b.timeReached)) * 0.5f;
}

TEST(BalancePlot, ALevelNeverReachedOrWithoutATimeBreaksTheLine) {
    engine::log::setStderrEnabled(false);
    // Level 4 is missing and level 7 has no time.
    const BalanceRun broken{
        "broken",
        {{1, 0.0}, {2, 20.0}, {3, 45.0}, {5, 90.0}, {6, 120.0}, {7, std::nullopt}, {8, 170.0}}};
    DRAW_OR_SKIP(picture, std::vector<BalanceRun>{broken});
    const app::BalancePlotScale scale({broken});
    const Color colour = app::balanceRunColor(0);
    const auto& l = broken.levels;
    EXPECT_GT(colouredAround(*picture, midpoint(scale, l[0], l[1]), colour), 10) << "1 to 2";
    EXPECT_GT(colouredAround(*picture, midpoint(scale, l[3], l[4]), colour), 10) << "5 to 6";
    EXPECT_EQ(colouredAround(*picture, midpoint(scale, l[2], l[3]), colour, 8), 0) << "3 to 5";
    EXPECT_EQ(colouredAround(*picture, midpoint(scale, l[4], l[6]), colour, 8), 0) << "6 to 8";
    for (const LevelReached& level : l) {
        if (!level.timeReached) continue;
        EXPECT_GT(colouredAround(*picture, scale.at(level.level, *level.timeReached), colour), 20)
            << "the marker of level " << level.level;
    }
}

TEST(BalancePlot, EachRunHasALineOfItsOwnColour) {
    engine::log::setStderrEnabled(false);
    const std::vector<BalanceRun> runs = {
        {"tuned", {{1, 0.0}, {2, 30.0}, {3, 70.0}, {4, 120.0}}},
        {"slow", {{1, 0.0}, {2, 60.0}, {3, 150.0}, {4, 260.0}}},
        {"empty", {}},  // nothing to plot: only its legend entry
    };
    DRAW_OR_SKIP(picture, runs);
    const app::BalancePlotScale scale(runs);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(runs[i].name);
        const Color colour = app::balanceRunColor(i);
        EXPECT_GT(colouredInArea(*picture, colour), 400);
        for (std::size_t k = 0; k + 1 < runs[i].levels.size(); ++k)
            EXPECT_GT(
                colouredAround(*picture, midpoint(scale, runs[i].levels[k], runs[i].levels[k + 1]),
                               colour),
                10);
    }
    // The third colour is only in the legend's swatch, none of it in the plot's lines.
    EXPECT_LT(colouredInArea(*picture, app::balanceRunColor(2)), 600);
    EXPECT_GT(colouredInArea(*picture, app::balanceRunColor(2)), 50);
}

// The run the designer asks for, shortened: its table has a row per level with the time, the
// points and the knock-outs adding up, and its picture shows the line.
TEST(BalanceReport, AShortAutoplayRunWritesItsTableAndAPlotWithALine) {
    pacerun_test::TempDir dir;
    const auto report = dir / "report";
    const auto output = dir / "out.txt";
    const int status =
        run(std::string(PACERUN_EXE) + " --headless --autoplay --seconds 120 --quiet --data-dir " +
            quoted(dir / "data") + " --balance-report " + quoted(report) + " >" + quoted(output) +
            " 2>&1");
    const std::string said = readFile(output);
    const bool canDraw = pacerun_test::mesaInstalled();
    ASSERT_EQ(status, canDraw ? 0 : 1) << said;

    const auto table = app::readBalanceCsv(report / "levels.csv");
    ASSERT_TRUE(table) << said;
    const std::vector<LevelReached>& rows = table->levels;
    ASSERT_GE(rows.size(), 10u) << "levels 1 to about 12 in two minutes";
    const auto catalogue = game::LevelDatabase::LoadFromFile(PACERUN_CONTENT_DIR "/levels.json");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(rows.front().level, 1);
    EXPECT_EQ(rows.front().timeReached, 0.0);
    EXPECT_EQ(rows.front().points, 0);
    int knockouts = 0;
    std::int64_t required = 0;  // the requirements of the levels before this row's
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row of level " + std::to_string(rows[i].level));
        ASSERT_TRUE(rows[i].timeReached);
        const game::LevelData* level = catalogue->GetLevelData(rows[i].level);
        ASSERT_TRUE(level);
        EXPECT_EQ(rows[i].walkingSpeed, level->speed);
        knockouts += rows[i].knockouts;
        if (i == 0) continue;
        EXPECT_EQ(rows[i].level, rows[i - 1].level + 1);
        EXPECT_GT(*rows[i].timeReached, *rows[i - 1].timeReached);
        // Every award pays the current level's score, so the total when a level begins is what
        // the levels before it required plus a surplus smaller than one award of the last one.
        const game::LevelData* previous = catalogue->GetLevelData(rows[i - 1].level);
        required += previous->requiredPoints;
        EXPECT_GE(rows[i].points - required, 0);
        EXPECT_LT(rows[i].points - required, previous->score);
    }
    // The summary counts the run's knock-outs and ends in the last level reached.
    EXPECT_NE(said.find("level " + std::to_string(rows.back().level) + ","), std::string::npos)
        << said;
    EXPECT_NE(said.find("knockouts " + std::to_string(knockouts) + ","), std::string::npos) << said;

    if (!canDraw) {
        EXPECT_NE(said.find("levels.png cannot be drawn"), std::string::npos) << said;
        return;
    }
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels =
        stbi_load((report / "levels.png").c_str(), &width, &height, &channels, 4);
    ASSERT_TRUE(pixels) << said;
    engine::render::Image picture{width, height, {pixels, pixels + width * height * 4}};
    stbi_image_free(pixels);
    ASSERT_EQ(width, app::kBalancePlotWidth);
    ASSERT_EQ(height, app::kBalancePlotHeight);
    const Color colour = app::balanceRunColor(0);
    EXPECT_GT(colouredInArea(picture, colour), 1000) << "a line, not a blank plot";
    const app::BalancePlotScale scale({*table});
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        EXPECT_GT(colouredAround(picture, midpoint(scale, rows[i], rows[i + 1]), colour), 10)
            << "between levels " << rows[i].level << " and " << rows[i + 1].level;
}

}  // namespace

// The balance report from outside: a catalogue with bad values still gives a report (its levels
// up to the gap, no crash), saved tables are plotted side by side, and a report folder or a table
// that cannot be used stops the run with an error that names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/balance_csv.h"
#include "engine/core/log.h"
#include "tests/app/run_pacerun.h"
#include "tests/support/gl_presence.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pacerun_test;  // the run helpers of run_pacerun.h and TempDir

bool says(const RunResult& run, const std::string& text) {
    return run.err.find(text) != std::string::npos;
}

// The shipped content with this level catalogue instead.
std::filesystem::path contentWithLevels(const TempDir& scratch, const std::string& levels) {
    const std::filesystem::path dir = scratch / "content";
    std::filesystem::create_directories(dir);
    for (const char* name : {"course.json", "menu.json", "scenario.json", "settings.json"})
        std::filesystem::copy_file(std::filesystem::path(PACERUN_CONTENT_DIR) / name, dir / name);
    std::ofstream(dir / "levels.json") << levels;
    return dir;
}

// The plot is drawn where Mesa is installed; elsewhere the table is still written and the run
// says why there is no picture, with status 1.
void expectPlot(const RunResult& run, const std::filesystem::path& png) {
    if (mesaInstalled()) {
        EXPECT_EQ(run.exitCode, 0) << describe(run);
        EXPECT_TRUE(std::filesystem::exists(png)) << describe(run);
    } else {
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(says(run, png.string() + " cannot be drawn")) << describe(run);
    }
    EXPECT_FALSE(std::filesystem::exists(png.string() + ".part"));
}

TEST(BalanceReportRun, BadCatalogueValuesEndTheLineAtTheGapWithoutACrash) {
    engine::log::setStderrEnabled(false);
    TempDir scratch;
    // A walking speed of 0 and a negative requirement (raised by the loader, with warnings), and
    // no level 4: the run holds in level 3.
    const auto content = contentWithLevels(scratch, R"({"levels": [
        {"levelNumber": 1, "requiredPoints": 200, "score": 10, "speed": 0},
        {"levelNumber": 2, "requiredPoints": 240, "score": 11, "speed": 5},
        {"levelNumber": 3, "requiredPoints": -5, "score": 12, "speed": 5},
        {"levelNumber": 5, "requiredPoints": 300, "score": 13, "speed": 6}]})");
    const auto report = scratch / "report";
    const RunResult run = runPacerun(
        {"--headless", "--autoplay", "--seconds", "40", "--data-dir", (scratch / "data").string(),
         "--content-dir", content.string(), "--balance-report", report.string()},
        scratch.path());
    ASSERT_TRUE(parseSummary(run.out)) << describe(run);
    EXPECT_TRUE(says(run, "levels.json: levels[0]")) << "the loader warned\n" << describe(run);
    expectPlot(run, report / "levels.png");
    const auto table = app::readBalanceCsv(report / "levels.csv");
    ASSERT_TRUE(table) << describe(run);
    std::vector<int> levels;
    for (const app::LevelReached& row : table->levels) levels.push_back(row.level);
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(table->levels.front().walkingSpeed, 5.0) << "the speed the loader raised it to";

    // Beside a run of a good catalogue, the line of this one stops where level 4 is missing.
    const auto good = scratch / "good.csv";
    std::ofstream(good) << app::kBalanceCsvHeader << "\n1,0,0,5,0\n2,4,200,5,0\n3,9,440,5,1\n"
                        << "4,15,730,5,0\n5,20,1080,6,0\n";
    const auto both = scratch / "both.png";
    const RunResult plot = runPacerun(
        {"--plot-balance", both.string(), good.string(), (report / "levels.csv").string()},
        scratch.path());
    EXPECT_EQ(plot.out.find("Summary:"), std::string::npos) << "no game is run";
    expectPlot(plot, both);
}

TEST(BalanceReportRun, AReportFolderThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    TempDir scratch;
    std::ofstream(scratch / "taken") << "a file where the folder should go";
    const auto report = scratch / "taken" / "report";
    const RunResult run =
        runPacerun({"--headless", "--frames", "5", "--data-dir", (scratch / "data").string(),
                    "--balance-report", report.string()},
                   scratch.path());
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(
        says(run, "--balance-report: cannot make the balance report folder " + report.string()))
        << describe(run);
    EXPECT_EQ(run.out.find("Summary:"), std::string::npos) << describe(run);
}

TEST(BalanceReportRun, ARunThatNeverReachesTheGameSaysThereIsNoReport) {
    TempDir scratch;
    const auto report = scratch / "report";
    const RunResult run =
        runPacerun({"--headless", "--frames", "5", "--scene", "2", "--data-dir",
                    (scratch / "data").string(), "--balance-report", report.string()},
                   scratch.path());
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(parseSummary(run.out)) << describe(run);
    EXPECT_TRUE(says(run, "No balance report: the run reached no level")) << describe(run);
    EXPECT_FALSE(std::filesystem::exists(report / "levels.csv"));
}

TEST(BalanceReportRun, PlottingRefusesATableItCannotReadAndNamesIt) {
    TempDir scratch;
    std::ofstream(scratch / "headless.csv") << "1,0,0,5,0\n";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string said;
    } cases[] = {
        {{(scratch / "missing.csv").string()},
         2,
         (scratch / "missing.csv").string() + " was refused"},
        {{(scratch / "headless.csv").string()}, 2, "headless.csv: line 1: expected the header"},
        {{}, 2, "--plot-balance needs the picture's file name and at least one table's"},
        {{""}, 2, "--plot-balance needs"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--quiet", "--plot-balance", (scratch / "out.png").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = runPacerun(args, scratch.path());
        SCOPED_TRACE(c.said);
        EXPECT_NE(run.exitCode, 0) << describe(run);
        if (c.exitCode == 2) {
            EXPECT_EQ(run.exitCode, 2) << describe(run);
        }
        EXPECT_TRUE(says(run, c.said)) << describe(run);
        EXPECT_FALSE(std::filesystem::exists(scratch / "out.png"));
    }
}

TEST(BalanceReportRun, HelpExplainsTheReport) {
    TempDir scratch;
    const RunResult run = runPacerun({"--help"}, scratch.path());
    for (const char* text : {"--balance-report", "--plot-balance", "time_reached_s"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
}

}  // namespace

// Scripted trips to the background (--pause-at) in headless runs: the return from the background
// reaches the app-open ad, which the second network's simulator then shows.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/scripted_pause.h"
#include "tests/app/run_pacerun.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pacerun_test;

// A file that cannot be opened reads as an empty string, so the searches in it fail as ordinary
// expectations.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Game times of the simulators' records `service`.`name`.
std::vector<double> Times(const std::filesystem::path& file, const std::string& service,
                          const std::string& name) {
    // Times come back in file order. A missing file gives an empty list, while a line that is not
    // JSON or lacks a key throws and fails the test.
    std::vector<double> times;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json entry = nlohmann::json::parse(line);
        if (entry.at("service") == service && entry.at("name") == name)
            times.push_back(entry.at("t").get<double>());
    }
    return times;
}

TEST(AppPauseRun, PauseSpansReadSecondsWithAnOptionalDuration) {
    struct Case {
        const char* text;
        std::optional<app::PauseSpan> span;
    };
    // A missing duration means 1 s, and zero is accepted for both numbers. A colon promises a
    // duration, so "10:" is refused instead of falling back to 1, and so is anything left over
    // after the second number.
    const std::vector<Case> cases = {
        {"30", app::PauseSpan{30, 1}},       {"12.5:3", app::PauseSpan{12.5, 3}},
        {"0:0", app::PauseSpan{0, 0}},       {"", std::nullopt},
        {"-1", std::nullopt},                {"10:", std::nullopt},
        {"10:x", std::nullopt},              {"ten", std::nullopt},
        {"10:2:3", std::nullopt},            {"nan", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(app::parsePauseSpan(c.text), c.span) << c.text;
}

TEST(AppPauseRun, AReturnFromTheBackgroundShowsTheLoadedAppOpenAdHalfASecondLater) {
    TempDir scratch;
    const std::filesystem::path scenario = scratch / "scenario.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the child process opens it. The rates make the ad certain to load and to display,
    // leaving only the timing to test.
    std::ofstream(scenario) << R"({"adNetwork": {"appOpen": {"fillRate": 1, "displayFailRate": 0}}})";
    const std::filesystem::path data = scratch / "data";
    // The pause starts at 8 s, which gives the ad time to load first, and lasts 1.5 s. The 20 s
    // run goes on well past the expected show at 10 s, so a second, unwanted show would be
    // recorded too.
    const RunResult run = runPacerun({"--headless", "--quiet", "--seconds", "20", "--scenario",
                                      scenario.string(), "--data-dir", data.string(),
                                      "--pause-at", "8:1.5"},
                                     scratch.path());
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const std::string log = ReadFile(data / "pacerun.log");
    EXPECT_NE(log.find("The app goes to the background (--pause-at)"), std::string::npos);
    EXPECT_NE(log.find("App resumed from background"), std::string::npos);
    EXPECT_NE(log.find("Showing App Open Ad..."), std::string::npos);
    const std::vector<double> shows = Times(data / "services.jsonl", "adNetwork", "appOpen.show");
    // Exactly one show: the ad must not appear at start-up or twice for one return. The assertion
    // also guards the index below.
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_NEAR(shows[0], 8 + 1.5 + 0.5, 0.06);  // resumed at 9.5 s, checked 0.5 s later
}

TEST(AppPauseRun, AMalformedPauseIsRefusedBeforeTheRunStarts) {
    TempDir scratch;
    // The start, 8, is valid and only the duration is not; the whole option must still be refused.
    // One frame keeps the run short should it start after all.
    const RunResult run = runPacerun({"--headless", "--quiet", "--frames", "1", "--data-dir",
                                      (scratch / "data").string(), "--pause-at", "8:soon"},
                                     scratch.path());
    // Status 2 marks a command line that was refused, and the message must name the option and
    // quote the value as it was typed.
    EXPECT_EQ(run.exitCode, 2) << describe(run);
    EXPECT_NE(run.err.find("--pause-at"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("'8:soon'"), std::string::npos) << run.err;
}

}  // namespace

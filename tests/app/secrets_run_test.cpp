// The advertising keys and ad-unit identifiers never leave the settings: a full autoplay run
// through the front end, the ads, the reward and a trip to the background writes none of them
// to its output, its log or any file of its data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "content/ad_settings.h"
#include "tests/app/run_pacerun.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pacerun_test;

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SecretsRun, NoKeyOrUnitIdentifierReachesTheOutputOrTheDataFolder) {
    const auto settings =
        content::loadAdSettings(std::filesystem::path(PACERUN_CONTENT_DIR) / "settings.json");
    ASSERT_TRUE(settings);
    const std::vector<std::string> secrets = settings->secrets();
    ASSERT_GE(secrets.size(), 9u) << "the shipped settings name every key and unit";

    TempDir scratch;
    const std::filesystem::path data = scratch / "data";
    const RunResult run = runPacerun({"--headless", "--autoplay", "--scene", "0", "--seconds",
                                      "90", "--pause-at", "30:2", "--data-dir", data.string()},
                                     scratch.path());
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const auto summary = parseSummary(run.out);
    ASSERT_TRUE(summary) << describe(run);
    EXPECT_GT(summary->count("interstitials"), 0) << "the ads ran: " << summary->line;

    std::vector<std::pair<std::string, std::string>> texts = {{"stdout", run.out},
                                                              {"stderr", run.err}};
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
        if (entry.is_regular_file()) {
            texts.emplace_back(entry.path().string(), contentsOf(entry.path()));
            ++files;
        }
    EXPECT_GE(files, 3) << "the log, the store and the SDK record at least";
    for (const auto& [where, text] : texts)
        for (const std::string& secret : secrets)
            EXPECT_EQ(text.find(secret), std::string::npos)
                << where << " holds a secret of " << secret.size() << " characters";
}

}  // namespace

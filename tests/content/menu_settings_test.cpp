/*
 * Runs loadMenuSettings on the shipped menu.json and on small files written to a temporary
 * directory. A refused file has to give no settings and exactly one error that names both the file
 * and the field, while a file that leaves the addresses out still loads.
 */
#include "content/menu_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "tests/support/log_lines.h"
#include "tests/support/temp_dir.h"

namespace content {
namespace {

using pacerun_test::dump;
using pacerun_test::errorsWithAll;

TEST(MenuSettingsTest, ShippedFileHoldsWebAddresses) {
    engine::LogCapture log;
    const auto settings = loadMenuSettings(std::string(PACERUN_CONTENT_DIR) + "/menu.json");
    ASSERT_TRUE(settings) << dump(log);
    EXPECT_TRUE(log.lines().empty()) << dump(log);
    // Searching from position 0 can match only at the start, so 0 means the prefix is there and
    // npos fails.
    for (const std::string* url :
         {&settings->privacyURL, &settings->rateUsURL, &settings->moreGamesURL})
        EXPECT_EQ(url->rfind("https://", 0), 0u) << *url;
}

TEST(MenuSettingsTest, RefusesWhatTheMenuCouldNotOpen) {
    struct Case {
        const char* text;
        const char* field;
        const char* problem;
    };
    // The last key differs from the real one only in letter case, so keys have to match exactly.
    const Case cases[] = {
        {R"({"privacyURL": "file:///etc/passwd"})", "privacyURL", "http or https"},
        {R"({"rateUsURL": "market://details?id=1"})", "rateUsURL", "http or https"},
        {R"({"moreGamesURL": 7})", "moreGamesURL", ""},
        {R"({"privacyUrl": "https://example.com"})", "privacyUrl", ""},
    };
    pacerun_test::TempDir dir;
    for (const Case& c : cases) {
        const auto file = dir / "menu.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load.
        std::ofstream(file) << c.text;
        engine::LogCapture log;
        EXPECT_FALSE(loadMenuSettings(file)) << c.text;
        EXPECT_EQ(errorsWithAll(log, {file.string(), c.field, c.problem}), 1)
            << c.text << "\n" << dump(log);
    }
}

TEST(MenuSettingsTest, EmptyAddressesMeanNoPage) {
    pacerun_test::TempDir dir;
    std::ofstream(dir / "menu.json") << "{}";
    const auto settings = loadMenuSettings(dir / "menu.json");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->privacyURL.empty());
}

}  // namespace
}  // namespace content

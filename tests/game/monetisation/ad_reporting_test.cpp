/*
 * Checks plain value conversions through static calls, with no world and no fake SDKs. Ad format
 * names become type codes, revenue amounts become eCPMs, and an identifier becomes a text that
 * does not contain it. A log capture covers the one side effect, the line a format conversion
 * writes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "game/monetisation/ad_reporting.h"
#include "game/monetisation/app_open_ad_manager.h"

namespace {

using game::AppOpenAdManager;

// Case is ignored but spaces count: "mRec" gives 10 like "MREC", while "BANNER " misses and gives
// 0.
TEST(GetAdTypeFromFormat, MapsTheFormatTableInAnyCase) {
    const struct {
        const char* format;
        int code;
    } cases[] = {
        {"BANNER", 5},
        {"LEADER", 5},
        {"MREC", 10},
        {"INTER", 3},
        {"INTERSTITIAL", 3},
        {"REWARDED", 1},
        {"APPOPEN", 2},
        {"APP OPEN", 2},
        {"rewarded", 1},
        {"Banner", 5},
        {"app open", 2},
        {"mRec", 10},
        // Not in the table: a trailing word, the second network's own app-open name, padding.
        {"REWARDED VIDEO", 0},
        {"APP_OPEN_AD", 0},
        {" BANNER", 0},
        {"BANNER ", 0},
        {"NATIVE", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppOpenAdManager::GetAdTypeFromFormat(c.format), c.code) << c.format;
}

TEST(GetAdTypeFromFormat, LogsEachConversionButNotTheEmptyName) {
    engine::LogCapture log;
    EXPECT_EQ(AppOpenAdManager::GetAdTypeFromFormat(""), 0);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(AppOpenAdManager::GetAdTypeFromFormat("inter"), 3);
    EXPECT_EQ(AppOpenAdManager::GetAdTypeFromFormat("UNKNOWN"), 0);
    ASSERT_EQ(log.lines().size(), 2u);  // one line per conversion, none for the miss
    // The quoted name is searched as it was passed, so a line showing "INTER" for "inter" would
    // not match.
    EXPECT_EQ(log.countContaining("'inter'"), 1);
    EXPECT_EQ(log.countContaining("'UNKNOWN'"), 1);
}

// An eCPM is revenue per thousand impressions: 0.5 * 1000 = 500. Micros are millionths, so 1500 is
// 0.0015, and times 1000 that is 1.5.
TEST(AdReporting, EcpmOfBothSources) {
    EXPECT_DOUBLE_EQ(game::AdReporting::EcpmFromRevenue(0.5), 500.0);
    EXPECT_DOUBLE_EQ(game::AdReporting::EcpmFromRevenue(0.0), 0.0);
    EXPECT_DOUBLE_EQ(game::AdReporting::EcpmFromMicros(1500.0), 1.5);
    EXPECT_DOUBLE_EQ(game::AdReporting::EcpmFromMicros(2'000'000.0), 2000.0);
}

TEST(AdReporting, WithheldIdTellsOnlyWhetherAnIdIsSet) {
    const std::string id = "0123456789abcdef";
    EXPECT_EQ(game::AdReporting::WithheldId(id).find(id), std::string::npos);
    EXPECT_NE(game::AdReporting::WithheldId(id), game::AdReporting::WithheldId(""));
}

}  // namespace

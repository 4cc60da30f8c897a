/*
 * Checks the shape rules that the ad settings loader applies to keys and unit ids, and that its
 * error lines leave the offending value out. A helper builds one well-formed JSON text; a case
 * swaps a value in it, or brings a text of its own, and hands it to the file reader or the text
 * reader. The outcome is read from the returned optional and the captured log. The last test calls
 * the shape predicates directly, at the edges of each format.
 */
#include "content/ad_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace {

using pacerun_test::TempDir;

const std::string kKey = "Ab1_" + std::string(82, 'x');  // 86 characters
const char* kHex = "0123456789abcdef";
// A prefix of 11 characters, 16 digits, a slash and 10 digits: 38 in all, the length the shipped
// app-open id is held to.
const char* kNetworkUnit = "ca-app-pub-1234567890123456/1234567890";

// mediationExtra lands inside the mediation object right after its last value, so it must start
// with a comma. networkUnit replaces the app-open id alone; the other two network ids stay well
// formed, so a bad one is at fault in a single field.
std::string settingsJson(const std::string& mediationExtra = "",
                         const std::string& networkUnit = kNetworkUnit) {
    return std::string(R"({"mediation": {"sdkKey": ")") + kKey + R"(", "bannerUnitId": ")" + kHex +
           R"(", "bannerUnitId2": ")" + kHex + R"(", "interstitialUnitId": ")" + kHex +
           R"(", "rewardedUnitId": ")" + kHex + "\"" + mediationExtra +
           R"(}, "attribution": {"appKey": ")" + kHex + R"("}, "adNetwork": {"appOpenUnitId": ")" +
           networkUnit + R"(", "interstitialUnitId": ")" + kNetworkUnit + R"(", "mrecUnitId": ")" +
           kNetworkUnit + R"("}})";
}

std::optional<content::AdSettings> load(const TempDir& dir, const std::string& text,
                                        engine::LogCapture& log) {
    const auto file = dir / "settings.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(file) << text;
    log.clear();
    return content::loadAdSettings(file);
}

TEST(AdSettings, TheShippedPlaceholdersHaveTheShapesTheSdksExpect) {
    engine::LogCapture log;
    const auto settings =
        content::loadAdSettings(std::filesystem::path(PACERUN_CONTENT_DIR) / "settings.json");
    ASSERT_TRUE(settings);
    EXPECT_EQ(log.lines().size(), 0u);
    EXPECT_EQ(settings->mediationSdkKey.size(), 86u);
    EXPECT_EQ(settings->appOpenUnitId.size(), 38u);
    EXPECT_EQ(settings->secrets().size(), 9u);
}

TEST(AdSettings, ShapesAreCheckedAndNoMessageEverShowsAValue) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;  // after "<file>: "
        std::string value;    // must not appear in any line
    };
    // Ten characters and 76 more make 86, the right length, so only the dashes can be what is
    // refused.
    const std::string badKey = "not-a-key-" + std::string(76, 'q');
    const std::string upperHex = "0123456789ABCDEF";
    // The replacements rely on find returning the first match: the hexadecimal id first occurs as
    // bannerUnitId, hence the field in that message. The numeric key replaces the quotes too (86 +
    // 2 characters), leaving a bare JSON number.
    const Case cases[] = {
        {"key with a dash",
         [&] {
             std::string t = settingsJson();
             return t.replace(t.find(kKey), kKey.size(), badKey);
         }(),
         "mediation: field \"sdkKey\": expected 86 letters, digits or underscores, got a text of "
         "86 "
         "characters (value not shown)",
         badKey},
        {"upper-case unit id",
         [&] {
             std::string t = settingsJson();
             return t.replace(t.find(kHex), 16, upperHex);
         }(),
         "mediation: field \"bannerUnitId\": expected 16 lower-case hexadecimal digits", upperHex},
        {"network unit without its slash",
         settingsJson("", "ca-app-pub-1234567890123456-1234567890"),
         "adNetwork: field \"appOpenUnitId\": expected \"ca-app-pub-\"",
         "ca-app-pub-1234567890123456-1234567890"},
        {"number for a key",
         [&] {
             std::string t = settingsJson();
             return t.replace(t.find("\"" + kKey + "\""), kKey.size() + 2, "123456789012");
         }(),
         "mediation: field \"sdkKey\": expected a text of 86 letters, digits or underscores, got a "
         "number (value not shown)",
         "123456789012"},
        {"bad test device", settingsJson(R"(, "testDevices": ["0123456789abcdef-secret"])"),
         "mediation: field \"testDevices[0]\": expected an advertising identifier",
         "0123456789abcdef-secret"},
        {"missing section", R"({"mediation": {}, "attribution": {"appKey": "0123456789abcdef"}})",
         "field \"adNetwork\": missing", ""},
        {"malformed", R"({"mediation": {"sdkKey": "SECRETSECRET)",
         "not valid JSON (parse error at line 1", "SECRETSECRET"},
    };
    TempDir dir;
    // The file reader and the text reader report alike.
    for (const bool fromText : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fromText ? " (text)" : " (file)"));
            engine::LogCapture log;
            const std::string source =
                fromText ? "given settings" : (dir / "settings.json").string();
            EXPECT_FALSE(fromText ? content::parseAdSettings(c.text, source)
                                  : load(dir, c.text, log));
            // The source label opens the message: the path for a file, the caller's own name for a
            // text.
            EXPECT_EQ(log.countContaining(source + ": " + c.message), 1) << [&] {
                std::string all;
                for (const auto& line : log.lines()) all += line.text + "\n";
                return all;
            }();
            // An empty text is found at the start of any line, so a case with no value to look for
            // skips the search.
            if (!c.value.empty()) {
                for (const auto& line : log.lines())
                    EXPECT_EQ(line.text.find(c.value), std::string::npos) << line.text;
            }
        }
    }
}

TEST(AdSettings, TestDevicesAreReadWhenWellFormed) {
    TempDir dir;
    engine::LogCapture log;
    const auto settings =
        load(dir,
             settingsJson(
                 R"(, "testMode": true, "testDevices": ["3F2504E0-4F89-11D3-9A0C-0305E82C3301"])"),
             log);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->testMode);
    ASSERT_EQ(settings->testDevices.size(), 1u);
    // Nine keys and ids from the helper's text (five mediation, one attribution, three network)
    // plus the one test device.
    EXPECT_EQ(settings->secrets().size(), 10u);
}

TEST(AdSettings, ShapeChecks) {
    EXPECT_TRUE(content::isNetworkUnitId(kNetworkUnit));
    EXPECT_FALSE(content::isNetworkUnitId("ca-app-pub-123456789012345/1234567890"));  // 37
    // Seventeen digits and nine still total 38, so a length check alone would accept this; the
    // slash must be in its place.
    EXPECT_FALSE(
        content::isNetworkUnitId("ca-app-pub-12345678901234567/123456789"));  // digits moved
    EXPECT_FALSE(content::isNetworkUnitId("ca-app-pub-123456789012345x/1234567890"));
    EXPECT_TRUE(content::isHexUnitId(kHex));
    EXPECT_FALSE(content::isHexUnitId("0123456789abcdeg"));
    EXPECT_FALSE(content::isHexUnitId("0123456789abcde"));
    EXPECT_TRUE(content::isMediationSdkKey(kKey));
    EXPECT_FALSE(content::isMediationSdkKey(kKey.substr(1)));
    // Lower case here, upper case in the test device above: both are accepted.
    EXPECT_TRUE(content::isAdvertisingId("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    EXPECT_FALSE(content::isAdvertisingId("3f2504e0_4f89-11d3-9a0c-0305e82c3301"));
}

}  // namespace

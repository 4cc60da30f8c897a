/*
 * Checks the level catalogue: finding a record by its number, building the catalogue from JSON
 * text or a file, and the log lines each outcome leaves behind. The loading tests open a
 * LogCapture first, call a loader, then count captured lines by severity and text, so a refused
 * document must both yield no database and say why. Outcomes fall into three kinds: errors that
 * give no database, warnings that still give one, and silent success. The last test puts the
 * game's own catalogue through the same loader and then checks that its numbers make a sensible
 * progression.
 */
#include "game/progression/level_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace game {
namespace {

// Passed to LoadFromJson beside the text, and expected back at the head of its messages; no file
// of this name is opened here.
constexpr const char* kSource = "test_levels.json";

// Argument-dependent lookup from inside gtest's templates does not reach an unnamed namespace, so
// the tests write EXPECT_TRUE(a == b) with describe() for the output instead of EXPECT_EQ. A field
// added to LevelData has to be added here too, or differences in it go unnoticed.
bool operator==(const LevelData& a, const LevelData& b) {
    return a.levelNumber == b.levelNumber && a.requiredPoints == b.requiredPoints &&
           a.score == b.score && a.speed == b.speed;
}

std::string describe(const LevelData& l) {
    return "{" + std::to_string(l.levelNumber) + ", " + std::to_string(l.requiredPoints) + ", " +
           std::to_string(l.score) + ", " + std::to_string(l.speed) + "}";
}

// Lines of the given level that contain every fragment.
int linesContainingAll(const engine::LogCapture& log, engine::LogLevel level,
                       const std::vector<std::string>& fragments) {
    int count = 0;
    for (const auto& line : log.lines()) {
        if (line.level != level) continue;
        // Starts true, so an empty fragment list matches every line of the level. Fragments may
        // occur in any order and may overlap.
        bool all = true;
        for (const auto& fragment : fragments)
            all = all && line.text.find(fragment) != std::string::npos;
        if (all) ++count;
    }
    return count;
}

// Counts by severity alone, which exposes surplus lines that a search for expected fragments would
// miss.
int linesAt(const engine::LogCapture& log, engine::LogLevel level) {
    int count = 0;
    for (const auto& line : log.lines()) count += line.level == level ? 1 : 0;
    return count;
}

// Streamed into assertions so that a failure shows what was actually logged.
std::string dump(const engine::LogCapture& log) {
    std::string text;
    for (const auto& line : log.lines())
        text += std::string(engine::toString(line.level)) + ": " + line.text + "\n";
    return text;
}

TEST(LevelDatabaseTest, LookupReturnsTheFirstMatchInOrder) {
    // The two records numbered 2 sit at indices 2 and 3 and are told apart by address, so
    // returning the later one would fail.
    const LevelDatabase db(
        {{1, 200, 10, 5}, {4, 500, 30, 7}, {2, 300, 20, 6}, {2, 999, 99, 9}, {-3, 1, 1, 5}});
    struct Case {
        std::int32_t levelNumber;
        int expectedIndex;  // -1: none
    };
    const Case cases[] = {
        {1, 0},
        {2, 2},   // the first of two records numbered 2
        {3, -1},  // a gap finds nothing
        {4, 1},   // records need not be sorted
        {-3, 4},  // a record may carry a number below 1 when built by code
        {0, -1},
        {5, -1},
        {std::numeric_limits<std::int32_t>::min(), -1},
        {std::numeric_limits<std::int32_t>::max(), -1},
    };
    for (const auto& c : cases) {
        const LevelData* found = db.GetLevelData(c.levelNumber);
        if (c.expectedIndex < 0) {
            EXPECT_EQ(found, nullptr) << "level " << c.levelNumber;
        } else {
            // A reference to the stored record, not a copy.
            EXPECT_EQ(found, &db.Levels()[static_cast<std::size_t>(c.expectedIndex)])
                << "level " << c.levelNumber;
        }
    }
    // A default-built database is a valid empty one: lookup gives null instead of failing.
    EXPECT_EQ(LevelDatabase().GetLevelData(1), nullptr);
    EXPECT_TRUE(LevelDatabase().Levels().empty());
}

TEST(LevelDatabaseTest, LoadsEntriesInOrderWhateverTheOrderOfTheirFields) {
    engine::LogCapture log;
    // The numbers run 3 then 2 and the second entry lists its fields backwards, so neither sorting
    // the entries nor reading fields by position would pass.
    const auto db = LevelDatabase::LoadFromJson(R"({"levels": [
        {"levelNumber": 3, "requiredPoints": 500, "score": 30, "speed": 7},
        {"speed": 6, "score": 12, "requiredPoints": 250, "levelNumber": 2}
    ]})",
                                                kSource);
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(db.has_value()) << dump(log);
    const std::vector<LevelData> expected = {{3, 500, 30, 7}, {2, 250, 12, 6}};
    ASSERT_EQ(db->Levels().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(db->Levels()[i] == expected[i])
            << "entry " << i << ": " << describe(db->Levels()[i]);
    }
    EXPECT_TRUE(log.lines().empty()) << dump(log);

    // An empty array is a valid catalogue with no records; only a missing "levels" field is an
    // error.
    const auto empty = LevelDatabase::LoadFromJson(R"({"levels": []})", kSource);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->Levels().empty());
}

TEST(LevelDatabaseTest, AnEntryMissingAFieldIsAnErrorNamingTheEntryAndTheField) {
    // A default would play silently: a level walked at 0.1 m/s, paying nothing, done at 1 point.
    struct Case {
        const char* entry;
        std::vector<std::string> errors;  // one line each, after "<file>: "
    };
    // An entry is named by index and number when its levelNumber can be read, and by index alone
    // when it cannot. The empty entry must give four separate lines, one for each missing field.
    const Case cases[] = {
        {R"({"levelNumber": 2, "requiredPoints": 300, "score": 20})",
         {"levels[1] (levelNumber 2): missing field \"speed\""}},
        {R"({"levelNumber": 2, "requiredPoints": 300, "speed": 6})",
         {"levels[1] (levelNumber 2): missing field \"score\""}},
        {R"({"levelNumber": 2, "score": 20, "speed": 6})",
         {"levels[1] (levelNumber 2): missing field \"requiredPoints\""}},
        {R"({"requiredPoints": 300, "score": 20, "speed": 6})",
         {"levels[1]: missing field \"levelNumber\""}},
        {R"({})",
         {"levels[1]: missing field \"levelNumber\"", "levels[1]: missing field \"requiredPoints\"",
          "levels[1]: missing field \"score\"", "levels[1]: missing field \"speed\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        engine::LogCapture log;
        // The entry under test goes in second, behind a complete one, so the messages must say
        // levels[1] and a good first entry must not rescue the document.
        const std::string json =
            std::string(R"({"levels": [{"levelNumber": 1, "requiredPoints": 200, "score": 10, )"
                        R"("speed": 5}, )") +
            c.entry + "]}";
        EXPECT_FALSE(LevelDatabase::LoadFromJson(json, kSource).has_value());
        for (const std::string& error : c.errors) {
            EXPECT_EQ(linesContainingAll(log, engine::LogLevel::Error,
                                         {std::string(kSource) + ": " + error}),
                      1)
                << error << "\n"
                << dump(log);
        }
        // The total in the summary line shows that no error beyond the listed ones was raised. The
        // fragment stops before the plural ending, so it fits both "(1 error)" and "(4 errors)".
        EXPECT_EQ(linesContainingAll(log, engine::LogLevel::Error,
                                     {"level catalogue not loaded (" +
                                      std::to_string(c.errors.size()) + " error"}),
                  1)
            << dump(log);
    }
}

TEST(LevelDatabaseTest, RejectsBadDocumentsWithAnErrorNamingFileEntryAndField) {
    struct Case {
        const char* name;
        const char* json;
        // The list does not own its strings; they live as long as the cases array because the
        // braces initialise it directly.
        std::initializer_list<std::string> fragments;  // all in one error line
    };
    // Many of these entries also leave out fields, which alone is enough to refuse the document,
    // so the fragments are what tie a case to its own error. The range cases sit just outside 32
    // bits: 2147483648 is one above the maximum and -2147483649 one below the minimum. The level
    // number 4294967297 is 2^32 + 1, which would pass for level 1 if it were merely truncated.
    const Case cases[] = {
        {"malformed", R"({"levels": [ {"levelNumber": 1,} ]})", {"malformed JSON", "line 1"}},
        {"empty text", "", {"malformed JSON"}},
        {"truncated", R"({"levels": [)", {"malformed JSON"}},
        {"top level not an object", R"([{"levelNumber": 1}])", {"expected an object", "array"}},
        {"levels missing", R"({})", {"missing field \"levels\""}},
        {"levels not an array",
         R"({"levels": {"levelNumber": 1}})",
         {"field \"levels\"", "expected an array", "object"}},
        {"unknown top-level field", R"({"levels": [], "level": []})", {"unknown field \"level\""}},
        {"repeated top-level field",
         R"({"levels": [], "levels": []})",
         {"field \"levels\" appears more than once"}},
        {"entry not an object",
         R"({"levels": [{"levelNumber": 1}, 5]})",
         {"levels[1]:", "expected an object", "number 5"}},
        {"string value",
         R"({"levels": [{"levelNumber": 1}, {"levelNumber": 2, "speed": "fast"}]})",
         {"levels[1] (levelNumber 2)", "field \"speed\"", "expected an integer",
          "string \"fast\""}},
        {"boolean value",
         R"({"levels": [{"levelNumber": 7, "score": true}]})",
         {"levels[0] (levelNumber 7)", "field \"score\"", "expected an integer", "boolean"}},
        {"null value",
         R"({"levels": [{"levelNumber": 7, "requiredPoints": null}]})",
         {"levels[0] (levelNumber 7)", "field \"requiredPoints\"", "got null"}},
        {"fractional value",
         R"({"levels": [{"levelNumber": 3, "speed": 5.5}]})",
         {"levels[0] (levelNumber 3)", "field \"speed\"", "whole number"}},
        {"number that cannot name its entry",
         R"({"levels": [{"levelNumber": "one", "score": 1}]})",
         {"levels[0]:", "field \"levelNumber\"", "expected an integer"}},
        {"above 32 bits",
         R"({"levels": [{"levelNumber": 1, "requiredPoints": 2147483648}]})",
         {"levels[0] (levelNumber 1)", "field \"requiredPoints\"", "does not fit a 32-bit"}},
        {"below 32 bits",
         R"({"levels": [{"levelNumber": 1, "score": -2147483649}]})",
         {"levels[0] (levelNumber 1)", "field \"score\"", "does not fit a 32-bit"}},
        {"beyond 64 bits",
         R"({"levels": [{"levelNumber": 1, "score": 99999999999999999999}]})",
         {"levels[0] (levelNumber 1)", "field \"score\"", "does not fit a 32-bit"}},
        {"level number above 32 bits",
         R"({"levels": [{"levelNumber": 4294967297}]})",
         {"levels[0]:", "field \"levelNumber\"", "does not fit a 32-bit"}},
        {"unknown entry field",
         R"({"levels": [{"levelNumber": 1}, {"levelNumber": 2, "sped": 6}]})",
         {"levels[1] (levelNumber 2)", "unknown field \"sped\""}},
        {"repeated entry field",
         R"({"levels": [{"levelNumber": 1}, {"levelNumber": 2, "score": 5, "score": 50}]})",
         {"levels[1] (levelNumber 2)", "field \"score\" appears more than once"}},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, since the counts below would otherwise include lines from
        // earlier ones.
        engine::LogCapture log;
        const auto db = LevelDatabase::LoadFromJson(c.json, kSource);
        EXPECT_FALSE(db.has_value()) << c.name;
        // Copied into a vector because an initializer_list cannot grow, and the file prefix has to
        // be matched on the same line as the other fragments.
        std::vector<std::string> fragments(c.fragments);
        fragments.insert(fragments.begin(), std::string(kSource) + ": ");
        EXPECT_EQ(linesContainingAll(log, engine::LogLevel::Error, fragments), 1) << c.name << "\n"
                                                                                  << dump(log);
        EXPECT_EQ(linesContainingAll(log, engine::LogLevel::Error,
                                     {std::string(kSource), "level catalogue not loaded"}),
                  1)
            << c.name;
    }
}

TEST(LevelDatabaseTest, ReportsEveryErrorOfAFileNotOnlyTheFirst) {
    engine::LogCapture log;
    // The two faulty entries stand either side of a complete one, so the loader must carry on past
    // the first error to find the second. The total of 2 also shows that a score of the wrong type
    // is not reported a second time as missing.
    const auto db = LevelDatabase::LoadFromJson(R"({"levels": [
        {"levelNumber": 1, "requiredPoints": 200, "score": "ten", "speed": 5},
        {"levelNumber": 2, "requiredPoints": 300, "score": 20, "speed": 5},
        {"levelNumber": 3, "requiredPoints": 400, "score": 30, "speed": 5, "bonus": 1}
    ]})",
                                                kSource);
    EXPECT_FALSE(db.has_value());
    EXPECT_EQ(linesContainingAll(log, engine::LogLevel::Error, {"levels[0]", "\"score\""}), 1);
    EXPECT_EQ(linesContainingAll(log, engine::LogLevel::Error, {"levels[2]", "\"bonus\""}), 1);
    EXPECT_EQ(linesContainingAll(log, engine::LogLevel::Error, {"not loaded (2 errors)"}), 1)
        << dump(log);
}

TEST(LevelDatabaseTest, RaisesValuesBelowTheEditorMinimumsWithAWarning) {
    engine::LogCapture log;
    // The first entry is below the minimum in all four fields; the second sits exactly on it for
    // points, score and speed. Its number is 2, clear of the first entry's raised 1, so a
    // duplicate warning cannot upset the count of four.
    const auto db = LevelDatabase::LoadFromJson(R"({"levels": [
        {"levelNumber": 0, "requiredPoints": -5, "score": -1, "speed": 2},
        {"levelNumber": 2, "requiredPoints": 0, "score": 0, "speed": 5}
    ]})",
                                                kSource);
    ASSERT_TRUE(db.has_value()) << dump(log);
    ASSERT_EQ(db->Levels().size(), 2u);
    // The parentheses around LevelData{...} keep the macro from splitting its arguments at the
    // commas inside the braces.
    EXPECT_TRUE(db->Levels()[0] == (LevelData{1, 0, 0, 5})) << describe(db->Levels()[0]);
    EXPECT_TRUE(db->Levels()[1] == (LevelData{2, 0, 0, 5})) << describe(db->Levels()[1]);

    struct Raised {
        const char* field;
        const char* from;
        const char* to;
    };
    const Raised raised[] = {
        {"levelNumber", "is 0", "raised to 1"},
        {"requiredPoints", "is -5", "raised to 0"},
        {"score", "is -1", "raised to 0"},
        {"speed", "is 2", "raised to 5"},
    };
    for (const auto& r : raised) {
        // The message names the entry by the number written in the file, 0, not by the 1 it was
        // raised to.
        EXPECT_EQ(linesContainingAll(log, engine::LogLevel::Warning,
                                     {std::string(kSource) + ": levels[0] (levelNumber 0)",
                                      "field \"" + std::string(r.field) + "\"", r.from, r.to}),
                  1)
            << r.field << "\n"
            << dump(log);
    }
    // Values at the minimums are accepted silently.
    EXPECT_EQ(linesAt(log, engine::LogLevel::Warning), 4) << dump(log);
    EXPECT_EQ(linesAt(log, engine::LogLevel::Error), 0) << dump(log);
}

TEST(LevelDatabaseTest, WarnsAboutRepeatedLevelNumbersAndKeepsBoth) {
    engine::LogCapture log;
    const auto db = LevelDatabase::LoadFromJson(R"({"levels": [
        {"levelNumber": 1, "requiredPoints": 200, "score": 10, "speed": 5},
        {"levelNumber": 1, "requiredPoints": 300, "score": 20, "speed": 6}
    ]})",
                                                kSource);
    ASSERT_TRUE(db.has_value());
    ASSERT_EQ(db->Levels().size(), 2u);
    // Lookup by number reaches only the first of the two; the second stays available through
    // Levels().
    EXPECT_EQ(db->GetLevelData(1)->score, 10);
    // The warning is attached to the later entry and points back to the earlier one.
    EXPECT_EQ(linesContainingAll(log, engine::LogLevel::Warning,
                                 {"levels[1] (levelNumber 1)", "already used by levels[0]"}),
              1)
        << dump(log);
}

TEST(LevelDatabaseTest, MissingFileIsAnErrorNamingThePath) {
    engine::LogCapture log;
    const std::string path = std::string(PACERUN_BINARY_DIR) + "/no_such_levels.json";
    EXPECT_FALSE(LevelDatabase::LoadFromFile(path).has_value());
    EXPECT_EQ(linesContainingAll(log, engine::LogLevel::Error, {path, "file not found"}), 1)
        << dump(log);
    // A path that exists but is a directory gets its own message. The capture is shared with the
    // check above, which works because the two look for different texts.
    EXPECT_FALSE(LevelDatabase::LoadFromFile(PACERUN_BINARY_DIR).has_value());
    EXPECT_EQ(linesContainingAll(log, engine::LogLevel::Error, {"not a regular file"}), 1);
}

TEST(LevelDatabaseTest, ShippedCatalogueLoadsCleanlyAndProgressesSensibly) {
    engine::LogCapture log;
    const auto db = LevelDatabase::LoadFromFile(std::string(PACERUN_CONTENT_DIR) + "/levels.json");
    ASSERT_TRUE(db.has_value()) << dump(log);
    // Warnings count here too, so a repeated number or a value below its minimum in the shipped
    // file fails the test even though it would load.
    EXPECT_TRUE(log.lines().empty()) << dump(log);

    const auto& levels = db->Levels();
    // ASSERT, because front() and the pacing sum at the end need records to read.
    ASSERT_GE(levels.size(), 30u);
    // 5 is also the lowest speed the loader leaves unraised.
    EXPECT_EQ(levels.front().speed, 5);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelData& level = levels[i];
        // Numbered 1, 2, 3, ... without gaps: a gap would end the level sequence early.
        EXPECT_EQ(level.levelNumber, static_cast<std::int32_t>(i + 1));
        // The loader accepts a score of 0, but the pacing sum below divides by it.
        EXPECT_GT(level.score, 0) << "level " << level.levelNumber;
        if (i == 0) continue;
        const LevelData& previous = levels[i - 1];
        // Required points must rise strictly from level to level, while score and speed may stay
        // level but not drop.
        EXPECT_GT(level.requiredPoints, previous.requiredPoints) << "level " << level.levelNumber;
        EXPECT_GE(level.score, previous.score) << "level " << level.levelNumber;
        EXPECT_GE(level.speed, previous.speed) << "level " << level.levelNumber;
    }

    // At five awards a second the first two levels are done well inside a minute of play.
    constexpr double kAwardInterval = 0.2;
    double seconds = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        // Awards come whole, hence the rounding up: 250 points at 12 each take 21 awards, or 4.2
        // seconds. Without the cast, integer division would give 20 before ceil could act.
        seconds += std::ceil(static_cast<double>(levels[i].requiredPoints) / levels[i].score) *
                   kAwardInterval;
    }
    // At 0.2 seconds an award, this leaves the two levels together fewer than 150 awards.
    EXPECT_LT(seconds, 30.0);
}

}  // namespace
}  // namespace game

/*
 * Feeds JSON texts to a JsonReader while a LogCapture collects the log, and checks both the values
 * that come back and the lines logged. The calls follow a loader's order: read the text, take
 * fields and entries from the root object, then call finish, which returns false and logs a
 * summary once errors were reported. Most tests run a table of cases, with a new capture and
 * reader for each row so that error counts do not carry over. Bad input is expected to give
 * fallbacks and log lines, not exceptions.
 */
#include "engine/data/json_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine::data {
namespace {

constexpr const char* kSource = "things.json";

// Renders the captured log for failure messages, so that a wrong count shows what was logged
// instead.
std::string dump(const LogCapture& log) {
    std::string text;
    for (const auto& line : log.lines())
        text += std::string(toString(line.level)) + ": " + line.text + "\n";
    return text;
}

// Lines of the given level that contain every fragment.
int linesWithAll(const LogCapture& log, LogLevel level, const std::vector<std::string>& fragments) {
    int count = 0;
    for (const auto& line : log.lines()) {
        if (line.level != level) continue;
        bool all = true;
        // Fragments may stand anywhere in the line and in any order. With no fragments, each line
        // of the level counts.
        for (const auto& f : fragments) all = all && line.text.find(f) != std::string::npos;
        count += all ? 1 : 0;
    }
    return count;
}

// Counts lines whatever their text. Next to a linesWithAll check for the expected line, it shows
// that no other line of that level was logged.
int linesAt(const LogCapture& log, LogLevel level) {
    int count = 0;
    for (const auto& line : log.lines()) count += line.level == level ? 1 : 0;
    return count;
}

std::string text(bool v) {
    return v ? "true" : "false";
}
std::string text(std::int32_t v) {
    return std::to_string(v);
}
// The tables rely on the short form of formatNumber: 0.25 gives "0.25" and -3 gives "-3", without
// trailing zeros.
std::string text(float v) {
    return formatNumber(v);
}
// The quotes keep an empty string visible and tell the text '5' from the number 5.
std::string text(const std::string& v) {
    return "'" + v + "'";
}
std::string text(Vec2 v) {
    return text(v.x) + " " + text(v.y);
}
std::string text(Vec3 v) {
    return text(v.x) + " " + text(v.y) + " " + text(v.z);
}
// Alpha is printed even when the JSON leaves it out, which is how the tables see that [0.5, 0.25,
// 1] gets an alpha of 1.
std::string text(Color c) {
    return text(c.r) + " " + text(c.g) + " " + text(c.b) + " " + text(c.a);
}

// Reads field "value" of the one entry of {"things": [{"name": "Thing", "value": <value>}]} as T
// and renders what came back (the fallback after an error).
template <class T>
std::function<std::string(const JsonObject&)> as(T fallback) {
    // Hides T behind one function type, so that rows reading different types fit in one table. The
    // fallback is captured by value because the returned function outlives this call.
    return [fallback](const JsonObject& entry) { return text(entry.get<T>("value", fallback)); };
}

TEST(JsonReaderTest, ConvertsFieldsAndNamesFileEntryAndFieldInEveryError) {
    struct Case {
        const char* value;  // JSON text of the field
        std::function<std::string(const JsonObject&)> read;
        std::string expected;  // what the read gives
        const char* problem;   // nullptr: accepted; else a fragment of the one error line
    };
    // Integers are tried at both ends of the 32-bit range and one step past each;
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds, and must still
    // be called too large. Notation decides what is whole: 5.0 and 5e2 are refused although their
    // values are. One bad element rejects a whole vector, so [1, 2, 1e300] gives 0 0 0 and not 1 2
    // 0. A refused color comes back as the fallback Color{}, which is 1 1 1 1.
    const Case cases[] = {
        {"true", as(false), "true", nullptr},
        {"1", as(false), "false", "expected true or false, got number 1"},
        {"7", as<std::int32_t>(-1), "7", nullptr},
        {"-2147483648", as<std::int32_t>(-1), "-2147483648", nullptr},
        {"2147483647", as<std::int32_t>(-1), "2147483647", nullptr},
        {"2147483648", as<std::int32_t>(-1), "-1",
         "value 2147483648 does not fit a 32-bit integer"},
        {"-2147483649", as<std::int32_t>(-1), "-1", "does not fit a 32-bit integer"},
        {"18446744073709551616", as<std::int32_t>(-1), "-1", "does not fit a 32-bit integer"},
        {"5.5", as<std::int32_t>(-1), "-1", "expected a whole number without decimal point"},
        {"5.0", as<std::int32_t>(-1), "-1", "expected a whole number"},
        {"5e2", as<std::int32_t>(-1), "-1", "expected a whole number"},
        {"\"5\"", as<std::int32_t>(-1), "-1", "expected an integer, got string \"5\""},
        {"null", as<std::int32_t>(-1), "-1", "expected an integer, got null"},
        {"0.25", as(1.0f), "0.25", nullptr},
        {"-3", as(1.0f), "-3", nullptr},
        {"1e300", as(1.0f), "1", "value 1e+300 does not fit a 32-bit float"},
        {"[1]", as(1.0f), "1", "expected a number, got array [1]"},
        {"\"Ramp\"", as(std::string("x")), "'Ramp'", nullptr},
        {"{\"a\": 1}", as(std::string("x")), "'x'", "expected a string, got object {\"a\":1}"},
        {"[1, 2]", as(Vec2{0}), "1 2", nullptr},
        {"[1, 2, 3]", as(Vec2{0}), "0 0", "expected an array of 2 numbers"},
        {"[1, 2.5, -3]", as(Vec3{0}), "1 2.5 -3", nullptr},
        {"[1, \"2\", 3]", as(Vec3{0}), "0 0 0", "expected an array of 3 numbers, got array"},
        {"[1, 2, 1e300]", as(Vec3{0}), "0 0 0", "expected an array of 3 numbers"},
        {"[0.5, 0.25, 1]", as(Color{}), "0.5 0.25 1 1", nullptr},
        {"[0, 0, 0, 0.5]", as(Color{}), "0 0 0 0.5", nullptr},
        {"[0, 0, 1.5]", as(Color{}), "1 1 1 1", "expected an array of 3 or 4 numbers from 0 to 1"},
        {"[0, 0]", as(Color{}), "1 1 1 1", "expected an array of 3 or 4 numbers"},
        // Long values are cut in messages.
        {"\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"", as<std::int32_t>(0),
         "0", "got string \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa..."},
    };
    for (const auto& c : cases) {
        LogCapture log;
        JsonReader reader(kSource);
        // The value is spliced in as raw JSON, so a row can hold any type, null included. Even the
        // rows with a problem must parse, because their errors belong to the field and not to the
        // document.
        ASSERT_TRUE(reader.read(std::string(R"({"things": [{"name": "Thing", "value": )") +
                                c.value + "}]}"))
            << c.value << "\n"
            << dump(log);
        const auto entries = reader.root().objects("things", {.nameField = "name"});
        ASSERT_EQ(entries.size(), 1u) << c.value;
        EXPECT_EQ(c.read(entries[0]), c.expected) << c.value;
        if (c.problem) {
            // Source, entry index, name hint and field are one fragment, so they must stand
            // together in this order. The problem is a second fragment because some rows give only
            // the part of the message that matters.
            EXPECT_EQ(linesWithAll(log, LogLevel::Error,
                                   {std::string(kSource) + ": things[0] (Thing): field \"value\": ",
                                    c.problem}),
                      1)
                << c.value << "\n"
                << dump(log);
            // Counted before finish is called, because finish logs a summary at error level too.
            EXPECT_EQ(linesAt(log, LogLevel::Error), 1) << c.value << "\n" << dump(log);
            EXPECT_FALSE(reader.finish("things")) << c.value;
        } else {
            // An accepted value leaves the log empty at every level, so a stray warning fails the
            // row as well.
            EXPECT_TRUE(log.lines().empty()) << c.value << "\n" << dump(log);
            EXPECT_TRUE(reader.finish("things")) << c.value;
        }
    }
}

TEST(JsonReaderTest, RequiredFieldsMinimumsAndChoices) {
    LogCapture log;
    JsonReader reader(kSource);
    ASSERT_TRUE(reader.read(R"({"count": -4, "scale": 0.05, "ok": 9, "kind": "cube", "mode": 3})"));
    const JsonObject root = reader.root();
    EXPECT_EQ(root.require<std::int32_t>("missing", 12), 12);
    // -4 is below the minimum 0 and is raised to it with a warning. The fallback 1 plays no part,
    // because the field is present and has the right type.
    EXPECT_EQ(root.getAtLeast<std::int32_t>("count", 1, 0), 0);
    EXPECT_EQ(root.getAtLeast<float>("scale", 1, 0.1f), 0.1f);
    EXPECT_EQ(root.getAtLeast<std::int32_t>("ok", 1, 5), 9);
    EXPECT_EQ(root.getAtLeast<std::int32_t>("absent", 3, 5), 3);  // fallbacks are not raised
    // A missing required field gives the fallback as it stands, 4 although the minimum is 5, and
    // logs an error. The minimum applies to values found in the document.
    EXPECT_EQ(root.requireAtLeast<std::int32_t>("lacking", 4, 5), 4);
    // The same field passed with a minimum of 5 above. Against 10 its 9 is raised, which adds the
    // third warning.
    EXPECT_EQ(root.requireAtLeast<std::int32_t>("ok", 1, 10), 10);
    EXPECT_EQ(root.getChoice("kind", "box", {"box", "sphere"}), "box");
    // A value of the wrong type is reported as such and not as an unknown choice. An absent field,
    // as in the next check, gives the fallback silently.
    EXPECT_EQ(root.getChoice("mode", "a", {"a", "b"}), "a");
    EXPECT_EQ(root.getChoice("absent", "b", {"a", "b"}), "b");

    EXPECT_EQ(linesWithAll(log, LogLevel::Error, {"things.json: missing field \"missing\""}), 1);
    EXPECT_EQ(linesWithAll(log, LogLevel::Error, {"things.json: missing field \"lacking\""}), 1);
    EXPECT_EQ(linesWithAll(log, LogLevel::Warning, {"field \"ok\" is 9", "raised to 10"}), 1);
    EXPECT_EQ(
        linesWithAll(log, LogLevel::Warning,
                     {"things.json: field \"count\" is -4, below the lowest accepted value 0; "
                      "raised to 0"}),
        1);
    EXPECT_EQ(linesWithAll(log, LogLevel::Warning, {"field \"scale\" is 0.05", "raised to 0.1"}),
              1);
    EXPECT_EQ(linesWithAll(log, LogLevel::Error,
                           {"things.json: field \"kind\": unknown value \"cube\" (known: \"box\", "
                            "\"sphere\")"}),
              1);
    EXPECT_EQ(linesWithAll(log, LogLevel::Error, {"field \"mode\": expected a string"}), 1);
    EXPECT_EQ(linesAt(log, LogLevel::Warning), 3) << dump(log);
    EXPECT_FALSE(reader.finish("things"));
    // The four errors are the two missing fields, the unknown kind and the mode that is no string.
    // The three raised values are warnings and do not count.
    EXPECT_EQ(linesWithAll(log, LogLevel::Error, {"things.json: things not loaded (4 errors)"}), 1)
        << dump(log);
}

TEST(JsonReaderTest, RepeatedKeysAreReportedOnceWhereverTheyAre) {
    struct Case {
        const char* name;
        const char* json;
        std::vector<std::string> repeats;  // whole "<where>field ..." fragments, one error each
    };
    // A repeat is counted per key and object: "v" given three times in one entry is one error, "a"
    // and "b" both repeated are two, and "v" once in each of two entries is none. The path in the
    // message also reaches nested arrays that this test never asks for, as in
    // things[0].deep[0][0].
    const Case cases[] = {
        {"top level",
         R"({"things": [], "things": []})",
         {"things.json: field \"things\" appears more than once"}},
        {"in a named entry",
         R"({"things": [{"name": "A"}, {"name": "B", "v": 1, "v": 2}]})",
         {"things.json: things[1] (B): field \"v\" appears more than once"}},
        {"three times is one report",
         R"({"things": [{"v": 1, "v": 2, "v": 3}]})",
         {"things[0]: field \"v\" appears more than once"}},
        {"in a sub-object",
         R"({"things": [], "start": {"yaw": 1, "yaw": 2}})",
         {"things.json: start: field \"yaw\" appears more than once"}},
        {"in an object no loader reads",
         R"({"things": [{"deep": [[{"k": 1, "k": 2}]]}]})",
         {"things.json: things[0].deep[0][0]: field \"k\" appears more than once"}},
        {"same key in different objects is fine", R"({"things": [{"v": 1}, {"v": 2}]})", {}},
        {"two keys in one entry",
         R"({"things": [{"a": 1, "b": 1, "a": 2, "b": 2}]})",
         {"things[0]: field \"a\" appears", "things[0]: field \"b\" appears"}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        JsonReader reader(kSource);
        // A repeated key does not make the parse fail. It shows up as a logged error and in the
        // result of finish.
        ASSERT_TRUE(reader.read(c.json)) << c.name;
        const JsonObject root = reader.root();
        // Goes through the document as a loader would. Rows without "start" must not gain an error
        // from this call, or finish would return false for the row that has no repeats.
        root.object("start");
        root.objects("things", {.nameField = "name"});
        EXPECT_EQ(reader.finish("things"), c.repeats.empty()) << c.name;
        for (const auto& repeat : c.repeats)
            EXPECT_EQ(linesWithAll(log, LogLevel::Error, {repeat}), 1) << c.name << "\n"
                                                                       << dump(log);
        // The total guards against a repeat being reported a second time under another path. The
        // summary from finish does not contain this phrase, so calling finish first does not
        // disturb the count.
        EXPECT_EQ(linesWithAll(log, LogLevel::Error, {"appears more than once"}),
                  static_cast<int>(c.repeats.size()))
            << c.name << "\n"
            << dump(log);
    }
}

TEST(JsonReaderTest, ABareArrayCanStandForTheTopLevelList) {
    struct Case {
        const char* json;
        std::size_t entries;
        std::vector<std::string> errors;  // one line each
    };
    // Entries of a bare array are labelled things[1] and so on, as if they stood under the key. A
    // number at the top is neither form and gives one error and no entries.
    const Case cases[] = {
        {R"([{"name": "A"}, {"name": "B", "v": 1, "v": 2}, {"deep": {"k": 1, "k": 2}}])",
         3,
         {"things.json: things[1] (B): field \"v\" appears more than once",
          "things.json: things[2].deep: field \"k\" appears more than once"}},
        {R"({"things": [{"name": "A"}]})", 1, {}},
        {"3", 0, {"things.json: expected an object at the top, got number 3"}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        JsonReader reader(kSource);
        ASSERT_TRUE(reader.read(c.json)) << c.json;
        // The same objects call then serves both forms. When the top is the number 3, the root is
        // unusable and that call must not add an error of its own.
        const JsonObject root = reader.rootOrBareArray("things");
        EXPECT_EQ(root.objects("things", {.nameField = "name"}).size(), c.entries) << c.json;
        EXPECT_EQ(reader.finish("things"), c.errors.empty()) << c.json;
        for (const auto& error : c.errors)
            EXPECT_EQ(log.count(LogLevel::Error, error), 1) << c.json << "\n" << dump(log);
        // Still equal to the number of reported problems after finish has run, so the summary line
        // is not counted as an error itself.
        EXPECT_EQ(reader.errorCount(), static_cast<int>(c.errors.size())) << dump(log);
    }
}

TEST(JsonReaderTest, UnknownFieldsAreEachReportedWithTheKnownOnes) {
    LogCapture log;
    JsonReader reader(kSource);
    ASSERT_TRUE(reader.read(R"({"things": [{"name": "A", "sped": 1, "colour": 2, "mass": 3}]})"));
    const JsonObject root = reader.root();
    root.allowOnly({"things"});
    // The known fields appear in the message in the order given here. "sped" and "colour" are near
    // misses of "speed" and "color", which the list lets the writer of the file spot.
    for (const JsonObject& entry : root.objects("things", {.nameField = "name"}))
        entry.allowOnly({"name", "speed", "color", "mass"});
    for (const char* field : {"sped", "colour"}) {
        EXPECT_EQ(
            linesWithAll(log, LogLevel::Error,
                         {"things.json: things[0] (A): unknown field \"" + std::string(field) +
                          "\" (known fields: name, speed, color, mass)"}),
            1)
            << dump(log);
    }
    // Each unknown field has its own line, while "name" and "mass" add none. The count comes
    // before finish, whose summary would make it three.
    EXPECT_EQ(linesAt(log, LogLevel::Error), 2) << dump(log);
    EXPECT_FALSE(reader.finish("things"));
    EXPECT_EQ(log.countContaining("things.json: things not loaded (2 errors)"), 1);
}

TEST(JsonReaderTest, EntriesAreLabelledByIndexAndANameHint) {
    struct Case {
        const char* entries;  // JSON array of "things"
        EntryNaming naming;
        const char* label;  // label of entries[last], in an error about its field "bad"
    };
    // Zero is a usable number hint and must not be taken for a missing one. When a hint is refused
    // the index alone remains, and the refusal itself logs nothing about the hint field.
    const Case cases[] = {
        {R"([{}, {"name": "Ramp", "bad": 1}])", {.nameField = "name"}, "things[1] (Ramp): "},
        {R"([{"n": 4, "bad": 1}])", {.numberField = "n"}, "things[0] (n 4): "},
        {R"([{"n": 0, "bad": 1}])", {.numberField = "n"}, "things[0] (n 0): "},
        // A hint of the wrong type, too long or unprintable names nothing.
        {R"([{"name": 4, "bad": 1}])", {.nameField = "name"}, "things[0]: "},
        {R"([{"n": "four", "bad": 1}])", {.numberField = "n"}, "things[0]: "},
        {R"([{"n": 4.5, "bad": 1}])", {.numberField = "n"}, "things[0]: "},
        {R"([{"name": "", "bad": 1}])", {.nameField = "name"}, "things[0]: "},
        {R"([{"name": "a\nb", "bad": 1}])", {.nameField = "name"}, "things[0]: "},
        {R"([{"name": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bad": 1}])",
         {.nameField = "name"},
         "things[0]: "},
        {R"([{"bad": 1}])", {}, "things[0]: "},
    };
    for (const auto& c : cases) {
        LogCapture log;
        JsonReader reader(kSource);
        ASSERT_TRUE(reader.read(std::string(R"({"things": )") + c.entries + "}"));
        const auto entries = reader.root().objects("things", c.naming);
        // Stops here if there are no entries, since back() on an empty vector is undefined.
        ASSERT_FALSE(entries.empty()) << c.entries;
        // The value 1 is no string, so this read exists only to provoke an error that carries the
        // label.
        entries.back().get<std::string>("bad", "");
        // Label and field form one unbroken fragment, so "things[0]: field" also proves that no
        // hint in parentheses was put between them.
        EXPECT_EQ(linesWithAll(log, LogLevel::Error,
                               {std::string(kSource) + ": " + c.label + "field \"bad\": "}),
                  1)
            << c.entries << "\n"
            << dump(log);
    }

    // Non-object entries, sub-objects and list elements.
    LogCapture log;
    JsonReader reader(kSource);
    ASSERT_TRUE(reader.read(
        R"({"things": [5, {"name": "B"}], "start": {"yaw": "x"}, "route": [[0, 1], [2], [3, 4]], "other": 3})"));
    const JsonObject root = reader.root();
    // The number 5 is skipped with an error, but the object after it keeps its place in the
    // document: it is entries[0] and still labelled things[1].
    const auto entries = root.objects("things", {.nameField = "name"});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].label(), "things[1] (B)");
    root.object("start").get("yaw", 0.0f);
    // An absent sub-object is invalid without an error, whereas "other" is present with the wrong
    // type and is reported.
    EXPECT_FALSE(root.object("absent").valid());
    EXPECT_FALSE(root.object("other").valid());
    // The callback judges elements that have already converted; an empty string accepts, other
    // text becomes the error for that element. [2] fails to convert, [3, 4] is refused because 3 >
    // 2, and only [0, 1] is left.
    const auto route = root.list<Vec2>(
        "route", [](const Vec2& p) -> std::string { return p.x > 2 ? "too far east" : ""; });
    ASSERT_EQ(route.size(), 1u);
    EXPECT_EQ(text(route[0]), "0 1");
    EXPECT_TRUE(root.objects("absent", {.required = false}).empty());
    // A list is required unless the caller says otherwise, so this call reports the missing field
    // and the one before it stays silent.
    EXPECT_TRUE(root.objects("missing").empty());
    const std::vector<std::string> expected[] = {
        {"things.json: things[0]: expected an object, got number 5"},
        {"things.json: start: field \"yaw\": expected a number, got string \"x\""},
        {"things.json: field \"other\": expected an object, got number 3"},
        {"things.json: route[1]: expected an array of 2 numbers, got array [2]"},
        {"things.json: route[2]: too far east"},
        {"things.json: missing field \"missing\""},
    };
    for (const auto& fragments : expected)
        EXPECT_EQ(linesWithAll(log, LogLevel::Error, fragments), 1) << fragments[0] << "\n"
                                                                    << dump(log);
    EXPECT_EQ(linesAt(log, LogLevel::Error), 6) << dump(log);
}

TEST(JsonReaderTest, DocumentsThatCannotBeReadAreReportedAndNeverThrow) {
    const std::filesystem::path folder = std::filesystem::path(PACERUN_BINARY_DIR) / "data_reader";
    std::filesystem::create_directories(folder);
    const std::filesystem::path good = folder / "good.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a case reads it.
    std::ofstream(good) << R"({"things": []})";

    // Parsing and being usable are separate results: the text [1] is valid JSON, so read returns
    // true, yet its root is refused.
    struct Case {
        const char* name;
        std::function<bool(JsonReader&)> read;
        bool parses;
        const char* problem;  // nullptr: a clean document
    };
    // 200 opening and 200 closing brackets are balanced, so the depth limit of 64 is the only
    // reason to refuse them.
    std::string deep(200, '[');
    deep += std::string(200, ']');
    const Case cases[] = {
        {"a file", [&](JsonReader& r) { return r.readFile(good); }, true, nullptr},
        {"missing file", [&](JsonReader& r) { return r.readFile(folder / "none.json"); }, false,
         "file not found"},
        {"folder", [&](JsonReader& r) { return r.readFile(folder); }, false, "not a regular file"},
        {"malformed", [](JsonReader& r) { return r.read(R"({"things": [1,]})"); }, false,
         "malformed JSON: parse error at line 1"},
        {"empty", [](JsonReader& r) { return r.read(""); }, false, "malformed JSON"},
        {"number beyond a double", [](JsonReader& r) { return r.read(R"({"a": 1e400})"); }, false,
         "malformed JSON: number overflow"},
        {"nested too deep", [&](JsonReader& r) { return r.read(deep); }, false,
         "malformed JSON: nested deeper than 64 levels"},
        {"top level not an object", [](JsonReader& r) { return r.read("[1]"); }, true,
         "expected an object at the top, got array [1]"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        JsonReader reader(kSource);
        // A wrong result does not end the row, because the calls below must also work after a
        // failed read.
        EXPECT_EQ(c.read(reader), c.parses) << c.name << "\n" << dump(log);
        // The loader reads on regardless: an absent root gives fallbacks and no further errors.
        const JsonObject root = reader.root();
        if (c.problem) {
            EXPECT_EQ(linesWithAll(log, LogLevel::Error, {std::string(kSource) + ": " + c.problem}),
                      1)
                << c.name << "\n"
                << dump(log);
        }
        // The root is valid only for the clean document; the parsed [1] gives an invalid one just
        // as a failed read does.
        EXPECT_EQ(root.valid(), c.problem == nullptr) << c.name;
        root.allowOnly({"things"});
        root.objects("things");
        if (!root) {
            // On a normal root a missing required field is an error. Here the fallback 3 comes
            // back and nothing is logged, so one unreadable document does not set off a row of
            // follow-up errors.
            EXPECT_EQ(root.require<std::int32_t>("count", 3), 3);
            EXPECT_TRUE(root.objects("missing").empty());
        }
        EXPECT_EQ(reader.finish("things"), c.problem == nullptr) << c.name;
        EXPECT_EQ(log.countContaining("things.json: things not loaded (1 error)"),
                  c.problem ? 1 : 0)
            << c.name << "\n"
            << dump(log);
        // A failed document leaves exactly two error lines, the problem and the summary. A third
        // would mean that one of the calls on the invalid root had reported something.
        EXPECT_EQ(linesAt(log, LogLevel::Error), c.problem ? 2 : 0) << c.name << "\n" << dump(log);
    }
}

}  // namespace
}  // namespace engine::data

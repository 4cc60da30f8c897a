/*
 * Pins down how the JSON of a course becomes a layout and how a faulty one is refused. Each test
 * captures the log, passes a text to parseCourse or a path to loadCourse, and then checks the
 * optional layout, the captured lines or both. For the bad input in the two tables the optional is
 * empty, one error line names the source and the place of the fault, and a closing line gives the
 * number of errors. Both tables run through the same kind of loop, so covering another rule takes
 * a new row and no new code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/course.h"
#include "content/layers.h"
#include "engine/core/log.h"
#include "tests/support/log_lines.h"

namespace content {
namespace {

using pacerun_test::dump;
using pacerun_test::errorsWithAll;

// Only a label: parseCourse takes the JSON as text and starts its messages with this name, so no
// such file has to exist.
constexpr const char* kSource = "test_course.json";

TEST(CourseLoaderTest, ShippedCourseLoadsCleanly) {
    engine::LogCapture log;
    const auto layout = loadCourse(std::string(PACERUN_CONTENT_DIR) + "/course.json");
    ASSERT_TRUE(layout.has_value()) << dump(log);
    // No captured line is tolerated, so a mere warning about the shipped file fails this test too,
    // not just an error that stops the load.
    EXPECT_TRUE(log.lines().empty()) << dump(log);

    // Without this, an empty list would let the loop below pass having checked nothing; the parser
    // itself accepts an empty block list.
    ASSERT_FALSE(layout->blocks.empty());
    // The parser's own limits, held against the real data: a size above 0 on each axis, and a mass
    // of 0 or more, where 0 means a static block.
    for (const CourseBlock& block : layout->blocks) {
        EXPECT_GT(block.size.x, 0) << block.name;
        EXPECT_GT(block.size.y, 0) << block.name;
        EXPECT_GT(block.size.z, 0) << block.name;
        EXPECT_GE(block.mass, 0) << block.name;
        // The layout keeps the layer as a name, so it is looked up in the game's table; a result
        // below 0 counts as unknown.
        EXPECT_GE(content::gameLayerNames().nameToLayer(block.layer), 0) << block.name;
    }
    ASSERT_FALSE(layout->autoplayRoute.empty());
    // A jump is an index into the route: with two points, 0 and 1 are valid and 2 is past the end.
    // A course without jumps passes.
    for (int index : layout->autoplayJumpAt) {
        EXPECT_GE(index, 0);
        EXPECT_LT(static_cast<std::size_t>(index), layout->autoplayRoute.size());
    }
}

TEST(CourseLoaderTest, ReadsEveryBlockFieldAndDefaults) {
    engine::LogCapture log;
    // The first block gives a value for each field, the empty second one for none. The ball needs
    // all three flags: disableAfterTrigger is refused without explosionTrigger, and
    // explosionTrigger without trigger.
    const auto layout = parseCourse(R"({
        "start": {"position": [1, 2, 3], "yaw": 90},
        "blocks": [
            {"name": "Ball", "shape": "sphere", "position": [1, 0, 2], "rotation": [0, 45, 0],
             "size": [2, 2, 2], "layer": "Props", "tag": "Hurdle", "color": [1, 0, 0, 0.5],
             "texture": "arrows", "mass": 1.5, "trigger": true, "explosionTrigger": true,
             "disableAfterTrigger": true},
            {}
        ],
        "autoplayRoute": [[0, 0], [4, 5]],
        "autoplayJumpAt": [1]
    })",
                                    kSource);
    ASSERT_TRUE(layout.has_value()) << dump(log);
    EXPECT_TRUE(log.lines().empty()) << dump(log);
    EXPECT_EQ(layout->startPosition, (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(layout->startYaw, 90);
    ASSERT_EQ(layout->blocks.size(), 2u);
    const CourseBlock& ball = layout->blocks[0];
    EXPECT_EQ(ball.name, "Ball");
    EXPECT_EQ(ball.shape, BlockShape::Sphere);
    EXPECT_EQ(ball.position, (engine::Vec3{1, 0, 2}));
    EXPECT_EQ(ball.rotation, (engine::Vec3{0, 45, 0}));
    EXPECT_EQ(ball.size, (engine::Vec3{2, 2, 2}));
    EXPECT_EQ(ball.layer, "Props");
    EXPECT_EQ(ball.tag, "Hurdle");
    EXPECT_EQ(ball.color, (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(ball.texture, "arrows");
    EXPECT_EQ(ball.mass, 1.5f);
    EXPECT_TRUE(ball.trigger);
    EXPECT_TRUE(ball.explosionTrigger);
    EXPECT_TRUE(ball.disableAfterTrigger);
    // Name and size are compared with a default-built block, so they follow a change in the
    // struct. The shape, layer, mass and flags are written out, so a change to one of those
    // defaults fails here.
    const CourseBlock defaults;
    const CourseBlock& plain = layout->blocks[1];
    EXPECT_EQ(plain.name, defaults.name);
    EXPECT_EQ(plain.shape, BlockShape::Box);
    EXPECT_EQ(plain.size, defaults.size);
    EXPECT_EQ(plain.layer, "Ground");
    EXPECT_EQ(plain.mass, 0);
    EXPECT_FALSE(plain.trigger);
    EXPECT_FALSE(plain.explosionTrigger);
    EXPECT_FALSE(plain.disableAfterTrigger);
    // Route points are pairs, unlike the three-number positions, and the jump at index 1 refers to
    // the second and last of them.
    ASSERT_EQ(layout->autoplayRoute.size(), 2u);
    EXPECT_EQ(layout->autoplayRoute[1], (engine::Vec2{4, 5}));
    EXPECT_EQ(layout->autoplayJumpAt, std::vector<int>{1});
}

TEST(CourseLoaderTest, ReadsEveryPropFieldAndDefaults) {
    engine::LogCapture log;
    // All kinds share one props array; the parser sorts them by type into separate lists, keeping
    // file order within each. The nine entries come out as two run machines, three sliding
    // hurdles, two keyboard keys and two arrow strips, so an index below counts within its type,
    // not within the file.
    const auto layout = parseCourse(R"({
        "blocks": [{"name": "Goal"}],
        "props": [
            {"type": "runMachine", "name": "Belt", "position": [1, 0.1, 2], "rotation": [0, 90, 0],
             "size": [2, 0.2, 4], "color": [0.1, 0.2, 0.3], "volumeHeight": 2.5},
            {"type": "runMachine"},
            {"type": "slidingHurdle", "name": "ToPoint", "target": [5, 0.5, 0], "speed": 3,
             "delay": 1.5},
            {"type": "slidingHurdle", "name": "ToEntry", "target": "Goal"},
            {"type": "slidingHurdle", "name": "ToBelt", "target": "Belt"},
            {"type": "keyboardKey", "name": "Key", "targetY": 0.05, "lerpSpeed": 8},
            {"type": "keyboardKey"},
            {"type": "arrowStrip", "name": "Arrows", "speed": -2},
            {"type": "arrowStrip"}
        ]
    })",
                                    kSource);
    ASSERT_TRUE(layout.has_value()) << dump(log);
    EXPECT_TRUE(log.lines().empty()) << dump(log);

    ASSERT_EQ(layout->runMachines.size(), 2u);
    const RunMachineProp& belt = layout->runMachines[0];
    EXPECT_EQ(belt.name, "Belt");
    EXPECT_EQ(belt.placement.position, (engine::Vec3{1, 0.1f, 2}));
    EXPECT_EQ(belt.placement.rotation, (engine::Vec3{0, 90, 0}));
    EXPECT_EQ(belt.placement.size, (engine::Vec3{2, 0.2f, 4}));
    // The file gives three components, and the missing alpha becomes 1.
    EXPECT_EQ(belt.placement.color, (engine::Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(belt.volumeHeight, 2.5f);
    EXPECT_EQ(layout->runMachines[1].placement.size, RunMachineProp{}.placement.size);

    ASSERT_EQ(layout->slidingHurdles.size(), 3u);
    const SlidingHurdleProp& toPoint = layout->slidingHurdles[0];
    // targetPoint is an optional: comparing it with a plain vector also fails when it is empty, so
    // no separate check for a value is needed.
    EXPECT_EQ(toPoint.targetPoint, (engine::Vec3{5, 0.5f, 0}));
    EXPECT_EQ(toPoint.speed, 3);
    EXPECT_EQ(toPoint.delay, 1.5f);
    const SlidingHurdleProp& toEntry = layout->slidingHurdles[1];
    // A text target leaves the point empty and is kept as a name. Whether targetPoint holds a
    // value is what tells the two forms apart.
    EXPECT_FALSE(toEntry.targetPoint);
    EXPECT_EQ(toEntry.targetEntry, "Goal");
    EXPECT_EQ(toEntry.speed, 5) << "the hurdle's own defaults";
    EXPECT_EQ(toEntry.delay, 0);
    EXPECT_EQ(layout->slidingHurdles[2].targetEntry, "Belt") << "a prop is a target too";

    ASSERT_EQ(layout->keyboardKeys.size(), 2u);
    EXPECT_EQ(layout->keyboardKeys[0].targetY, 0.05f);
    EXPECT_EQ(layout->keyboardKeys[0].lerpSpeed, 8);
    EXPECT_EQ(layout->keyboardKeys[1].targetY, -1);
    EXPECT_EQ(layout->keyboardKeys[1].lerpSpeed, 5);

    ASSERT_EQ(layout->arrowStrips.size(), 2u);
    // A negative speed is accepted for an arrow strip, while a sliding hurdle refuses one, as the
    // table of bad props shows.
    EXPECT_EQ(layout->arrowStrips[0].speed, -2);
    EXPECT_EQ(layout->arrowStrips[1].speed, 1);
}

TEST(CourseLoaderTest, RejectsBadPropsNamingFileEntryAndField) {
    // A valid block and first prop, so every case also checks that entries are counted correctly.
    const std::string head =
        R"({"blocks": [{"name": "Floor"}], "props": [{"type": "arrowStrip", "name": "A"}, )";
    // The rows that start with head must close the props array and the outer object themselves;
    // otherwise the text fails as malformed JSON before the rule under test is reached.
    struct Case {
        const char* name;
        std::string json;
        std::vector<std::string> fragments;  // all in one error line
    };
    // Known fields depend on the type: speed is valid for an arrow strip but unknown to a run
    // machine. A hurdle's target must match exactly one entry other than itself. With a block and
    // a strip both called Floor it is ambiguous; the extra strip moves the hurdle to props[2], and
    // the repeated name adds no error of its own. For wanderers, a given startAt needs one entry
    // for each character (two for three is refused), and with two waypoints index 2 is out while 0
    // and 1 are in.
    const Case cases[] = {
        {"props not an array",
         R"({"blocks": [], "props": {}})",
         {"field \"props\"", "expected an array"}},
        {"type missing",
         head + R"({"name": "Key1"}]})",
         {"props[1] (Key1)", "missing field \"type\""}},
        {"unknown type",
         head + R"({"type": "trampoline", "name": "T"}]})",
         {"props[1] (T)", "field \"type\"", "unknown value \"trampoline\"", "\"runMachine\""}},
        {"field of another type",
         head + R"({"type": "runMachine", "name": "M", "speed": 2}]})",
         {"props[1] (M)", "unknown field \"speed\""}},
        {"flat size",
         head + R"({"type": "keyboardKey", "name": "K", "size": [1, 0, 1]}]})",
         {"props[1] (K)", "field \"size\"", "above 0"}},
        {"volume of no height",
         head + R"({"type": "runMachine", "name": "M", "volumeHeight": 0}]})",
         {"props[1] (M)", "field \"volumeHeight\"", "above 0"}},
        {"negative lerp speed",
         head + R"({"type": "keyboardKey", "name": "K", "lerpSpeed": -1}]})",
         {"props[1] (K)", "field \"lerpSpeed\"", "0 or above"}},
        {"target of the wrong type",
         head + R"({"type": "keyboardKey", "name": "K", "targetY": "low"}]})",
         {"props[1] (K)", "field \"targetY\"", "expected a number"}},
        {"speed of the wrong type",
         head + R"({"type": "arrowStrip", "name": "B", "speed": "fast"}]})",
         {"props[1] (B)", "field \"speed\"", "expected a number"}},
        {"hurdle without a target",
         head + R"({"type": "slidingHurdle", "name": "H"}]})",
         {"props[1] (H)", "missing field \"target\""}},
        {"hurdle target of the wrong type",
         head + R"({"type": "slidingHurdle", "name": "H", "target": 3}]})",
         {"props[1] (H)", "field \"target\"", "a point [x, y, z] or the name of an entry"}},
        {"hurdle target point of two numbers",
         head + R"({"type": "slidingHurdle", "name": "H", "target": [1, 2]}]})",
         {"props[1] (H)", "field \"target\"", "expected an array of 3 numbers"}},
        {"hurdle target naming no entry",
         head + R"({"type": "slidingHurdle", "name": "H", "target": "Flor"}]})",
         {"props[1] (H)", "field \"target\"", "no block or prop is named \"Flor\""}},
        {"hurdle target naming two entries",
         head +
             R"({"type": "arrowStrip", "name": "Floor"}, {"type": "slidingHurdle", "name": "H", "target": "Floor"}]})",
         {"props[2] (H)", "field \"target\"", "names 2 entries"}},
        {"hurdle targeting itself",
         head + R"({"type": "slidingHurdle", "name": "H", "target": "H"}]})",
         {"props[1] (H)", "field \"target\"", "the hurdle itself"}},
        {"negative hurdle speed",
         head + R"({"type": "slidingHurdle", "name": "H", "target": "A", "speed": -5}]})",
         {"props[1] (H)", "field \"speed\"", "0 or above"}},
        {"negative hurdle delay",
         head + R"({"type": "slidingHurdle", "name": "H", "target": "A", "delay": -1}]})",
         {"props[1] (H)", "field \"delay\"", "0 or above"}},
        {"unknown wanderer field",
         head + R"({"type": "wanderers", "name": "Plaza", "waypoints": [[0, 0, 0]], "pace": 2}]})",
         {"props[1] (Plaza)", "unknown field \"pace\""}},
        {"no waypoints field",
         head + R"({"type": "wanderers", "name": "Plaza"}]})",
         {"props[1] (Plaza)", "missing field \"waypoints\""}},
        {"no waypoints",
         head + R"({"type": "wanderers", "name": "Plaza", "waypoints": []}]})",
         {"props[1] (Plaza)", "field \"waypoints\"", "at least one"}},
        {"waypoint of two numbers",
         head + R"({"type": "wanderers", "name": "Plaza", "waypoints": [[0, 0, 0], [1, 2]]}]})",
         {"props[1] (Plaza)", "waypoints[1]", "expected an array of 3 numbers"}},
        {"start beyond the waypoints",
         head + R"({"type": "wanderers", "name": "Plaza", "waypoints": [[0, 0, 0], [1, 0, 1]],
                    "characters": 2, "startAt": [1, 2]}]})",
         {"props[1] (Plaza)", "startAt[1]", "2 is not a waypoint index", "2 waypoints"}},
        {"start negative",
         head + R"({"type": "wanderers", "name": "Plaza", "waypoints": [[0, 0, 0]],
                    "startAt": [-1]}]})",
         {"props[1] (Plaza)", "startAt[0]", "-1 is not a waypoint index"}},
        {"a start per character",
         head + R"({"type": "wanderers", "name": "Plaza", "waypoints": [[0, 0, 0]],
                    "characters": 3, "startAt": [0, 0]}]})",
         {"props[1] (Plaza)", "field \"startAt\"", "2 entries for 3 characters"}},
        {"characters of the wrong type",
         head + R"({"type": "wanderers", "name": "Plaza", "waypoints": [[0, 0, 0]],
                    "characters": "many"}]})",
         {"props[1] (Plaza)", "field \"characters\"", "expected"}},
        {"negative characters",
         head + R"({"type": "wanderers", "name": "Plaza", "waypoints": [[0, 0, 0]],
                    "characters": -2}]})",
         {"props[1] (Plaza)", "field \"characters\"", "0 or above"}},
        {"negative speed",
         head + R"({"type": "wanderers", "name": "Plaza", "waypoints": [[0, 0, 0]],
                    "speedVariance": -1}]})",
         {"props[1] (Plaza)", "field \"speedVariance\"", "0 or above"}},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(parseCourse(c.json, kSource).has_value()) << c.name;
        // The row is const, so its list is copied before the source prefix goes in front. The
        // prefix has to share the line with the other fragments.
        std::vector<std::string> fragments = c.fragments;
        fragments.insert(fragments.begin(), std::string(kSource) + ": ");
        // Exactly one line may match, so a fault reported twice fails just like one not reported.
        EXPECT_EQ(errorsWithAll(log, fragments), 1) << c.name << "\n" << dump(log);
        // The total is checked as well: a fault that sets off a second, different error fails the
        // row even if the expected line is there.
        EXPECT_EQ(
            errorsWithAll(log, {std::string(kSource) + ": course layout not loaded (1 error)"}), 1)
            << c.name << "\n"
            << dump(log);
    }
}

TEST(CourseLoaderTest, RejectsBadCoursesNamingFileEntryAndField) {
    // A valid first block, so every case also checks that entries are counted correctly.
    const std::string head = R"({"blocks": [{"name": "Floor"}, )";
    // Rows whose fault lies outside the blocks append {}, a valid block made of defaults, to
    // complete the list that head leaves open.
    struct Case {
        const char* name;
        std::string json;
        std::vector<std::string> fragments;  // all in one error line
    };
    // Rows that break the second block expect blocks[1]. The name follows in brackets only when it
    // could be read: an entry that is no object, or whose name is a number, is reported by its
    // index alone. 1e999 exceeds the range of a double, so it counts as malformed JSON and not as
    // a bad mass. With a two-point route, the jumps [1, 2] pass at the first index and fail at the
    // second, hence autoplayJumpAt[1].
    const Case cases[] = {
        {"malformed", head + R"({"name": "Ramp",}]})", {"malformed JSON", "line 1"}},
        {"number beyond a double",
         head + R"({"name": "Ramp", "mass": 1e999}]})",
         {"malformed JSON", "number overflow"}},
        {"blocks missing", R"({"start": {"yaw": 0}})", {"missing field \"blocks\""}},
        {"unknown top-level field", head + R"({}], "route": []})", {"unknown field \"route\""}},
        {"unknown block field",
         head + R"({"name": "Ramp", "colour": [1, 0, 0]}]})",
         {"blocks[1] (Ramp)", "unknown field \"colour\""}},
        {"unknown start field",
         head + R"({}], "start": {"yaw": 0, "pitch": 1}})",
         {"start", "unknown field \"pitch\""}},
        {"repeated block field",
         head + R"({"name": "Ramp", "mass": 1, "mass": 2}]})",
         {"blocks[1] (Ramp)", "field \"mass\" appears more than once"}},
        {"block not an object", head + R"("Ramp"]})", {"blocks[1]:", "expected an object"}},
        {"size of the wrong type",
         head + R"({"name": "Ramp", "size": "big"}]})",
         {"blocks[1] (Ramp)", "field \"size\"", "expected an array of 3 numbers",
          "string \"big\""}},
        {"flat size",
         head + R"({"name": "Ramp", "size": [4, 0, 8]}]})",
         {"blocks[1] (Ramp)", "field \"size\"", "above 0"}},
        {"trigger of the wrong type",
         head + R"({"name": "Gate", "trigger": "yes"}]})",
         {"blocks[1] (Gate)", "field \"trigger\"", "expected true or false"}},
        {"explosion trigger on a solid block",
         head + R"({"name": "Bar", "explosionTrigger": true}]})",
         {"blocks[1] (Bar)", "field \"explosionTrigger\"", "\"trigger\": true"}},
        {"disable after trigger without an explosion trigger",
         head + R"({"name": "Bar", "trigger": true, "disableAfterTrigger": true}]})",
         {"blocks[1] (Bar)", "field \"disableAfterTrigger\"", "\"explosionTrigger\": true"}},
        {"name of the wrong type",
         head + R"({"name": 7}]})",
         {"blocks[1]:", "field \"name\"", "expected a string"}},
        {"unknown shape",
         head + R"({"name": "Cube", "shape": "cube"}]})",
         {"blocks[1] (Cube)", "field \"shape\"", "unknown value \"cube\"", "\"capsule\""}},
        {"unknown layer",
         head + R"({"name": "Wall", "layer": "Grund"}]})",
         {"blocks[1] (Wall)", "field \"layer\"", "unknown value \"Grund\"", "\"Ground\""}},
        {"unknown texture",
         head + R"({"name": "Strip", "texture": "stripes"}]})",
         {"blocks[1] (Strip)", "field \"texture\"", "unknown value \"stripes\"", "\"checker\""}},
        {"negative mass",
         head + R"({"name": "Crate", "mass": -2}]})",
         {"blocks[1] (Crate)", "field \"mass\"", "0 (static) or above"}},
        {"colour out of range",
         head + R"({"name": "Crate", "color": [2, 0, 0]}]})",
         {"blocks[1] (Crate)", "field \"color\"", "from 0 to 1"}},
        {"route not an array",
         head + R"({}], "autoplayRoute": 5})",
         {"field \"autoplayRoute\"", "expected an array"}},
        {"route point of three numbers",
         head + R"({}], "autoplayRoute": [[0, 0], [1, 2, 3]]})",
         {"autoplayRoute[1]:", "expected an array of 2 numbers"}},
        {"route point not numbers",
         head + R"({}], "autoplayRoute": [["a", "b"]]})",
         {"autoplayRoute[0]:", "expected an array of 2 numbers"}},
        {"jump beyond the route",
         head + R"({}], "autoplayRoute": [[0, 0], [1, 1]], "autoplayJumpAt": [1, 2]})",
         {"autoplayJumpAt[1]:", "not a route point index"}},
        {"jump index fractional",
         head + R"({}], "autoplayRoute": [[0, 0], [1, 1]], "autoplayJumpAt": [0.5]})",
         {"autoplayJumpAt[0]:", "whole number"}},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        // One bad entry voids the whole course: the valid Floor block does not come back in a
        // partial layout.
        EXPECT_FALSE(parseCourse(c.json, kSource).has_value()) << c.name;
        std::vector<std::string> fragments = c.fragments;
        fragments.insert(fragments.begin(), std::string(kSource) + ": ");
        EXPECT_EQ(errorsWithAll(log, fragments), 1) << c.name << "\n" << dump(log);
        EXPECT_EQ(
            errorsWithAll(log, {std::string(kSource) + ": course layout not loaded (1 error)"}), 1)
            << c.name << "\n"
            << dump(log);
    }
}

TEST(CourseLoaderTest, ReadsWanderersProps) {
    engine::LogCapture log;
    // The second entry gives nothing but its type and waypoints, the two fields a wanderers prop
    // cannot do without, so the rest of its values are defaults.
    const auto layout = parseCourse(R"({"blocks": [], "props": [
        {"type": "wanderers", "name": "Plaza", "waypoints": [[0, 0, 0], [4, 0, 1], [2, 1, 5]],
         "characters": 2, "startAt": [2, 0], "moveSpeed": 1.5, "defaultMoveSpeed": 3,
         "speedVariance": 0.25, "color": [1, 0, 0]},
        {"type": "wanderers", "waypoints": [[1, 0, 1]]}]})",
                                    kSource);
    ASSERT_TRUE(layout.has_value()) << dump(log);
    ASSERT_EQ(layout->wanderers.size(), 2u);
    const WanderersProp& plaza = layout->wanderers[0];
    EXPECT_EQ(plaza.name, "Plaza");
    ASSERT_EQ(plaza.waypoints.size(), 3u);
    EXPECT_EQ(plaza.waypoints[2], engine::Vec3(2, 1, 5));
    EXPECT_EQ(plaza.characters, 2);
    // Two starts for two characters, kept in the order written. Index 2 is the highest allowed
    // with three waypoints.
    EXPECT_EQ(plaza.startAt, (std::vector<int>{2, 0}));
    EXPECT_EQ(plaza.moveSpeed, 1.5f);
    EXPECT_EQ(plaza.defaultMoveSpeed, 3);
    EXPECT_EQ(plaza.speedVariance, 0.25f);
    EXPECT_EQ(plaza.color, engine::Color(1, 0, 0, 1));
    const WanderersProp& defaults = layout->wanderers[1];
    EXPECT_EQ(defaults.characters, 1);
    // Leaving startAt out is accepted and gives an empty list; the rule of one start for each
    // character applies to a list that is given.
    EXPECT_TRUE(defaults.startAt.empty());
    EXPECT_EQ(defaults.moveSpeed, 0) << "the manager's drawn speed";
    EXPECT_EQ(defaults.defaultMoveSpeed, 2);
    EXPECT_EQ(defaults.speedVariance, 0.5f);
}

TEST(CourseLoaderTest, ReportsEveryProblemAndMissingFiles) {
    engine::LogCapture log;
    // Both faults sit in one text, a negative mass in the first block and an unknown shape in the
    // second, so the parser has to go on past the first for the second to be reported.
    EXPECT_FALSE(
        parseCourse(R"({"blocks": [{"name": "A", "mass": -1}, {"name": "B", "shape": "cone"}]})",
                    kSource)
            .has_value());
    EXPECT_EQ(errorsWithAll(log, {"blocks[0] (A)", "\"mass\""}), 1) << dump(log);
    EXPECT_EQ(errorsWithAll(log, {"blocks[1] (B)", "\"shape\""}), 1) << dump(log);
    // The closing line counts both faults and uses the plural, where the tables above expect "(1
    // error)".
    EXPECT_EQ(errorsWithAll(log, {"course layout not loaded (2 errors)"}), 1) << dump(log);

    // The capture still holds the lines from the parse above. They begin with the test label, so
    // the path in the expected fragment keeps them from matching.
    const std::string path = std::string(PACERUN_BINARY_DIR) + "/no_such_course.json";
    // A file that is not there ends like a faulty one, with an empty optional and an error line.
    EXPECT_FALSE(loadCourse(path).has_value());
    EXPECT_EQ(errorsWithAll(log, {path + ": file not found"}), 1) << dump(log);
}

}  // namespace
}  // namespace content

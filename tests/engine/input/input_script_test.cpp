/*
 * Checks that a timeline of input events, built in code or read from JSON, drives the input system
 * just as live device calls do. The timeline built by one helper is the common reference: it is
 * played through one rig, repeated by hand on a second, and compared with its JSON form. Playback
 * tests look at what each frame showed the pointer probe and the player. Parser tests compare
 * logged text exactly, so a message reworded in the loader has to be reworded here as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "input_fixture.h"
#include "tests/support/temp_dir.h"

namespace engine::input::testing {
namespace {

// What one frame showed the UI (pointer events) and the player (actions).
struct FrameSeen {
    std::vector<PointerEvent> pointers;
    std::vector<Delivered> actions;
    // Read after the step, so a switch caused by input fed before that step already shows in the
    // same frame.
    std::string scheme;
    // The defaulted comparison covers each member in turn, which lets two whole runs be compared
    // with one EXPECT_EQ. A field added here joins that comparison without further work.
    bool operator==(const FrameSeen&) const = default;
};

// Steps the rig frame by frame and returns one record per frame, so an index into the result is a
// frame number counted from this call. The hook gets that number and runs before the step, so
// whatever it feeds belongs to the frame about to run. An empty hook is skipped, which is how the
// scripted runs use it.
std::vector<FrameSeen> runFrames(InputRig& rig, int frames,
                                 const std::function<void(int)>& beforeFrame = {}) {
    std::vector<FrameSeen> out;
    for (int f = 0; f < frames; ++f) {
        if (beforeFrame) beforeFrame(f);
        // Without this the pointer events of earlier frames would pile up in each later record.
        rig.probe.seen.clear();
        rig.world.step(1.0f / 60.0f);
        out.push_back({rig.probe.seen, rig.take(), rig.playerInput.currentControlScheme()});
    }
    return out;
}

// Each at() or atFrame() sets the due moment for the calls chained after it, up to the next one.
// Both clocks are mixed here: at 60 steps a second 0.05 s is 3 steps and 0.1 s is 6, so the timed
// entries fall in line with those for frames 4, 7 and 8. The entries are thus listed in the order
// they play.
InputScript timeline() {
    return InputScript()
        .at(0)
        .keyDown(Key::W)
        .at(0.05)  // frame 3 at 60 frames per second
        .touchDown(0, {100, 100})
        .atFrame(4)
        .touchMove(0, {110, 100})
        .at(0.1)  // frame 6
        .keyUp(Key::W)
        .mouseMove({200, 150})
        .atFrame(7)
        .touchUp(0, {110, 100})
        .buttonDown(GamepadButton::South)
        .stick(GamepadAxis::LeftX, GamepadAxis::LeftY, {0, 1})
        .atFrame(8)
        .buttonUp(GamepadButton::South)
        .mouseButton(kMouseLeftPointerId, true, {200, 150});
}

// Runs the same ten frames on two separate rigs, one fed by the script and one by direct calls.
// Both lock the cursor first, because a free cursor would keep plain mouse moves from becoming
// look actions.
TEST(InputScript, PlaysThroughTheSameFeedsAsADevice) {
    InputRig scripted;
    scripted.input.setCursorLocked(true);  // the mouse looks on every move
    scripted.input.setScript(timeline());
    const auto viaScript = runFrames(scripted, 10);
    // The last entries are due in frame 8 and frames 0 to 9 were run, so nothing is left to play.
    EXPECT_TRUE(scripted.input.scriptFinished());

    InputRig device;
    device.input.setCursorLocked(true);
    // Repeats timeline() by frame number, with its times turned into frames. A change to the
    // timeline must be made here too, or the comparison below fails.
    const auto viaDevice = runFrames(device, 10, [&](int frame) {
        InputSystem& in = device.input;
        if (frame == 0) in.keyDown(Key::W);
        if (frame == 3) in.touchDown(0, {100, 100});
        if (frame == 4) in.touchMove(0, {110, 100});
        if (frame == 6) {
            in.keyUp(Key::W);
            // The scripted move gives no delta. As the first move of the run it acts like one from
            // {0, 0}, so the delta here is the whole position.
            in.mouseMotion({200, 150}, {200, 150});
        }
        if (frame == 7) {
            in.touchUp(0, {110, 100});
            in.gamepadButton(GamepadButton::South, true);
            // One scripted stick call stands for a call per axis: {0, 1} becomes 0 on LeftX and 1
            // on LeftY.
            in.gamepadAxis(GamepadAxis::LeftX, 0);
            in.gamepadAxis(GamepadAxis::LeftY, 1);
        }
        if (frame == 8) {
            in.gamepadButton(GamepadButton::South, false);
            in.mouseButton(kMouseLeftPointerId, true, {200, 150});
        }
    });
    // This alone would also hold if both runs delivered nothing, hence the checks of single frames
    // that follow.
    EXPECT_EQ(viaScript, viaDevice);

    // And the timeline did what it says, frame by frame.
    EXPECT_EQ(viaScript[0].actions, std::vector<Delivered>{move(0, 1)});
    EXPECT_EQ(viaScript[3].pointers,
              (std::vector<PointerEvent>{{0, PointerPhase::Down, {100, 100}}}));
    EXPECT_EQ(viaScript[3].scheme, "Touch");
    // Only the look arrives, although W goes up in this frame too. The switch to Touch in frame 3
    // had already stopped the keyboard from feeding the actions, so the release changes nothing
    // for the player.
    EXPECT_EQ(viaScript[6].actions, std::vector<Delivered>{look(200, 150)});
    // Three deliveries meet here: the stick pushed along Y, the look going back to zero after the
    // mouse moved in frame 6, and South as the jump.
    EXPECT_EQ(viaScript[7].actions, (std::vector<Delivered>{move(0, 1), look(0, 0), jump(true)}));
    EXPECT_EQ(viaScript[8].scheme, "KeyboardMouse");
}

// Puts one entry on each clock and stops game time. The frame entry must play while the timed one
// waits, and the timed one must play once time runs again.
TEST(InputScript, TimeEntriesFollowGameTimeAndFrameEntriesCountFrames) {
    InputRig rig;
    rig.world.step(1.0f / 60.0f);  // the script's clocks start when it is set, not at zero
    rig.world.time().timeScale = 0;
    // The timed entry is listed first, yet while it waits it must not hold back the frame entry
    // behind it.
    rig.input.setScript(InputScript().at(0.05).keyDown(Key::D).atFrame(2).keyDown(Key::Space));
    const auto paused = runFrames(rig, 6);
    EXPECT_FALSE(rig.input.isKeyDown(Key::D)) << "a time scale of 0 holds timed entries";
    EXPECT_EQ(paused[2].actions, std::vector<Delivered>{jump(true)});
    // A script with a waiting entry is unfinished, however many frames have gone by.
    EXPECT_FALSE(rig.input.scriptFinished());
    rig.world.time().timeScale = 1;
    const auto running = runFrames(rig, 4);
    // No game time was gathered during the pause, so three full steps of 1/60 s must pass before
    // 0.05 s is reached. That makes it the fourth frame after time resumes, index 3.
    EXPECT_EQ(running[3].actions, std::vector<Delivered>{move(1, 0)});
    EXPECT_TRUE(rig.input.scriptFinished());
}

// Covers both accepted shapes of a script: an object with an "events" array, and the bare array
// itself. The entries are compared as data, without playing them.
TEST(InputScript, JsonDescribesTheSameTimelineAsCode) {
    // The stick call of timeline() is written as two "axis" events, and "mouseDown" without a
    // button means the left one. Both have to give the same entries as the calls in code.
    const char* json = R"({"events": [
        {"time": 0, "type": "keyDown", "key": "W"},
        {"time": 0.05, "type": "touchDown", "finger": 0, "x": 100, "y": 100},
        {"frame": 4, "type": "touchMove", "finger": 0, "x": 110, "y": 100},
        {"time": 0.1, "type": "keyUp", "key": "W"},
        {"time": 0.1, "type": "mouseMove", "x": 200, "y": 150},
        {"frame": 7, "type": "touchUp", "finger": 0, "x": 110, "y": 100},
        {"frame": 7, "type": "buttonDown", "button": "South"},
        {"frame": 7, "type": "axis", "axis": "LeftX", "value": 0},
        {"frame": 7, "type": "axis", "axis": "LeftY", "value": 1},
        {"frame": 8, "type": "buttonUp", "button": "South"},
        {"frame": 8, "type": "mouseDown", "x": 200, "y": 150}
    ]})";
    auto parsed = InputScript::fromJson(json, "timeline.json");
    // The lines below dereference the result, so the test must stop here if parsing failed.
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->entries(), timeline().entries());

    // Covers what the first text leaves out: a move with its own dx and dy, a named mouse button,
    // the digit key "7" for Key::Num7, and a directional pad button.
    auto bare = InputScript::fromJson(
        R"([{"frame": 1, "type": "mouseMove", "x": 1, "y": 2, "dx": 3, "dy": 4},
            {"frame": 1, "type": "mouseUp", "button": "Right", "x": 1, "y": 2},
            {"frame": 2, "type": "keyDown", "key": "7"},
            {"frame": 2, "type": "buttonDown", "button": "DpadLeft"}])",
        "bare.json");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->entries(), InputScript()
                                   .atFrame(1)
                                   .mouseMove({1, 2}, Vec2{3, 4})
                                   .mouseButton(kMouseRightPointerId, false, {1, 2})
                                   .atFrame(2)
                                   .keyDown(Key::Num7)
                                   .buttonDown(GamepadButton::DpadLeft)
                                   .entries());
}

// Each case holds one mistake and the exact message expected for it. A message starts with the
// name passed to fromJson, then the event's index counted from 0, then the field, so a bad key in
// the second event is reported under events[1].
TEST(InputScript, BadJsonIsRejectedNamingTheEntryAndField) {
    struct Case {
        const char* json;
        const char* error;
    };
    // One hundred arrays inside each other, past the limit of 64 levels. The string has to outlive
    // the table below, which keeps just a pointer to its characters.
    const std::string deep =
        "[{\"time\": 0, \"type\": \"keyUp\", \"key\": \"W\", \"note\": " + std::string(100, '[') +
        std::string(100, ']') + "}]";
    const std::vector<Case> cases{
        {"{",
         "s.json: malformed JSON: parse error at line 1, column 2: syntax error while parsing "
         "object key - unexpected end of input; expected string literal"},
        {R"({"steps": []})", "s.json: missing field \"events\""},
        {R"({"events": {}})", "s.json: field \"events\": expected an array, got object {}"},
        {R"([{"time": 0, "type": "keyDown", "key": "W"}, {"time": 1, "type": "keyDown",
             "key": "Q1"}])",
         "s.json: events[1]: field \"key\": unknown key \"Q1\""},
        {R"([{"type": "keyDown", "key": "W"}])",
         "s.json: events[0]: needs exactly one of \"time\" and \"frame\""},
        {R"([{"time": 1, "frame": 2, "type": "keyDown", "key": "W"}])",
         "s.json: events[0]: needs exactly one of \"time\" and \"frame\""},
        {R"([{"time": -1, "type": "keyDown", "key": "W"}])",
         "s.json: events[0]: field \"time\": must be 0 or above, got -1"},
        {R"([{"frame": 1.5, "type": "keyDown", "key": "W"}])",
         "s.json: events[0]: field \"frame\": expected a whole number without decimal point or "
         "exponent, got number 1.5"},
        {R"([{"time": 0, "type": "jump"}])",
         "s.json: events[0]: field \"type\": unknown value \"jump\" (known: \"keyDown\", "
         "\"keyUp\", \"buttonDown\", \"buttonUp\", \"axis\", \"touchDown\", \"touchMove\", "
         "\"touchUp\", \"mouseMove\", \"mouseDown\", \"mouseUp\", \"release\", \"screenSize\", "
         "\"click\", \"focus\", \"pause\")"},
        {R"([{"time": 0, "type": "axis", "axis": "LeftX", "value": 2}])",
         "s.json: events[0]: field \"value\": must be from -1 to 1, got 2"},
        {R"([{"time": 0, "type": "touchDown", "finger": -1, "x": 0, "y": 0}])",
         "s.json: events[0]: field \"finger\": must be from 0 to 1000, got -1"},
        {R"([{"time": 0, "type": "touchDown", "finger": 1, "x": "left", "y": 0}])",
         "s.json: events[0]: field \"x\": expected a number, got string \"left\""},
        {R"([{"time": 0, "type": "mouseDown", "button": "Back", "x": 0, "y": 0}])",
         "s.json: events[0]: field \"button\": unknown mouse button \"Back\""},
        {R"([{"time": 0, "type": "buttonDown"}])", "s.json: events[0]: missing field \"button\""},
        {R"([{"frame": 0, "type": "release", "device": "mouse"}])",
         "s.json: events[0]: field \"device\": unknown device \"mouse\""},
        {R"([{"frame": 0, "type": "screenSize", "width": 0, "height": 720}])",
         "s.json: events[0]: width and height must be above 0"},
        {R"([{"frame": 0, "type": "click", "object": ""}])",
         "s.json: events[0]: field \"object\": must name an object"},
        {R"([{"frame": 0, "type": "click"}])", "s.json: events[0]: missing field \"object\""},
        {R"([{"frame": 0, "type": "pause", "paused": "yes"}])",
         "s.json: events[0]: field \"paused\": expected true or false, got string \"yes\""},
        {R"([3])", "s.json: events[0]: expected an object, got number 3"},
        // Numbers and nesting beyond what the reader takes are refused, not thrown or wrapped.
        {R"([{"time": 1e400, "type": "keyUp", "key": "W"}])",
         "s.json: malformed JSON: number overflow parsing '1e400'"},
        {R"([{"time": 0, "type": "touchUp", "finger": 1e20, "x": 0, "y": 0}])",
         "s.json: events[0]: field \"finger\": value 1e+20 does not fit a 32-bit integer "
         "(-2147483648 to 2147483647)"},
        {R"([{"time": 0, "type": "mouseMove", "x": 1e39, "y": 0}])",
         "s.json: events[0]: field \"x\": value 1e+39 does not fit a 32-bit float"},
        {deep.c_str(), "s.json: malformed JSON: nested deeper than 64 levels"},
        // A misspelt field would otherwise drop its value without a word.
        {R"([{"time": 0, "type": "mouseMove", "x": 1, "y": 2, "dX": 3}])",
         "s.json: events[0]: unknown field \"dX\" (known fields: time, frame, type, x, y, dx, dy)"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the counts apart, so a message logged for one case
        // can't satisfy the next.
        LogCapture log;
        EXPECT_FALSE(InputScript::fromJson(c.json, "s.json")) << c.json;
        EXPECT_EQ(log.count(LogLevel::Error, c.error), 1) << c.json;
        // The closing line gives the number of errors, which also proves that the mistake did not
        // set off further messages.
        EXPECT_EQ(log.count(LogLevel::Error, "s.json: input script not loaded (1 error)"), 1)
            << c.json;
    }
}

// JSON parsers commonly keep one value of a repeated key and drop the other in silence. Here a
// repeat is an error at every depth tried: in an event, at the top level and in a nested object
// that belongs to an unknown field.
TEST(InputScript, RepeatedKeysAreRefusedWhereverTheyAre) {
    struct Case {
        const char* json;
        const char* error;
        // Cases with two initialisers keep this default. Those with a second error give their own
        // closing line as the third.
        const char* closing = "s.json: input script not loaded (1 error)";
    };
    const Case cases[] = {
        {R"({"events": [{"time": 0, "type": "keyDown", "key": "W", "key": "S"}]})",
         "s.json: events[0]: field \"key\" appears more than once"},
        {R"([{"time": 0, "type": "keyDown", "key": "W"}, {"frame": 1, "frame": 2, "type": "keyUp",
             "key": "W"}])",
         "s.json: events[1]: field \"frame\" appears more than once"},
        {R"({"events": [], "events": [{"time": 0, "type": "keyDown", "key": "W"}]})",
         "s.json: field \"events\" appears more than once"},
        // In an object no event reads, in either form of the file (the unknown "note" field is
        // a second error).
        {R"([{"time": 0, "type": "keyUp", "key": "W", "note": {"a": 1, "a": 2}}])",
         "s.json: events[0].note: field \"a\" appears more than once",
         "s.json: input script not loaded (2 errors)"},
        {R"({"events": [{"time": 0, "type": "keyUp", "key": "W", "note": {"a": 1, "a": 2}}]})",
         "s.json: events[0].note: field \"a\" appears more than once",
         "s.json: input script not loaded (2 errors)"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(InputScript::fromJson(c.json, "s.json")) << c.json;
        EXPECT_EQ(log.count(LogLevel::Error, c.error), 1) << c.json;
        EXPECT_EQ(log.count(LogLevel::Error, c.closing), 1) << c.json;
    }
}

// Reading goes on after a bad field and after a bad event, so one load reports everything. Event 0
// has one error, event 1 has two (finger 2000 and no "y") and event 2 has none, which makes the 3
// of the closing line. One good event does not save the script: the result is still empty.
TEST(InputScript, EveryProblemOfAFileIsListed) {
    LogCapture log;
    EXPECT_FALSE(InputScript::fromJson(
        R"([{"time": 0, "type": "keyDown", "key": "Q1"},
            {"time": 0, "type": "touchDown", "finger": 2000, "x": 0},
            {"time": 0, "type": "keyUp", "key": "W"}])",
        "s.json"));
    EXPECT_EQ(log.count(LogLevel::Error, "s.json: events[0]: field \"key\": unknown key \"Q1\""),
              1);
    EXPECT_EQ(log.count(LogLevel::Error,
                        "s.json: events[1]: field \"finger\": must be from 0 to 1000, got 2000"),
              1);
    EXPECT_EQ(log.count(LogLevel::Error, "s.json: events[1]: missing field \"y\""), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "s.json: input script not loaded (3 errors)"), 1);
}

TEST(InputScript, LoadsFromAFile) {
    const pacerun_test::TempDir dir;  // its own folder: builds running at once never share it
    // Without a folder there is nowhere to put the script, and nothing below would mean anything.
    ASSERT_FALSE(dir.path().empty());
    const auto path = dir / "script.json";
    {
        // The inner scope closes the stream, so the text is fully written before loadFile opens
        // the path.
        std::ofstream out(path);
        out << R"({"events": [{"time": 0.5, "type": "keyDown", "key": "Space"}]})";
    }
    auto script = InputScript::loadFile(path);
    // Removed before the checks, so the same path can serve as the missing file further down.
    std::filesystem::remove(path);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->entries(), InputScript().at(0.5).keyDown(Key::Space).entries());

    // Capturing starts after the good load, so the count covers the failed one alone.
    LogCapture log;
    EXPECT_FALSE(InputScript::loadFile(path));
    EXPECT_EQ(log.count(LogLevel::Error, path.string() + ": file not found"), 1);
}

}  // namespace
}  // namespace engine::input::testing

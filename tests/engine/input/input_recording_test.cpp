// Recording what enters the input system, and playing the recording back as a script.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "input_fixture.h"

namespace engine::input::testing {
namespace {

// What one frame showed the UI (pointer events), the player (actions) and the input state.
struct FrameSeen {
    std::vector<PointerEvent> pointers;
    std::vector<Delivered> actions;
    std::string scheme;
    // Screen size and the W key are state that the input system is asked for, not events, so a
    // replay has to restore them as well.
    Vec2 screen;
    bool keyW;
    // Compares floats exactly, so a replay that is off in the last bit of a coordinate counts as
    // different.
    bool operator==(const FrameSeen&) const = default;
};

// Records into `into`, each entry at the frame it arrived in.
struct Recording {
    explicit Recording(InputRig& rig) {
        // The callback holds a pointer to this object, so the Recording must stay where it is and
        // live as long as the rig is fed.
        rig.input.setRecorder([this](const ScriptedAction& action) {
            script.atFrame(frame);
            // An entry has one time field for both clocks, a double, so the frame number is
            // converted.
            script.add({ScriptEntry::Clock::Frame, static_cast<double>(frame), action});
        });
    }
    InputScript script;
    // Set by the test before it feeds a frame; the recorder does not count frames itself.
    long frame = 0;
};

// Feeds the devices first and then steps, so input reaches the frame it is meant for. Probe and
// recorder are emptied for each frame, which ties every event to one entry of the result.
std::vector<FrameSeen> runFrames(InputRig& rig, int frames,
                                 const std::function<void(int)>& beforeFrame = {}) {
    std::vector<FrameSeen> out;
    for (int f = 0; f < frames; ++f) {
        if (beforeFrame) beforeFrame(f);
        rig.probe.seen.clear();
        rig.world.step(1.0f / 60.0f);
        out.push_back({rig.probe.seen, rig.take(), rig.playerInput.currentControlScheme(),
                       rig.input.screenSize(), rig.input.isKeyDown(Key::W)});
    }
    return out;
}

// A device session: every feed, a lost focus's release and a resize, at chosen frames.
void playDevices(InputRig& rig, int frame) {
    InputSystem& in = rig.input;
    // Frames 4 and 7 feed nothing, which checks that held state carries over. Frame 3 lets go
    // while a key, a touch, a mouse button and a gamepad button are down. Frames 5 and 6 hold a
    // press and its release within one frame, so the order inside a frame must survive the
    // recording.
    switch (frame) {
        case 0:
            in.keyDown(Key::W);
            in.mouseMotion({200.5f, 100.25f}, {3.1f, -1.7f});
            break;
        case 1:
            in.touchDown(0, {10, 20});
            in.gamepadAxis(GamepadAxis::LeftX, std::sin(0.3f));
            break;
        case 2:
            in.touchMove(0, {11.3f, 20});
            in.mouseButton(kMouseRightPointerId, true, {201, 99});
            in.gamepadButton(GamepadButton::South, true);
            break;
        case 3:
            in.releaseAll();  // the window lost focus
            in.setScreenSize({800, 600});
            break;
        case 5:
            in.keyDown(Key::Space);
            in.keyUp(Key::Space);
            in.gamepadAxis(GamepadAxis::LeftY, -0.75f);
            break;
        case 6:
            in.releaseGamepad();
            in.touchDown(1, {5, 5});
            in.touchUp(1, {6, 5});
            break;
        default:
            break;
    }
}

TEST(InputRecording, ARecordingPlayedBackGivesEveryFrameTheSameInput) {
    InputRig live;
    Recording recording(live);
    const auto seenLive = runFrames(live, 8, [&](int f) {
        recording.frame = f;
        playDevices(live, f);
    });
    ASSERT_FALSE(recording.script.empty());

    // Through its JSON too, as a recording file carries it.
    const auto read = InputScript::fromJson(recording.script.toJson(), "recording.json");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries(), recording.script.entries());

    InputRig replay;
    replay.input.setScript(*read);
    // Nothing is fed to this rig but the script. The probe reads pointer events during the step,
    // so an entry applied after that point would show up a frame late and break the match.
    EXPECT_EQ(runFrames(replay, 8), seenLive);
    EXPECT_TRUE(replay.input.scriptFinished());
}

TEST(InputRecording, OnlyFeedsThatChangeSomethingAreRecorded) {
    InputRig rig;
    std::vector<ScriptedAction> recorded;
    rig.input.setRecorder([&](const ScriptedAction& a) { recorded.push_back(a); });
    rig.input.keyUp(Key::W);                       // not held
    rig.input.gamepadAxis(GamepadAxis::LeftX, 0);  // at rest already
    rig.input.gamepadAxis(GamepadAxis::LeftX, 0.5f);
    rig.input.gamepadAxis(GamepadAxis::LeftX, 0.5f);      // a driver feeding the same value
    rig.input.gamepadButton(GamepadButton::East, false);  // not held
    // Setting the size it already has changes nothing. If it were recorded, a window that reports
    // its size each frame would add an entry each frame.
    rig.input.setScreenSize(rig.input.screenSize());      // the window pump, every frame
    rig.input.setScreenSize({640, 480});
    const std::vector<ScriptedAction> expected{ScriptedAxis{GamepadAxis::LeftX, 0.5f},
                                               ScriptedScreenSize{{640, 480}}};
    EXPECT_EQ(recorded, expected);
}

TEST(InputRecording, ClicksFocusAndPauseGoToTheHandlerAndIntoTheRecord) {
    InputRig rig;
    std::vector<std::pair<long, ScriptedAction>> handled;
    long frame = 0;
    // Captures the frame counter by reference, so each action is stored with the number of the
    // step that delivered it.
    rig.input.setActionHandler([&](const ScriptedAction& a) { handled.emplace_back(frame, a); });
    std::vector<ScriptedAction> recorded;
    rig.input.setRecorder([&](const ScriptedAction& a) { recorded.push_back(a); });
    const ScriptedAction pause = ScriptedAppEvent{ScriptedAppEvent::Kind::Pause, true};
    const ScriptedAction focus = ScriptedAppEvent{ScriptedAppEvent::Kind::Focus, false};
    rig.input.setScript(InputScript()
                            .atFrame(1)
                            .click("StartButton")
                            .add({ScriptEntry::Clock::Frame, 2, focus})
                            .add({ScriptEntry::Clock::Frame, 2, pause}));
    // The counter goes up after the step, so the click planned for frame 1 arrives in the second
    // step with the number 1.
    for (; frame < 4; ++frame) rig.step();
    const std::vector<std::pair<long, ScriptedAction>> expected{
        {1, ScriptedClick{"StartButton"}}, {2, focus}, {2, pause}};
    EXPECT_EQ(handled, expected);
    // Scripted actions reach the recorder as well as the handler, in the order they were added, so
    // focus comes before pause within frame 2.
    EXPECT_EQ(recorded, (std::vector<ScriptedAction>{ScriptedClick{"StartButton"}, focus, pause}));

    // Without a handler there is nobody to click: said, not dropped silently.
    InputRig bare;
    LogCapture log;
    bare.input.setScript(InputScript().atFrame(0).click("StartButton"));
    bare.step();
    EXPECT_EQ(log.count(LogLevel::Warning,
                        "input: the script's click, focus and pause events need a handler; one "
                        "was skipped"),
              1);
}

TEST(InputRecording, EveryEntryReadsBackExactlyFromItsJson) {
    InputScript script;
    // Entries take the clock set last: three at 0.1 seconds, then the following ones at frame 12,
    // while add carries its own time. 0.1f and 1.0f / 3 have no exact binary form, so the JSON
    // must keep enough digits to give back the same bits. One mouse move has a delta and one has
    // none.
    script.at(0.1)
        .keyDown(Key::F3)
        .buttonUp(GamepadButton::Back)
        .axis(GamepadAxis::RightY, -8.742278e-08f)
        .atFrame(12)
        .touchUp(3, {0.1f, 1e-7f})
        .mouseMove({1.0f / 3, 2}, Vec2{-0.3f, 0})
        .mouseMove({4, 5})
        .mouseButton(kMouseMiddlePointerId, true, {7, 8})
        .click("Mode1Button")
        .add({ScriptEntry::Clock::Frame, 13, ScriptedRelease{true}})
        .add({ScriptEntry::Clock::Frame, 13, ScriptedRelease{false}})
        .add({ScriptEntry::Clock::Frame, 14, ScriptedScreenSize{{1280, 719.5f}}})
        .add({ScriptEntry::Clock::Frame, 14, ScriptedAppEvent{ScriptedAppEvent::Kind::Focus, true}})
        .add({ScriptEntry::Clock::Seconds, 2.0 / 3,
              ScriptedAppEvent{ScriptedAppEvent::Kind::Pause, false}});
    const auto read = InputScript::fromJson(script.toJson(), "all.json");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries(), script.entries());
}

}  // namespace
}  // namespace engine::input::testing

// A windowed session driven by real X input (xdotool under Xvfb), recorded, then replayed: played
// headless, and in a window again, it ends with the same summary line and the same stored
// progress.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/app/run_pacerun.h"
#include "tests/app/screen_tests/shell.h"
#include "tests/support/replay_check.h"
#include "tests/support/temp_dir.h"

namespace {

using screen_test::quoted;
using screen_test::readFile;
using screen_test::run;

// Walks forward and sideways with the keyboard, jumps, turns the camera with the mouse and
// clicks, then closes the game with Escape. The game runs at real frame times; the timeouts keep
// a window that never appeared, or a run that never saw the Escape, from hanging the test.
constexpr const char* kSession = R"(#!/bin/sh
exe=$1; dir=$2
SDL_AUDIODRIVER=dummy timeout 60 "$exe" --scene 3 --quiet --record "$dir/session.json" \
  --data-dir "$dir/recorded" >"$dir/session.out" 2>&1 &
game=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^pacerun$' | head -1)
if [ -z "$window" ]; then kill $game; echo "no pacerun window appeared" >>"$dir/session.out"; exit 1; fi
xdotool mousemove --window "$window" 640 360
sleep 1
xdotool keydown w; sleep 1.5; xdotool keyup w
xdotool keydown a; sleep 0.5; xdotool keyup a
xdotool key space
xdotool mousemove --window "$window" 700 300 mousemove --window "$window" 760 320
xdotool click 1
sleep 0.5
xdotool key Escape
wait $game
)";

std::string xvfb(const std::string& command) {
    return "xvfb-run -a -s '-screen 0 1280x720x24' " + command;
}

TEST(ReplayWindow, ARecordedWindowedSessionReplaysHeadlessAndWindowedBitForBit) {
    ASSERT_EQ(run("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null"), 0)
        << "xvfb-run or xdotool is missing: install the xvfb, xauth and xdotool packages "
           "(scripts/setup does)";
    pacerun_test::TempDir dir;
    const auto session = dir / "session.sh";
    std::ofstream(session) << kSession;
    ASSERT_EQ(run(xvfb("sh " + quoted(session) + " " PACERUN_EXE " " + quoted(dir.path()))), 0)
        << readFile(dir / "session.out");
    const auto recorded = pacerun_test::parseSummary(readFile(dir / "session.out"));
    ASSERT_TRUE(recorded) << readFile(dir / "session.out");
    EXPECT_NE(readFile(dir / "recorded" / "pacerun.log").find("on the 'x11' video driver"),
              std::string::npos)
        << "not a windowed run";
    // The X events reached the game and the recording.
    const std::string recording = pacerun_test::readText(dir / "session.json");
    for (const char* event : {R"("key":"W","type":"keyDown")", R"("key":"A","type":"keyUp")",
                              R"("type":"mouseDown")", R"("type":"mouseMove")"})
        EXPECT_NE(recording.find(event), std::string::npos) << event;
    EXPECT_GT(recorded->distanceWalked, 1.0) << recorded->line;

    const auto headless = dir / "headless.out";
    ASSERT_EQ(run(PACERUN_EXE " --headless --quiet --replay " + quoted(dir / "session.json") +
                  " --data-dir " + quoted(dir / "headless") + " >" + quoted(headless) + " 2>&1"),
              0)
        << readFile(headless);
    const auto replayed = pacerun_test::parseSummary(readFile(headless));
    ASSERT_TRUE(replayed) << readFile(headless);
    EXPECT_EQ(replayed->line, recorded->line);
    EXPECT_EQ(pacerun_test::storedEntries(dir / "headless"),
              pacerun_test::storedEntries(dir / "recorded"));

    // In a window the replay takes no input of its own: the same again.
    const auto windowed = dir / "windowed.out";
    ASSERT_EQ(run(xvfb("env SDL_AUDIODRIVER=dummy " PACERUN_EXE " --quiet --replay " +
                       quoted(dir / "session.json") + " --data-dir " + quoted(dir / "windowed") +
                       " >" + quoted(windowed) + " 2>&1")),
              0)
        << readFile(windowed);
    const auto rewindowed = pacerun_test::parseSummary(readFile(windowed));
    ASSERT_TRUE(rewindowed) << readFile(windowed);
    EXPECT_EQ(rewindowed->line, recorded->line);
    EXPECT_EQ(pacerun_test::storedEntries(dir / "windowed"),
              pacerun_test::storedEntries(dir / "recorded"));
}

}  // namespace

// scripts/play and the executable with and without a display: a real X window from Xvfb (Mesa
// renders the GL ES 3 context) whose frames are drawn and one written as a picture, and the
// headless fallback where no window can open.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "engine/core/regex.h"
#include "tests/app/screen_tests/shell.h"
#include "tests/support/gl_presence.h"
#include "tests/support/temp_dir.h"

namespace {

using screen_test::quoted;
using screen_test::readFile;
using screen_test::run;

const std::string kExe = PACERUN_EXE;
const std::string kPlay = PACERUN_PLAY_SCRIPT;

// scripts/play on this build (no set-up), its output to `log`; audio on SDL's silent driver.
std::string play(const std::string& arguments, const std::filesystem::path& log) {
    return "env PACERUN_BUILD_DIR='" PACERUN_BINARY_DIR
           "' PACERUN_SKIP_SETUP=1 SDL_AUDIODRIVER=dummy " +
           kPlay + " " + arguments + " >" + quoted(log) + " 2>&1";
}

// A fresh X server of the window's size around a command.
std::string underXvfb(const std::string& command) {
    return "xvfb-run -a -s '-screen 0 1280x720x24' " + command;
}

TEST(GameWindow, PlayOpensAWindowUnderXvfbAndDrawsFrames) {
    ASSERT_EQ(run("command -v xvfb-run >/dev/null"), 0)
        << "xvfb-run is missing: install the xvfb and xauth packages (scripts/setup does)";
    pacerun_test::TempDir dir;
    const auto probeLog = dir / "probe.txt";
    if (run(underXvfb("env SDL_AUDIODRIVER=dummy " + kExe + " --probe-window >" + quoted(probeLog) +
                      " 2>&1")) != 0) {
        // Xvfb is here; without Mesa nothing could draw, with it the window must open.
        if (!pacerun_test::mesaInstalled())
            GTEST_SKIP() << "Mesa is not installed: no OpenGL ES 3 under Xvfb";
        FAIL() << "no window with an OpenGL ES 3 context under Xvfb, though Mesa is installed:\n"
               << readFile(probeLog);
    }
    EXPECT_NE(readFile(probeLog).find("'x11' video driver"), std::string::npos)
        << readFile(probeLog);

    const auto picture = dir / "window.png";
    const auto output = dir / "play.txt";
    ASSERT_EQ(run(underXvfb(play("--autoplay --frames 90 --quiet --screenshot " + quoted(picture) +
                                     " --data-dir " + quoted(dir / "data"),
                                 output))),
              0)
        << readFile(output);
    // A real window, not the headless fallback or the offscreen driver.
    const std::string shown = readFile(output);
    EXPECT_EQ(shown.find("headless"), std::string::npos) << shown;
    EXPECT_NE(shown.find("(90 frames"), std::string::npos) << shown;
    const std::string log = readFile(dir / "data" / "pacerun.log");
    EXPECT_NE(log.find("1280x720 on the 'x11' video driver"), std::string::npos) << log;

    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(picture.c_str(), &width, &height, &channels, 3);
    ASSERT_TRUE(pixels) << "no picture at " << picture;
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    // Not blank: a drawn scene has sky, ground, character and HUD in many colours.
    std::set<int> colours;
    long long sum = 0, sumSquares = 0;
    const int count = width * height;
    for (int i = 0; i < count; ++i) {
        const unsigned char* p = pixels + i * 3;
        colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        const int luminance = p[0] + p[1] + p[2];
        sum += luminance;
        sumSquares += static_cast<long long>(luminance) * luminance;
    }
    stbi_image_free(pixels);
    const double mean = static_cast<double>(sum) / count;
    const double variance = static_cast<double>(sumSquares) / count - mean * mean;
    EXPECT_GT(colours.size(), 100u);
    EXPECT_GT(variance, 400.0) << "the picture is nearly uniform";
}

// A machine without a sound device: standard error holds the game's own log lines only, and
// one of them says the game plays silent. ALSA is handed a configuration without a usable
// device (its own error lines used to follow every failed open), so any machine sees the same.
TEST(GameWindow, WithoutASoundDeviceOnlyTheGamesLogLinesReachStandardError) {
    ASSERT_EQ(run("command -v xvfb-run >/dev/null"), 0)
        << "xvfb-run is missing: install the xvfb and xauth packages (scripts/setup does)";
    if (!pacerun_test::mesaInstalled()) GTEST_SKIP() << "Mesa is not installed: no window opens";
    struct Case {
        const char* name;
        const char* alsaConfig;
    };
    for (const Case& c : {Case{"no such card", "pcm.!default { type hw card \"nosuchcard\" }\n"},
                          Case{"no default device", ""}}) {
        SCOPED_TRACE(c.name);
        pacerun_test::TempDir dir;
        std::ofstream(dir / "asound.conf") << c.alsaConfig;
        const auto output = dir / "out.txt";
        const auto errors = dir / "err.txt";
        ASSERT_EQ(run(underXvfb(
                      "env SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" + quoted(dir / "asound.conf") +
                      " " + kExe + " --autoplay --frames 10 --data-dir " + quoted(dir / "data") +
                      " >" + quoted(output) + " 2>" + quoted(errors))),
                  0)
            << readFile(errors);
        const std::string shown = readFile(errors);
        EXPECT_NE(shown.find("on the 'x11' video driver"), std::string::npos) << shown;
        std::istringstream lines(shown);
        int silent = 0, audioLines = 0;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(std::regex_search(line, std::regex(R"(^\[(info|warning|error)\] )")))
                << "not a line of the game's log: " << line;
            if (line.find("audio") != std::string::npos) ++audioLines;
            if (line.find("playing silent") != std::string::npos) ++silent;
        }
        EXPECT_EQ(silent, 1) << shown;
        EXPECT_EQ(audioLines, 1) << "one line tells of the missing device\n" << shown;
        EXPECT_NE(readFile(output).find("(10 frames"), std::string::npos) << readFile(output);
    }
}

// Without a display the probe fails, and scripts/play runs the headless autoplay session
// instead, the player's arguments winning over its defaults.
TEST(GameWindow, WithoutADisplayPlayRunsHeadless) {
    pacerun_test::TempDir dir;
    const auto probe = dir / "probe.txt";
    EXPECT_EQ(run("env -u DISPLAY -u WAYLAND_DISPLAY " + kExe + " --probe-window >" +
                  quoted(probe) + " 2>&1"),
              1)
        << readFile(probe);

    const auto output = dir / "play.txt";
    ASSERT_EQ(run("env -u DISPLAY -u WAYLAND_DISPLAY " +
                  play("--frames 30 --quiet --data-dir " + quoted(dir / "data"), output)),
              0)
        << readFile(output);
    const std::string shown = readFile(output);
    EXPECT_NE(shown.find("running a headless autoplay session"), std::string::npos) << shown;
    EXPECT_NE(shown.find("(30 frames"), std::string::npos) << shown;
}

// The window flags' bad values stop the run before anything is written.
TEST(ScreenFlags, BadValuesStopBeforeTouchingTheDataFolder) {
    const std::vector<std::vector<std::string>> cases = {
        {"--width", "0"},       {"--height", "tall"}, {"--width", "99999"},
        {"--screenshot", "''"}, {"--screenshot"},
    };
    for (const auto& bad : cases) {
        pacerun_test::TempDir dir;
        std::string command = kExe + " --headless --data-dir " + quoted(dir / "data");
        for (const auto& arg : bad) command += " " + arg;
        const auto output = dir / "out.txt";
        EXPECT_NE(run(command + " >" + quoted(output) + " 2>&1"), 0) << command;
        EXPECT_NE(readFile(output).find(bad.front()), std::string::npos)
            << command << ": the message should name the flag\n"
            << readFile(output);
        EXPECT_FALSE(std::filesystem::exists(dir / "data")) << command;
    }
}

// A screenshot that cannot be made fails the run, and never replaces an older picture: without
// any GL ES 3 (no EGL vendor to load) the run stops before it starts; with a path that cannot
// take a file, the run goes on and then reports the failure.
TEST(ScreenFlags, AScreenshotThatCannotBeMadeFailsTheRun) {
    struct Case {
        const char* name;
        const char* environment;
        bool blockedFolder;
        bool runs;
    };
    for (const Case& c :
         {Case{"no GL", "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json", false, false},
          Case{"unwritable path", "", true, true}}) {
        SCOPED_TRACE(c.name);
        pacerun_test::TempDir dir;
        std::filesystem::path picture = dir / "shot.png";
        if (c.blockedFolder) {
            std::ofstream(dir / "file") << "a file where the folder should go";
            picture = dir / "file" / "shot.png";
        } else {
            std::ofstream(picture) << "an older picture";
        }
        const auto output = dir / "out.txt";
        const std::string command = std::string("env ") + c.environment + " " + kExe +
                                    " --headless --frames 3 --data-dir " + quoted(dir / "data") +
                                    " --screenshot " + quoted(picture) + " >" + quoted(output) +
                                    " 2>&1";
        EXPECT_EQ(run(command), 1) << readFile(output);
        const std::string shown = readFile(output);
        EXPECT_NE(shown.find("creenshot"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Summary:") != std::string::npos, c.runs) << shown;
        if (!c.blockedFolder) {
            EXPECT_EQ(readFile(picture), "an older picture");
        }
    }
}

}  // namespace

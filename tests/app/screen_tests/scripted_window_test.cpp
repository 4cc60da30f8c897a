// An input script drives a windowed run as it drives a headless one: the run opens a real X
// window under Xvfb and the scripted stick walks the character.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/app/screen_tests/shell.h"
#include "tests/support/temp_dir.h"

namespace {

using screen_test::quoted;
using screen_test::readFile;
using screen_test::run;

TEST(ScriptedWindow, AnInputScriptWalksTheCharacterInAWindowedRun) {
    ASSERT_EQ(run("command -v xvfb-run >/dev/null"), 0)
        << "xvfb-run is missing: install the xvfb and xauth packages (scripts/setup does)";
    pacerun_test::TempDir dir;
    const auto script = dir / "walk.json";
    std::ofstream(script)
        << R"({"events": [{"frame": 0, "type": "axis", "axis": "LeftY", "value": 1}]})";
    const auto output = dir / "out.txt";
    // Fixed frames, so the walk does not depend on how fast the machine draws.
    const std::string command =
        "xvfb-run -a -s '-screen 0 1280x720x24' env SDL_AUDIODRIVER=dummy " PACERUN_EXE
        " --scene 3 --frames 300 --dt 0.0166667 --quiet --input-script " +
        quoted(script) + " --data-dir " + quoted(dir / "data") + " >" + quoted(output) + " 2>&1";
    ASSERT_EQ(run(command), 0) << readFile(output);
    const std::string log = readFile(dir / "data" / "pacerun.log");
    EXPECT_NE(log.find("on the 'x11' video driver"), std::string::npos) << "not a windowed run:\n"
                                                                        << log;

    const std::string shown = readFile(output);
    const auto at = shown.find("distance walked ");
    ASSERT_NE(at, std::string::npos) << shown;
    const double walked = std::strtod(shown.c_str() + at + 16, nullptr);
    EXPECT_GT(walked, 15.0) << shown;  // 5 s at 5 m/s, less the start; left alone it walks 0 m
}

}  // namespace

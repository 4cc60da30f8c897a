#pragma once
// Runs the pacerun executable with chosen arguments and collects what it printed.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pacerun_test {

struct RunResult {
    int exitCode = -1;  // -1 when the process could not be started or did not exit normally
    std::string out;    // standard output
    std::string err;    // standard error (the echoed log and command-line errors)
};

// Runs PACERUN_EXE with `args`; its standard output and error go to files in `scratch`, which
// must exist, and are read back once it has exited.
RunResult runPacerun(const std::vector<std::string>& args, const std::filesystem::path& scratch);

// The values of the "Summary: ..." line, when the output holds one.
struct Summary {
    int level = 0;
    int points = 0;
    double walkingSpeed = 0;
    double distanceWalked = 0;
    int jumps = 0;
    std::string line;
};
std::optional<Summary> parseSummary(const std::string& output);

// The levels named by "Starting Level N" log lines, in the order they were logged.
std::vector<int> startedLevels(const std::string& log);

}  // namespace pacerun_test

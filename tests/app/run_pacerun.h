#pragma once
// Runs the pacerun executable with chosen arguments and collects what it printed.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pacerun_test {

struct RunResult {
    int exitCode = -1;  // -1 when the process could not be started or did not exit normally
    std::string out;    // standard output
    std::string err;    // standard error (the echoed log and command-line errors)
};

// One started PACERUN_EXE process. Its standard output and error go to files in `scratch`
// (which must exist), so it never waits for us to read. A process still running when the object
// goes is killed.
class PacerunProcess {
public:
    PacerunProcess(const std::vector<std::string>& args, const std::filesystem::path& scratch);
    ~PacerunProcess();
    PacerunProcess(const PacerunProcess&) = delete;
    PacerunProcess& operator=(const PacerunProcess&) = delete;

    // Waits until its standard error holds `text`; false when it ended without printing it.
    bool waitForError(const std::string& text);
    // Ends it at once with SIGKILL, as a crash or the system would.
    void kill();
    // Sends it a signal (SIGTERM, SIGINT) while it runs.
    void signal(int signalNumber);
    // Waits for it to end and returns what it printed.
    RunResult wait();

private:
    bool reap(bool block);

    pid_t pid_ = -1;
    bool ended_ = false;
    RunResult result_;
    std::filesystem::path outPath_, errPath_;
};

// Starts the executable and waits for it to end.
RunResult runPacerun(const std::vector<std::string>& args, const std::filesystem::path& scratch);

// The exit code and both outputs, for a failed assertion's message.
std::string describe(const RunResult& run);

// The values of the "Summary: ..." line, when the output holds one.
struct Summary {
    int level = 0;
    int points = 0;
    double walkingSpeed = 0;
    double distanceWalked = 0;
    int jumps = 0;
    int knockouts = 0;
    int respawns = 0;
    // The counts named between "respawns N" and "state" (revenue aside): "run-machine
    // payments" -> N, ..., "unsaved changes" -> N
    std::map<std::string, int> counts;
    // The named count, or -1 when the line has none of that name.
    int count(const std::string& name) const {
        const auto found = counts.find(name);
        return found == counts.end() ? -1 : found->second;
    }
    std::string state;  // the 16 hex digits that end the line
    std::string line;
    double revenueUsd = -1;  // "revenue USD X" before the state; -1 when the line has none
};
std::optional<Summary> parseSummary(const std::string& output);

// The levels named by "Starting Level N" log lines, in the order they were logged.
std::vector<int> startedLevels(const std::string& log);

}  // namespace pacerun_test

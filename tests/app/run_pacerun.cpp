/*
 * Runs the executable as a child process with its standard output and error sent to files, and
 * turns what it printed into values that tests can compare. The constructor starts the child, and
 * reap() collects its exit status and reads both files into result_. The flag ended_ marks the
 * point after which the process id must no longer be used. runPacerun() joins start and wait in
 * one call, and the parsing functions work on the text it returns.
 */
#include "tests/app/run_pacerun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/regex.h"

extern char** environ;

namespace pacerun_test {
namespace {

// A file that is empty or cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

PacerunProcess::PacerunProcess(const std::vector<std::string>& args,
                               const std::filesystem::path& scratch) {
    // Numbers the output files run1, run2 and so on, so several runs in one scratch folder do not
    // overwrite each other.
    static int runNumber = 0;
    const std::string stem = "run" + std::to_string(++runNumber);
    outPath_ = scratch / (stem + ".out");
    errPath_ = scratch / (stem + ".err");

    std::vector<std::string> argvStrings{PACERUN_EXE};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    // Points into argvStrings, which must stay unchanged until the spawn; posix_spawn needs the
    // closing null.
    std::vector<char*> argv;
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const int spawnError = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        // A failed start counts as an ended run with the reason in err. It also keeps signal()
        // away from pid -1, which would address every process the user may signal.
        ended_ = true;
        pid_ = -1;
        result_.err = "posix_spawn of " + argvStrings[0] + " failed: " + std::to_string(spawnError);
    }
}

PacerunProcess::~PacerunProcess() {
    if (!ended_) {
        kill();
        reap(true);
    }
}

bool PacerunProcess::reap(bool block) {
    if (ended_) return true;
    int status = 0;
    pid_t got;
    // Repeats a wait that a signal interrupted. Without blocking, waitpid gives 0 while the child
    // runs, and reap() returns false.
    while ((got = waitpid(pid_, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (got != pid_) return false;
    ended_ = true;
    // A child killed by a signal has no exit status, so exitCode keeps its initial value.
    if (WIFEXITED(status)) result_.exitCode = WEXITSTATUS(status);
    result_.out = readFile(outPath_);
    result_.err = readFile(errPath_);
    return true;
}

bool PacerunProcess::waitForError(const std::string& text) {
    for (;;) {
        // Checked before reading the file, so text written just before the child's exit is still
        // found by the last read.
        const bool endedBefore = reap(false);
        if (readFile(errPath_).find(text) != std::string::npos) return true;
        if (endedBefore) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PacerunProcess::kill() {
    signal(SIGKILL);
}

void PacerunProcess::signal(int signalNumber) {
    if (!ended_) ::kill(pid_, signalNumber);
}

RunResult PacerunProcess::wait() {
    reap(true);
    return result_;
}

RunResult runPacerun(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    return PacerunProcess(args, scratch).wait();
}

std::optional<Summary> parseSummary(const std::string& output) {
    static const std::regex pattern(
        R"(Summary: level (\d+), points (\d+), walking speed ([0-9.]+) m/s, distance walked ([0-9.]+) m, jumps (\d+) \([^\n]*, knockouts (\d+), respawns (\d+)((?:, [a-z -]+ \d+)*)(?:, revenue USD ([0-9.]+))?((?:, [a-z -]+ \d+)*), state ([0-9a-f]{16}))");
    static const std::regex countPattern(R"(, ([a-z -]+) (\d+))");
    std::smatch m;
    if (!std::regex_search(output, m, pattern)) return std::nullopt;
    Summary summary{std::stoi(m[1]), std::stoi(m[2]),
                    std::stod(m[3]), std::stod(m[4]),
                    std::stoi(m[5]), std::stoi(m[6]),
                    std::stoi(m[7]), {},
                    m[11],           m[0]};
    if (m[9].matched) summary.revenueUsd = std::stod(m[9]);
    // The named counts can stand on either side of the optional revenue. Joined, ", key presses 3"
    // and ", dents 2" give counts["key presses"] = 3 and counts["dents"] = 2.
    const std::string counts = std::string(m[8]) + std::string(m[10]);
    for (auto it = std::sregex_iterator(counts.begin(), counts.end(), countPattern);
         it != std::sregex_iterator(); ++it)
        summary.counts[(*it)[1]] = std::stoi((*it)[2]);
    return summary;
}

std::string describe(const RunResult& run) {
    return "exit " + std::to_string(run.exitCode) + "\n--- stdout\n" + run.out + "\n--- stderr\n" +
           run.err;
}

std::vector<int> startedLevels(const std::string& log) {
    static const std::regex pattern(R"(Starting Level (\d+)\b)");
    std::vector<int> levels;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), pattern);
         it != std::sregex_iterator(); ++it)
        levels.push_back(std::stoi((*it)[1]));
    return levels;
}

}  // namespace pacerun_test

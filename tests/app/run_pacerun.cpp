#include "tests/app/run_pacerun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <regex>
#include <sstream>

extern char** environ;

namespace pacerun_test {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

RunResult runPacerun(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    static int runNumber = 0;
    const std::string stem = "run" + std::to_string(++runNumber);
    const std::filesystem::path outPath = scratch / (stem + ".out");
    const std::filesystem::path errPath = scratch / (stem + ".err");

    std::vector<std::string> argvStrings{PACERUN_EXE};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Files, not pipes: the child can print any amount without waiting for us to read.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    RunResult result;
    if (spawnError != 0) {
        result.err = "posix_spawn failed: " + std::to_string(spawnError);
        return result;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

std::optional<Summary> parseSummary(const std::string& output) {
    static const std::regex pattern(
        R"(Summary: level (\d+), points (\d+), walking speed ([0-9.]+) m/s, distance walked ([0-9.]+) m, jumps (\d+) \([^\n]*)");
    std::smatch m;
    if (!std::regex_search(output, m, pattern)) return std::nullopt;
    return Summary{std::stoi(m[1]), std::stoi(m[2]), std::stod(m[3]),
                   std::stod(m[4]), std::stoi(m[5]), m[0]};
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

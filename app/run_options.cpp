/*
 * Turns argv into a RunOptions or into an exit status. The options are declared to CLI11 with
 * their ranges, and the parser writes some values straight into the caller's struct and others
 * into locals. After the parse, locals whose option was given are copied into optional fields, so
 * that an unset field means the command line said nothing. Checks left to this code, such as empty
 * file names, pause spans and options that clash with --replay, follow the parse; a failed one
 * prints to standard error and returns 2.
 */
#include "app/run_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <CLI/CLI.hpp>

#include "app/option_checks.h"
#include "engine/core/time.h"

#ifndef PACERUN_CONTENT_DIR
#define PACERUN_CONTENT_DIR "content"
#endif

namespace app {

// An empty variable counts as unset: without the *xdg test, an empty XDG_DATA_HOME would give the
// relative path "pacerun" instead of falling through to HOME. With HOME=/home/u and no
// XDG_DATA_HOME the result is /home/u/.local/share/pacerun. The path is only composed here, no
// folder is created.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "pacerun";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "pacerun";
    return "pacerun-data";
}

namespace {

// A refused command line ends the program with the status of every refused input.
constexpr int kExitRefused = 2;

// About 19 days of frames at 60 a second, 11 days of game time: far beyond any soak, short of
// where the totals lose their precision.
constexpr long long kMaxFrames = 100'000'000;
constexpr double kMaxSeconds = 1'000'000;
// The world steps a real frame of at most 1/3 s (longer ones are cut to that), so a longer --dt
// would not be what runs. At 1/1000 s the slowest level's 5 m/s still moves the character 5 mm a
// frame, above the 1 mm the character controller ignores as no motion; at 1/10000 s nobody walks.
constexpr double kMinFrameSeconds = 0.001;
constexpr double kMaxFrameSeconds = engine::Time::kMaximumDeltaTime;

// CLI11 takes an empty string from a validator as acceptance and other text as the reason for
// refusal. The parsed instant is dropped here and the text is left as it was, so parseRunOptions
// parses it a second time once the whole command line has been accepted.
const CLI::Validator kInstant(
    [](std::string& text) -> std::string {
        std::string error;
        return engine::WallClock::parse(text, &error)
                   ? std::string{}
                   : "expects a date and time, not '" + text + "': " + error;
    },
    "UTC TIME");

// What a recording fixes; given beside --replay they would make another run than the recorded one.
constexpr const char* kDecidedByReplay[] = {
    "--autoplay",      "--frames",  "--seconds",      "--dt",       "--seed",
    "--set-level",     "--width",   "--height",       "--now",      "--input-script",
    "--device-memory", "--offline", "--network",      "--pause-at", "--scene",
    "--overlay",       "--record",  "--watch-content"};

}  // namespace

// Returns nullopt when the run should go on, the library's status for --help, and 2 for a refusal.
// Options bound directly to the struct, such as --seed and --quiet, are written during the parse,
// so after a refusal the struct may be partly filled and should not be used.
std::optional<int> parseRunOptions(int argc, char** argv, RunOptions& options) {
    CLI::App cli{
        "pacerun: a third-person obstacle-course game. Runs in a window where a display "
        "exists; --headless runs without one and ends with a summary."};
    cli.footer(
        "Exit status: 0 when the run did its job; 1 when it could not run (data folder, display, "
        "screenshot, balance report, a recording that cannot be written) or when its progress "
        "was not saved (the summary's unsaved changes above 0; an error line says why); 2 when "
        "the command line was refused (an unknown option, a missing value or one outside its "
        "range, named in one line on standard error), or an input script, a replay, the "
        "simulator scenario or the settings file was refused (the run does not start), or when "
        "it played without a content file that could not be loaded (the summary line still "
        "prints).\n"
        "The outside SDKs (ad mediation, the second ad network, analytics and remote "
        "configuration, attribution) are local simulators scripted by the scenario; every call "
        "and event they see is recorded in services.jsonl in the data folder, with no key or "
        "ad-unit identifier in it.");
    // A repeated option takes its last value, so wrappers such as scripts/play can put defaults
    // first and let the player's own arguments win.
    cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // The parser keeps references to these locals, so they must be declared before their options
    // and live until cli.parse has returned. The two folders are strings that start at their
    // defaults, and so need no test for whether they were given.
    std::string dataDir = defaultDataDir().string();
    std::string contentDir = PACERUN_CONTENT_DIR;
    long frames = 0;
    double seconds = 0;
    int setLevel = 0;
    cli.add_flag("--headless", options.headless, "Run without a window (no display needed)");
    cli.add_flag("--autoplay", options.autoplay, "Let the autoplay driver steer the character");
    // transform lets a validator rewrite the text before it is converted, while check may only
    // accept or refuse it. The whole-number options go through transform, --seconds and --dt
    // through check.
    auto* framesOpt = cli.add_option("--frames", frames, "Stop after this many frames")
                          ->transform(wholeNumberIn(1LL, kMaxFrames));
    auto* secondsOpt =
        cli.add_option("--seconds", seconds, "Stop after this many seconds of game time")
            ->check(numberIn({0, false, kMaxSeconds, "seconds", ""}));
    // Bound straight to the struct, whose initialiser supplies 1/60 when the option is absent.
    // Whether it was given still matters, because that switches windowed runs to fixed frames, so
    // the handle is kept and tested after the parse.
    auto* dtOpt =
        cli.add_option("--dt", options.frameSeconds,
                       "Fixed frame time in seconds (default 1/60; windowed runs use real time "
                       "unless this is given)")
            ->check(numberIn({kMinFrameSeconds, true, kMaxFrameSeconds, "seconds",
                              "the longest frame the engine steps is 1/3 s"}));
    cli.add_option("--data-dir", dataDir, "Folder for the saved progress, the log and records")
        ->default_str(dataDir);
    cli.add_option("--content-dir", contentDir,
                   "Folder of the level catalogue, the course, the simulator scenario and the "
                   "settings")
        ->default_str(contentDir);
    cli.add_option("--seed", options.seed, "Seed of the random numbers (runs replay from it)")
        ->transform(wholeNumberIn(std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max()));
    auto* levelOpt = cli.add_option("--set-level", setLevel,
                                    "Debug: jump to this level once the game scene has started")
                         ->transform(wholeNumberIn(1LL, 1'000'000LL));
    cli.add_flag("--quiet", options.quiet,
                 "Echo only error lines to standard error (the log file gets every line)");
    std::string screenshot;
    auto* screenshotOpt = cli.add_option(
        "--screenshot", screenshot,
        "Write the last frame (the one --frames names) to this PNG file; without a display it is "
        "rendered offscreen");
    cli.add_option("--width", options.width, "Window width in pixels")
        ->default_val(options.width)
        ->transform(wholeNumberIn(16LL, 16384LL));
    cli.add_option("--height", options.height, "Window height in pixels")
        ->default_val(options.height)
        ->transform(wholeNumberIn(16LL, 16384LL));
    std::string now;
    auto* nowOpt = cli.add_option("--now", now,
                                  "Start the wall clock (the calendar the game reads) at this "
                                  "time, e.g. 2026-05-01T09:30:00Z; it then advances with the "
                                  "frame times, so a scripted run can cross midnight")
                       ->check(kInstant);
    std::string inputScript;
    auto* inputScriptOpt = cli.add_option(
        "--input-script", inputScript,
        "Play this JSON file of device input (keys, gamepad, touches, mouse) from the first "
        "frame, headless or windowed");
    std::string scenario;
    auto* scenarioOpt = cli.add_option(
        "--scenario", scenario,
        "Script the SDK simulators with this JSON file instead of content/scenario.json (fill "
        "rates, latencies, revenue, fetch outcomes, dependency status, reachability changes)");
    std::string settings;
    auto* settingsOpt = cli.add_option(
        "--settings", settings,
        "Read the advertising keys and ad-unit identifiers from this JSON file instead of "
        "content/settings.json (its values are never logged)");
    int deviceMemory = 0;
    auto* memoryOpt = cli.add_option("--device-memory", deviceMemory,
                                     "Pretend the device has this much memory, in MB (below "
                                     "2048 the game starts no mediated ads or analytics)")
                          ->transform(wholeNumberIn(1LL, 1'048'576LL));
    bool offline = false;
    auto* offlineOpt = cli.add_flag("--offline", offline, "Pretend the internet cannot be reached");
    std::string network;
    // --offline and --network both decide the one reachability field, so the parser refuses them
    // together, whichever comes first. Otherwise the later assignment below would win without a
    // word.
    auto* networkOpt =
        cli.add_option("--network", network, "Pretend the internet is reached through this network")
            ->check(oneOf({"carrier", "lan"}))
            ->excludes(offlineOpt);
    offlineOpt->excludes(networkOpt);
    std::vector<std::string> pauseAt;
    // Bound to a vector, so repeated spans add up instead of the last one replacing the others as
    // with single-valued options. The texts are stored raw and parsed after the command line is
    // accepted.
    cli.add_option("--pause-at", pauseAt,
                   "Send the app to the background at SECONDS of run time and bring it back "
                   "DURATION seconds later (default 1), as a player switching away would; "
                   "SECONDS[:DURATION], repeatable")
        ->type_name("SECONDS[:DURATION]");
    int scene = 0;
    auto* sceneOpt = cli.add_option("--scene", scene,
                                    "Start at this scene: 0 splash, 1 mode choice, 2 main menu, 3 "
                                    "the game (default: the splash in a window, the game "
                                    "headless or offscreen)")
                         ->transform(wholeNumberIn(0LL, 3LL));
    cli.add_flag("--watch-content", options.watchContent,
                 "Put a saved levels.json or course.json into effect while the game runs (always "
                 "on in a window); a file with errors is shown on screen and not used");
    cli.add_flag("--overlay", options.overlay,
                 "Show the developer overlay from the first frame (ad formats, countdown, last "
                 "records, frame times); in a window F3 toggles it");
    std::string balanceReport;
    auto* balanceOpt = cli.add_option(
        "--balance-report", balanceReport,
        "Write the run's balance report to this folder: levels.csv (level, time_reached_s, "
        "points, walking_speed, knockouts; one row per level reached, the starting one at 0 s, "
        "points the run's total then) and levels.png, the time to reach each level plotted "
        "against the level");
    std::vector<std::string> plotBalance;
    // At least two values are needed, the picture and one table, with no practical upper limit.
    // For example, --plot-balance out.png a.csv b.csv gives one picture and two tables.
    auto* plotOpt = cli.add_option("--plot-balance", plotBalance,
                                   "Draw saved levels.csv tables into one plot, one line per "
                                   "table, and exit without running the game")
                        ->type_name("PNG CSV...")
                        ->expected(2, CLI::detail::expected_max_vector_size)
                        ->excludes(balanceOpt);
    std::string record;
    auto* recordOpt = cli.add_option(
        "--record", record,
        "Write everything this run needs to be played again to this JSON file when it ends: the "
        "seed, the clock, the screen size, every frame time and every device event with its "
        "frame (an input script with a header)");
    std::string replay;
    auto* replayOpt = cli.add_option(
        "--replay", replay,
        "Play a --record file back, windowed or headless, into an empty --data-dir: it sets the "
        "seed, the clock, the size, the frame times and the input, so the options that would "
        "set them are refused beside it; a file of another build or with a broken entry is "
        "refused");
    cli.add_flag("--probe-window", options.probeWindow,
                 "Exit 0 if a window with an OpenGL ES 3 context can be opened, 1 otherwise");
    // CLI::Success derives from CLI::ParseError, so its handler must come first; in the other
    // order --help would be reported as an error and end with 2. For --help, cli.exit prints the
    // help text and returns 0.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return cli.exit(e);  // --help
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "pacerun: %s\nRun with --help for the options and their ranges.\n",
                     sentenceFor(e).c_str());
        return kExitRefused;
    }
    // An option handle is true when the option appeared at least once. Testing the handle and not
    // the value keeps absent apart from given: --set-level 3 stores 3, while without the option
    // the field stays nullopt and not 0.
    if (*framesOpt) options.frames = frames;
    if (*secondsOpt) options.seconds = seconds;
    if (*levelOpt) options.setLevel = setLevel;
    if (*dtOpt) options.fixedFrameTime = true;
    if (*screenshotOpt) {
        if (screenshot.empty()) {
            std::fprintf(stderr, "pacerun: --screenshot needs a file name\n");
            return kExitRefused;
        }
        options.screenshot = screenshot;
    }
    if (*nowOpt) options.now = engine::WallClock::parse(now);
    if (*inputScriptOpt) {
        if (inputScript.empty()) {
            std::fprintf(stderr, "pacerun: --input-script needs a file name\n");
            return kExitRefused;
        }
        options.inputScript = inputScript;
    }
    // Returns true both when the option is absent, leaving the field unset, and when a name was
    // stored; false means the message has been printed and the caller must return the refusal
    // status. It captures nothing, so the same helper serves --scenario, --settings, --record and
    // --replay.
    auto fileOption = [](CLI::Option* option, const std::string& value, const char* name,
                         std::optional<std::filesystem::path>& into) {
        if (!*option) return true;
        if (value.empty()) {
            std::fprintf(stderr, "pacerun: %s needs a file name\n", name);
            return false;
        }
        into = value;
        return true;
    };
    if (!fileOption(scenarioOpt, scenario, "--scenario", options.scenario)) return kExitRefused;
    if (!fileOption(settingsOpt, settings, "--settings", options.settings)) return kExitRefused;
    if (*memoryOpt) options.deviceMemoryMB = deviceMemory;
    if (*sceneOpt) options.scene = scene;
    // The flag can be given a value, as in --offline=false, so its presence alone is not enough.
    // In that case the field stays unset.
    if (*offlineOpt && offline) options.reachability = engine::NetworkReachability::NotReachable;
    if (*networkOpt)
        options.reachability = network == "carrier"
                                   ? engine::NetworkReachability::ViaCarrierDataNetwork
                                   : engine::NetworkReachability::ViaLocalAreaNetwork;
    // Spans are stored in the order given, without sorting or a test for overlap. The first text
    // that cannot be parsed ends the loop, so one message names one bad span.
    for (const std::string& text : pauseAt) {
        const std::optional<PauseSpan> span = parsePauseSpan(text);
        if (!span) {
            std::fprintf(stderr,
                         "pacerun: --pause-at expects SECONDS or SECONDS:DURATION (non-negative "
                         "numbers), not '%s'\n",
                         text.c_str());
            return kExitRefused;
        }
        options.pauses.push_back(*span);
    }
    if (*balanceOpt) {
        if (balanceReport.empty()) {
            std::fprintf(stderr, "pacerun: --balance-report needs a folder name\n");
            return kExitRefused;
        }
        options.balanceReport = balanceReport;
    }
    if (*plotOpt) {
        const bool named = std::none_of(plotBalance.begin(), plotBalance.end(),
                                        [](const std::string& file) { return file.empty(); });
        if (plotBalance.size() < 2 || !named) {
            std::fprintf(stderr,
                         "pacerun: --plot-balance needs the picture's file name and at least one "
                         "table's\n");
            return kExitRefused;
        }
        // The first name is the picture and the rest are tables, in the order given; the size test
        // above is what makes front and begin + 1 valid.
        options.plotBalance = plotBalance.front();
        options.plotBalanceTables.assign(plotBalance.begin() + 1, plotBalance.end());
    }
    if (!fileOption(recordOpt, record, "--record", options.record)) return kExitRefused;
    if (!fileOption(replayOpt, replay, "--replay", options.replay)) return kExitRefused;
    // Presence alone is refused, even when the value equals the recorded one: --seed 1 fails
    // beside a recording of seed 1. count throws for a name the parser does not know, so an option
    // that is renamed or removed above must also change in kDecidedByReplay. --scenario and
    // --settings stay allowed, since loadReplay compares the files they name by hash.
    if (options.replay)
        for (const char* name : kDecidedByReplay)
            if (cli.count(name) > 0) {
                std::fprintf(stderr,
                             "pacerun: %s cannot be given with --replay: the recording decides "
                             "it\n",
                             name);
                return kExitRefused;
            }
    // Reached only after the checks above have passed, so a refusal leaves both folders in the
    // struct as the caller had them.
    options.dataDir = dataDir;
    options.contentDir = contentDir;
    return std::nullopt;
}

}  // namespace app

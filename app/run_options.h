#pragma once
// What one run of the executable should do, as parsed from its command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/scripted_pause.h"
#include "engine/core/wall_clock.h"
#include "engine/platform/device.h"

namespace app {

struct RunOptions {
    bool headless = false;
    bool autoplay = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    float frameSeconds = 1.0f / 60.0f;
    std::filesystem::path dataDir;
    std::filesystem::path contentDir;
    std::uint64_t seed = 1;
    std::optional<int> setLevel;
    bool quiet = false;
    // Set when --dt was given: windowed runs then step fixed frames too, instead of real time.
    bool fixedFrameTime = false;
    // The picture of the last frame (the one --frames names) is written here as a PNG.
    std::optional<std::filesystem::path> screenshot;
    int width = 1280;  // window, offscreen surface and headless screen, in pixels
    int height = 720;
    bool probeWindow = false;
    // The developer overlay is shown from the first frame (--overlay); windowed runs have it
    // behind F3 either way.
    bool overlay = false;  // only check whether a window with GL ES 3 opens
    // The wall clock starts at this instant instead of the system time (--now).
    std::optional<engine::WallClock::Instant> now;
    // Device input played from this JSON file from the first frame on (--input-script).
    std::optional<std::filesystem::path> inputScript;
    // The SDK simulators' scenario; content/scenario.json when not given (--scenario).
    std::optional<std::filesystem::path> scenario;
    // The advertising keys and ad-unit identifiers; content/settings.json when not given.
    std::optional<std::filesystem::path> settings;
    // Device conditions instead of this machine's (--device-memory, --offline, --network).
    std::optional<int> deviceMemoryMB;
    std::optional<engine::NetworkReachability> reachability;
    // The build index the run starts at (--scene): 0 splash, 1 mode choice, 2 main menu, 3 the
    // game. Unset: the splash in a window, the game otherwise.
    std::optional<int> scene;
    // Saved levels.json and course.json are put into effect while the game runs (always in a
    // window; --watch-content elsewhere).
    bool watchContent = false;
    // Scripted trips to the background (--pause-at), in run seconds.
    std::vector<PauseSpan> pauses;
    // The balance report's folder (--balance-report): levels.csv and levels.png.
    std::optional<std::filesystem::path> balanceReport;
    // --plot-balance PNG CSV...: draw saved balance tables into one plot instead of running.
    std::optional<std::filesystem::path> plotBalance;
    std::vector<std::filesystem::path> plotBalanceTables;
    // Everything the run needs to be played again is written here at its end (--record).
    std::optional<std::filesystem::path> record;
    // The run plays this recording back (--replay): its seed, clock, size, frame times and
    // events, instead of the devices and the command line's.
    std::optional<std::filesystem::path> replay;
};

// Parses argv. Returns the exit code to end with when the run should not go on (--help, errors).
std::optional<int> parseRunOptions(int argc, char** argv, RunOptions& options);

// The user's data folder: $XDG_DATA_HOME/pacerun, else ~/.local/share/pacerun, else ./pacerun-data.
std::filesystem::path defaultDataDir();

}  // namespace app

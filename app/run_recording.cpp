/*
 * Captures a run so that it can be played again, and sets up a later run from such a capture. On
 * the recording side a header is taken from the world, then RunRecorder adds frame times and input
 * events, and finish writes the whole. On the replay side loadReplay refuses a recording whose
 * build or data files differ, replayOptions puts its values over the command line's, and
 * prepareReplayData brings the data folder to the recorded starting state. Both sides share
 * dataFileHashes and remoteConfigFile, so they compare like with like.
 */
#include "app/run_recording.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/build_id.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/platform/device.h"
#include "services/sim/analytics_sim.h"

namespace app {

namespace {

std::optional<std::string> readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path remoteConfigFile(const std::filesystem::path& dataDir) {
    return dataDir / std::string(services::sim::RemoteConfigSim::kStateFileName);
}

// A refusal of the replay: on standard error even under --quiet, and in the log.
void refuse(const std::string& message, bool quiet) {
    engine::log::error(message);
    if (quiet) std::fprintf(stderr, "pacerun: %s\n", message.c_str());
}

}  // namespace

// The scenario and settings are keyed by role, not by path, so a file given by option matches the
// same bytes found elsewhere. The folder's own copies are skipped in the loop, since an option may
// have replaced them. Subfolders are not searched, and a folder that cannot be opened adds no
// entries.
std::map<std::string, std::string> dataFileHashes(const RunOptions& options) {
    std::map<std::string, std::string> hashes;
    hashes["scenario"] = fileHash(options.scenario.value_or(options.contentDir / "scenario.json"));
    hashes["settings"] = fileHash(options.settings.value_or(options.contentDir / "settings.json"));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(options.contentDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json" || name == "scenario.json" ||
            name == "settings.json")
            continue;
        hashes["content/" + name] = fileHash(entry.path());
    }
    return hashes;
}

// Must run before play changes the store, the clock or the remote configuration, as it records
// their state at the time of the call. Width, height, scene, overlay and autoCloseAds are not
// filled here and keep their initialisers unless the caller sets them.
Recording recordingHeader(engine::World& world, const RunOptions& options,
                          const std::filesystem::path& dataDir) {
    Recording r;
    r.build = std::string(buildId());
    r.seed = options.seed;
    r.now = world.wallClock().now();
    r.utcOffsetSeconds = world.wallClock().local().utcOffsetSeconds;
    r.setLevel = options.setLevel.value_or(0);
    const engine::Device& device = engine::device(world);
    r.deviceMemoryMB = device.systemMemoryMB();
    r.reachability = device.internetReachability();
    r.files = dataFileHashes(options);
    for (const auto& [key, value] : world.store().entries()) r.store[key] = value;
    r.remoteConfig = readText(remoteConfigFile(dataDir));
    return r;
}

bool recordingWritable(const std::filesystem::path& file, std::string& error) {
    std::filesystem::path probe = file;
    probe += ".part";
    // Opening the side file leaves the target alone, so a recording already at that path survives
    // the probe. The temporary stream is closed at the end of this statement, before the file is
    // removed. For run.json the probe is run.json.part.
    const bool ok = static_cast<bool>(std::ofstream(probe, std::ios::binary | std::ios::app));
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    if (!ok) error = "cannot write " + probe.string();
    return ok;
}

RunRecorder::RunRecorder(std::filesystem::path file, Recording header)
    : file_(std::move(file)), recording_(std::move(header)) {}

// The callback holds this, so the recorder must stay at the same address and outlive the input
// system's use of it. Events take the frame last passed to beginFrame, which must therefore be
// called before the frame's input arrives: after beginFrame(12, ...) a key press is stored at
// frame 12.
void RunRecorder::listen(engine::input::InputSystem& input) {
    input.setRecorder([this](const engine::input::ScriptedAction& action) {
        engine::input::ScriptEntry entry;
        entry.clock = engine::input::ScriptEntry::Clock::Frame;
        entry.at = static_cast<double>(frame_);
        entry.action = action;
        recording_.events.add(std::move(entry));
    });
}

void RunRecorder::beginFrame(long frame, float seconds) {
    frame_ = frame;
    recording_.frameTimes.push_back(seconds);
}

bool RunRecorder::finish(bool quiet) {
    std::string error;
    if (!writeRecording(recording_, file_, error)) {
        refuse("The recording was not written: " + error, quiet);
        return false;
    }
    engine::log::info("Recording of " + std::to_string(recording_.frameTimes.size()) +
                      " frames and " + std::to_string(recording_.events.entries().size()) +
                      " events written to " + file_.string());
    return true;
}

// options.replay must be set before the call. The capture has to exist before loadRecording logs,
// or it would miss those lines. A build mismatch drops the recording at once, so the data files
// are compared only for a matching build.
std::optional<Recording> loadReplay(const RunOptions& options) {
    const std::filesystem::path& file = *options.replay;
    engine::LogCapture problems;
    std::optional<Recording> recording = loadRecording(file);
    if (recording && recording->build != buildId()) {
        engine::log::error(file.string() + ": field \"build\": recorded by build \"" +
                           recording->build + "\", this is build \"" + std::string(buildId()) +
                           "\"; a recording plays back only on the build that made it");
        recording.reset();
    }
    if (recording) {
        const std::map<std::string, std::string> now = dataFileHashes(options);
        std::vector<std::string> names;
        for (const auto& [name, hash] : recording->files) names.push_back(name);
        for (const auto& [name, hash] : now)
            if (!recording->files.count(name)) names.push_back(name);
        bool changed = false;
        for (const std::string& name : names) {
            const auto was = recording->files.find(name);
            const auto is = now.find(name);
            // A name absent from a map equals one whose hash is "missing", so a file that existed
            // on neither side does not refuse the replay. The loop goes on after a difference so
            // that each changed file is logged.
            const std::string before = was == recording->files.end() ? "missing" : was->second;
            const std::string after = is == now.end() ? "missing" : is->second;
            if (before == after) continue;
            engine::log::error(file.string() + ": files[\"" + name + "\"]: the run recorded " +
                               (before == "missing" ? "no such file" : "another version of it") +
                               " than this run reads (" +
                               (after == "missing" ? "none" : "hash " + after) + ")");
            changed = true;
        }
        if (changed) recording.reset();
    }
    if (recording) return recording;
    if (options.quiet)
        for (const engine::LogLine& line : problems.lines())
            if (line.level == engine::LogLevel::Error)
                std::fprintf(stderr, "pacerun: %s\n", line.text.c_str());
    std::fprintf(stderr, "pacerun: --replay %s was refused\n", file.c_str());
    return std::nullopt;
}

RunOptions replayOptions(RunOptions options, const Recording& r) {
    options.seed = r.seed;
    options.now = r.now;
    options.width = r.width;
    options.height = r.height;
    options.scene = r.scene;
    // The recording writes "no level" as 0, which must become nullopt again: passed on as 0 it
    // would count as a level that was asked for.
    options.setLevel = r.setLevel > 0 ? std::optional<int>(r.setLevel) : std::nullopt;
    options.deviceMemoryMB = r.deviceMemoryMB;
    options.reachability = r.reachability;
    options.overlay = r.overlay == Recording::Overlay::Shown;
    options.fixedFrameTime = true;
    options.frames = static_cast<long>(r.frameTimes.size());
    return options;
}

// Both comparisons come before the first write, so a folder refused for its contents is left as it
// was.
bool prepareReplayData(const Recording& recording, engine::KeyValueStore& store,
                       const std::filesystem::path& dataDir, bool quiet) {
    const auto entries = store.entries();
    // Entries are compared pairwise, so the store must list its keys in the same ascending order
    // as std::map for equal contents to match. The four-iterator form also fails on different
    // lengths.
    const bool storeMatches =
        std::equal(entries.begin(), entries.end(), recording.store.begin(), recording.store.end());
    if (!entries.empty() && !storeMatches) {
        refuse("--replay: the data folder " + dataDir.string() +
                   " holds other stored progress than the recording started from (its "
                   "\"store\"); give an empty --data-dir",
               quiet);
        return false;
    }
    const std::filesystem::path configFile = remoteConfigFile(dataDir);
    const std::optional<std::string> config = readText(configFile);
    if (config && config != recording.remoteConfig) {
        refuse("--replay: " + configFile.string() +
                   " differs from the remote configuration the recording started from (its "
                   "\"remoteConfig\"); give an empty --data-dir",
               quiet);
        return false;
    }
    if (entries.empty()) {
        for (const auto& [key, value] : recording.store) {
            if (const auto* i = std::get_if<std::int32_t>(&value)) store.setInt(key, *i);
            if (const auto* f = std::get_if<float>(&value)) store.setFloat(key, *f);
            if (const auto* s = std::get_if<std::string>(&value)) store.setString(key, *s);
        }
        store.flush();
    }
    if (!config && recording.remoteConfig) {
        std::ofstream out(configFile, std::ios::binary | std::ios::trunc);
        out << *recording.remoteConfig;
        // The flush pushes buffered bytes out now, so a failed open and a failed write both show
        // up in this one test.
        if (!out.flush()) {
            refuse("--replay: cannot write " + configFile.string(), quiet);
            return false;
        }
    }
    return true;
}

}  // namespace app

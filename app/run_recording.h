#pragma once
// Recording a run (--record) and playing one back (--replay), for the session.
//
// A recording holds what makes a run what it is: the seed, the wall clock's start and zone, the
// screen size, the start scene, the device conditions, how ads close, the data folder it began
// with, a hash of every data file it read, every frame time, and every event that entered the
// input system with its frame (the window's, a driver's, a script's, the presses made for the
// player, focus and pause). Played back, the frames step with the recorded times and the events
// come from the file, so the run ends with the same summary and the same stored progress.
#include <filesystem>
#include <optional>
#include <string>

#include "app/replay_file.h"
#include "app/run_options.h"
#include "engine/core/world.h"

namespace engine::input {
class InputSystem;
}

namespace app {

// Hashes of the data files a run with these options reads: "scenario", "settings" and
// "content/<name>" for each JSON file of the content folder.
std::map<std::string, std::string> dataFileHashes(const RunOptions& options);

// Whether the recording can be written there, asked before the run starts so a long session is
// not played for nothing. False with `error` set.
bool recordingWritable(const std::filesystem::path& file, std::string& error);

// Keeps the frame times and events of a recorded run and writes them out at its end.
class RunRecorder {
public:
    RunRecorder(std::filesystem::path file, Recording header);

    // From now on every event entering `input` is recorded at the current frame.
    void listen(engine::input::InputSystem& input);
    // Before each frame is stepped.
    void beginFrame(long frame, float seconds);
    // Writes the file; false after an error line.
    bool finish(bool quiet);

private:
    std::filesystem::path file_;
    Recording recording_;
    long frame_ = 0;
};

// The recording --replay names, checked against this build and the data files of this run.
// Refusals (a broken entry, another build or version, a changed file) are printed naming the
// file, the entry and the field; nullopt then, and the run exits with status 2.
std::optional<Recording> loadReplay(const RunOptions& options);

// The options of the recorded run: the given ones with the recording's seed, clock, size, start
// scene, level and device conditions.
RunOptions replayOptions(RunOptions given, const Recording& recording);

// The data folder a replay starts from must hold what the recording started from, or nothing
// (then it is filled in). False, after a line saying why, when it holds other progress.
bool prepareReplayData(const Recording& recording, engine::KeyValueStore& store,
                       const std::filesystem::path& dataDir, bool quiet);

// The start of a recording: this run's facts, taken once its store is open and before anything
// reads it.
Recording recordingHeader(engine::World& world, const RunOptions& options,
                          const std::filesystem::path& dataDir);

}  // namespace app

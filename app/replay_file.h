#pragma once
// A recording of a run (--record, --replay): an input script with a header, so the engine's own
// script reader reads its events.
//
//   {"format": "pacerun-replay", "version": 1, "build": "v1.2-3-gabc",
//    "seed": 1, "now": "2026-05-01T09:30:00Z", "utcOffset": 7200, "width": 1280, "height": 720,
//    "scene": 0, "setLevel": 0, "autoCloseAds": false, "overlay": "hidden",
//    "deviceMemoryMB": 8192, "network": "lan",
//    "files": {"scenario": "<hash>", "settings": "<hash>", "content/levels.json": "<hash>", ...},
//    "store": [{"key": "Coins", "int": 5}, ...], "remoteConfig": null,
//    "frameTimes": [[0.016666668, 600], [0.017, 1]],
//    "events": [{"frame": 12, "type": "keyDown", "key": "W"}, ...]}
//
// frameTimes is run-length coded: [seconds, frames] pairs, one per run of equal frame times.
// "files" holds a hash of every data file the run read (the settings by hash only, so no key
// leaves the machine); "store" and "remoteConfig" are the data folder the run started from.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/key_value_store.h"
#include "engine/core/wall_clock.h"
#include "engine/input/input_script.h"
#include "engine/platform/device.h"

namespace app {

struct Recording {
    static constexpr int kVersion = 1;
    static constexpr const char* kFormat = "pacerun-replay";

    std::string build;
    std::uint64_t seed = 1;
    engine::WallClock::Instant now{};
    int utcOffsetSeconds = 0;
    int width = 1280;
    int height = 720;
    int scene = 0;
    int setLevel = 0;  // 0: none
    bool autoCloseAds = false;
    enum class Overlay { None, Hidden, Shown };
    Overlay overlay = Overlay::None;
    int deviceMemoryMB = 0;
    engine::NetworkReachability reachability = engine::NetworkReachability::ViaLocalAreaNetwork;
    std::map<std::string, std::string> files;  // name -> hash
    std::map<std::string, engine::StoreValue> store;
    std::optional<std::string> remoteConfig;
    std::vector<float> frameTimes;  // one per frame
    engine::input::InputScript events;
};

// Writes to a side file and moves it into place. False (with `error` set) when it cannot.
bool writeRecording(const Recording& recording, const std::filesystem::path& path,
                    std::string& error);

// Every problem is logged naming the file, the entry and the field; nullopt on any. The build is
// read, not judged: the caller compares it with its own.
std::optional<Recording> loadRecording(const std::filesystem::path& path);

// A hash of the file's bytes (16 hex digits), or "missing".
std::string fileHash(const std::filesystem::path& path);

}  // namespace app

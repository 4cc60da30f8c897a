#pragma once
// The simulators' traffic record: one JSON object per line (JSONL) for every call the game makes
// into an SDK and every event an SDK sends back, in the order they happened, written to
// "services.jsonl" in the data folder (or kept in memory only, for tests).
//
//   {"seq":14,"t":6.25,"thread":"main","service":"mediation","type":"event",
//    "name":"interstitial.loaded","adUnit":"unit-5be2c1d0","network":"AppLovin","revenue":0.0123}
//
// Keys and ad-unit identifiers never appear: an ad unit is written as a short fingerprint
// (unitRef), a key as the fact that one was given, and every registered secret is cut out of any
// text before the line is written, whichever field it hides in. Lines are flushed as written, so a
// run that is killed keeps its record. Safe from any thread.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/data/json_convert.h"

namespace services::sim {

using Json = engine::data::Json;

class Records {
public:
    static constexpr std::string_view kFileName = "services.jsonl";

    // `file` empty: memory only. `clock` gives the game time of each line; `main` is the thread
    // recorded as "main" (the others as "worker").
    Records(std::filesystem::path file, std::function<double()> clock);
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;

    // False when the file cannot be opened (the record is then kept in memory only).
    bool fileOk() const { return fileOk_; }
    const std::filesystem::path& file() const { return file_; }

    static constexpr std::size_t kShortestSecret = 8;
    // Never written, wherever it appears (texts shorter than kShortestSecret are ignored).
    void addSecret(std::string secret);
    // "unit-" and 8 hexadecimal digits of the identifier's hash; "" for "".
    static std::string unitRef(std::string_view adUnitId);

    void call(std::string_view service, std::string_view name, Json fields = Json::object());
    void event(std::string_view service, std::string_view name, Json fields = Json::object());

    // Every line so far, as written, when the record is kept in memory only (tests); the file
    // record keeps nothing in memory.
    std::vector<Json> lines() const;
    // The last `count` lines (at most kRecentKept), oldest first, as written; kept whether or not
    // the record goes to a file (the developer overlay shows them).
    static constexpr std::size_t kRecentKept = 16;
    std::vector<Json> recent(std::size_t count) const;

private:
    void write(std::string_view service, std::string_view type, std::string_view name, Json fields);
    void scrub(Json& value) const;

    std::filesystem::path file_;
    std::function<double()> clock_;
    std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::ofstream out_;
    bool fileOk_ = false;
    std::vector<std::string> secrets_;
    std::vector<Json> lines_;
    std::deque<Json> recent_;
    std::uint64_t seq_ = 0;
};

}  // namespace services::sim

/*
 * Saves a run's Recording as JSON and reads it back, so the run can be played again from the same
 * settings, store, frame times and events. Writing goes to a neighbouring partial file that is
 * renamed into place once complete. Reading checks field by field, gathers errors in the
 * JsonReader and goes on to the end, where finish() decides whether the Recording is handed out.
 * The field names are spelled out separately in the writer and the reader, so a change to the
 * format has to be made in both.
 */
#include "app/replay_file.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/data/json_reader.h"
#include "engine/input/script_json.h"

namespace app {

namespace {

using engine::data::Json;
using engine::data::JsonObject;
using engine::data::JsonReader;

// Indexed by the value of Recording::Overlay when writing, and the index is cast back when
// reading, so the order here must follow the enum's.
constexpr const char* kOverlayNames[] = {"none", "hidden", "shown"};

struct NetworkName {
    engine::NetworkReachability reachability;
    const char* name;
};
// Used in both directions. The names must also match the choices readRecording passes to getChoice
// for "network".
constexpr NetworkName kNetworks[] = {
    {engine::NetworkReachability::NotReachable, "none"},
    {engine::NetworkReachability::ViaCarrierDataNetwork, "carrier"},
    {engine::NetworkReachability::ViaLocalAreaNetwork, "lan"}};

// Equal frame times in a row become one [seconds, frames] pair.
Json frameTimesJson(const std::vector<float>& frameTimes) {
    // Frame times 0.5, 0.5, 0.25 become [[0.5, 2], [0.25, 1]]. Only neighbours are merged, so the
    // order of frames survives.
    Json runs = Json::array();
    for (std::size_t i = 0; i < frameTimes.size();) {
        std::size_t end = i;
        while (end < frameTimes.size() && frameTimes[end] == frameTimes[i]) ++end;
        // Through double, which holds each float exactly, so it reads back the same.
        runs.push_back(Json::array({static_cast<double>(frameTimes[i]), end - i}));
        i = end;
    }
    return runs;
}

Json storeJson(const std::map<std::string, engine::StoreValue>& store) {
    Json entries = Json::array();
    for (const auto& [key, value] : store) {
        Json entry{{"key", key}};
        // The field's name carries the type, so an int 1 and a float 1 come back as different
        // kinds of value.
        if (const auto* i = std::get_if<std::int32_t>(&value)) entry["int"] = *i;
        if (const auto* f = std::get_if<float>(&value)) entry["float"] = static_cast<double>(*f);
        if (const auto* s = std::get_if<std::string>(&value)) entry["string"] = *s;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<float> readFrameTimes(const JsonObject& root) {
    std::vector<float> frameTimes;
    const Json* runs = root.raw("frameTimes");
    if (!runs) {
        root.require<std::string>("frameTimes", "");  // reports the missing field
        return frameTimes;
    }
    if (!runs->is_array()) {
        root.error("frameTimes", "expected an array of [seconds, frames] pairs, got " +
                                     engine::data::describe(*runs));
        return frameTimes;
    }
    for (std::size_t i = 0; i < runs->size(); ++i) {
        const Json& run = (*runs)[i];
        // The shape is tested before any get<>(), so a malformed pair yields zeros and is reported
        // below instead of throwing. A negative or fractional frame count fails here too.
        const bool shaped =
            run.is_array() && run.size() == 2 && run[0].is_number() && run[1].is_number_unsigned();
        const double seconds = shaped ? run[0].get<double>() : 0;
        const std::uint64_t count = shaped ? run[1].get<std::uint64_t>() : 0;
        // A window's frame can be long (a stall, a dragged window): the world clamps it itself.
        if (!shaped || !(seconds > 0 && seconds <= 3600) || count == 0 || count > 100'000'000) {
            root.error("frameTimes", "entry " + std::to_string(i) +
                                         ": expected [seconds above 0, frames above 0], got " +
                                         run.dump());
            continue;
        }
        // Undoes the run-length form: [0.5, 2] appends 0.5 twice.
        frameTimes.insert(frameTimes.end(), count, static_cast<float>(seconds));
    }
    return frameTimes;
}

std::map<std::string, engine::StoreValue> readStore(const JsonObject& root) {
    std::map<std::string, engine::StoreValue> store;
    for (const JsonObject& entry : root.objects("store", {.nameField = "key"})) {
        entry.allowOnly({"key", "int", "float", "string"});
        const std::string key = entry.require<std::string>("key", "");
        // Each field present adds one, so an entry with both "int" and "float" gives 2 and an
        // entry with no value gives 0; both are refused. Past this check exactly one of the
        // assignments below runs.
        const int kinds = entry.has("int") + entry.has("float") + entry.has("string");
        if (kinds != 1) {
            entry.error("", "needs exactly one of \"int\", \"float\" and \"string\"");
            continue;
        }
        if (entry.has("int")) store[key] = entry.require<std::int32_t>("int", 0);
        if (entry.has("float")) store[key] = entry.require<float>("float", 0);
        if (entry.has("string")) store[key] = entry.require<std::string>("string", "");
    }
    return store;
}

std::map<std::string, std::string> readFiles(const JsonObject& root) {
    std::map<std::string, std::string> files;
    const Json* object = root.raw("files");
    if (!object || !object->is_object()) {
        root.error("files", object ? "expected an object of file hashes, got " +
                                         engine::data::describe(*object)
                                   : "missing");
        return files;
    }
    // A hash that is not text is reported and left out, while the remaining names are still read.
    for (const auto& [name, hash] : object->items()) {
        if (!hash.is_string()) {
            root.error("files", "\"" + name + "\": expected a hash text, got " +
                                    engine::data::describe(hash));
            continue;
        }
        files[name] = hash.get<std::string>();
    }
    return files;
}

std::optional<Recording> readRecording(JsonReader& reader) {
    JsonObject root = reader.root();
    // Any field added to writeRecording must be listed here as well, or new recordings would be
    // refused for an unknown field.
    root.allowOnly({"format", "version", "build", "seed", "now", "utcOffset", "width", "height",
                    "scene", "setLevel", "autoCloseAds", "overlay", "deviceMemoryMB", "network",
                    "files", "store", "remoteConfig", "frameTimes", "events"});
    Recording r;
    // require() already reports a missing field; the has() test keeps this second message for a
    // field that is present but wrong.
    if (root.require<std::string>("format", "") != Recording::kFormat && root.has("format"))
        root.error("format", std::string("expected \"") + Recording::kFormat + "\"");
    const int version = root.require<std::int32_t>("version", 0);
    if (root.has("version") && version != Recording::kVersion)
        root.error("version", "this build plays recordings of version " +
                                  std::to_string(Recording::kVersion) + ", not " +
                                  std::to_string(version));
    r.build = root.require<std::string>("build", "");
    // Read from the raw value so that the whole unsigned 64-bit range is kept; a seed above the
    // signed maximum is valid.
    if (const Json* seed = root.raw("seed"); seed && seed->is_number_unsigned())
        r.seed = seed->get<std::uint64_t>();
    else
        root.error("seed", seed ? "expected a whole number of 0 or above, got " +
                                      engine::data::describe(*seed)
                                : "missing");
    std::string why;
    const std::string now = root.require<std::string>("now", "");
    if (const auto instant = engine::WallClock::parse(now, &why))
        r.now = *instant;
    else if (root.has("now"))
        root.error("now", why + ", got \"" + now + "\"");
    r.utcOffsetSeconds = root.require<std::int32_t>("utcOffset", 0);
    r.width = root.require<std::int32_t>("width", 0);
    r.height = root.require<std::int32_t>("height", 0);
    // One message covers both dimensions and is filed under "width", even when the height is at
    // fault.
    if (r.width < 16 || r.height < 16 || r.width > 16384 || r.height > 16384)
        root.error("width", "width and height must be from 16 to 16384 pixels");
    r.scene = root.require<std::int32_t>("scene", 0);
    if (r.scene < 0 || r.scene > 3) root.error("scene", "must be from 0 to 3");
    r.setLevel = root.require<std::int32_t>("setLevel", 0);
    r.autoCloseAds = root.require<bool>("autoCloseAds", false);
    const std::string overlay = root.getChoice("overlay", "", {"none", "hidden", "shown"});
    // A text that matches no name leaves the field at its default. The bound of 3 is the length of
    // kOverlayNames.
    for (int i = 0; i < 3; ++i)
        if (overlay == kOverlayNames[i]) r.overlay = static_cast<Recording::Overlay>(i);
    r.deviceMemoryMB = root.require<std::int32_t>("deviceMemoryMB", 0);
    if (r.deviceMemoryMB < 1) root.error("deviceMemoryMB", "must be 1 or above");
    const std::string network = root.getChoice("network", "", {"none", "carrier", "lan"});
    for (const NetworkName& n : kNetworks)
        if (network == n.name) r.reachability = n.reachability;
    r.files = readFiles(root);
    r.store = readStore(root);
    // Three cases are kept apart: an absent field is an error, null means the run had no remote
    // config, and a text, even an empty one, is the config itself.
    if (const Json* config = root.raw("remoteConfig"); !config) {
        root.error("remoteConfig", "missing (null when there was none)");
    } else if (config->is_string()) {
        r.remoteConfig = config->get<std::string>();
    } else if (!config->is_null()) {
        root.error("remoteConfig",
                   "expected a text or null, got " + engine::data::describe(*config));
    }
    r.frameTimes = readFrameTimes(root);
    if (!root.has("events")) root.error("events", "missing");
    r.events = engine::input::readScriptEvents(root, "events");
    // Errors above did not stop the reading, so `r` may be partly filled with fallback values; it
    // is returned only if finish() accepts the document.
    if (!reader.finish("recording")) return std::nullopt;
    return r;
}

}  // namespace

std::string fileHash(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gets this word in place of a hash. It can never equal a real
    // one, which is 16 hex digits.
    if (!in) return "missing";
    std::uint64_t hash = 0xcbf29ce484222325ull;  // 64-bit FNV-1a
    // The stream buffer iterator takes every byte, whitespace included. The cast to unsigned char
    // matters where char is signed: a byte such as 0xff would otherwise widen to all ones and flip
    // the upper bits of the hash.
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
        hash = (hash ^ static_cast<unsigned char>(*it)) * 0x100000001b3ull;
    // 16 hex digits and the terminator; the zero padding keeps the length constant.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

bool writeRecording(const Recording& r, const std::filesystem::path& path, std::string& error) {
    Json files = Json::object();
    for (const auto& [name, hash] : r.files) files[name] = hash;
    std::string network;
    for (const NetworkName& n : kNetworks)
        if (n.reachability == r.reachability) network = n.name;
    Json document{{"format", Recording::kFormat},
                  {"version", Recording::kVersion},
                  {"build", r.build},
                  {"seed", r.seed},
                  {"now", engine::WallClock::format(r.now)},
                  {"utcOffset", r.utcOffsetSeconds},
                  {"width", r.width},
                  {"height", r.height},
                  {"scene", r.scene},
                  {"setLevel", r.setLevel},
                  {"autoCloseAds", r.autoCloseAds},
                  {"overlay", kOverlayNames[static_cast<int>(r.overlay)]},
                  {"deviceMemoryMB", r.deviceMemoryMB},
                  {"network", network},
                  {"files", files},
                  {"store", storeJson(r.store)},
                  {"remoteConfig", r.remoteConfig ? Json(*r.remoteConfig) : Json(nullptr)},
                  {"frameTimes", frameTimesJson(r.frameTimes)}};
    // "run.json" is first written as "run.json.part" in the same directory, so the rename stays
    // within one file system and a failed write leaves an existing recording as it was.
    std::filesystem::path partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        // The header on the first line, then one event a line, each written as it is made: a
        // long run's events never stand in memory as one JSON document.
        std::string header = document.dump();
        // Without its brace the object stays open, and "events" is appended as its last field. The
        // leading comma relies on the document having other fields.
        header.pop_back();  // the closing brace
        out << header << ",\n\"events\": [";
        // The first event follows a bare newline and later ones a comma and newline, so no comma
        // trails; with no events the array holds only whitespace.
        const char* separator = "\n";
        for (const engine::input::ScriptEntry& entry : r.events.entries()) {
            out << separator << engine::input::scriptEntryJson(entry).dump();
            separator = ",\n";
        }
        out << "\n]}\n";
        // Closing flushes what is still buffered, so a full disk shows up in the test below. The
        // file must also be closed before it is removed or renamed.
        out.close();
        if (!out) {
            error = "cannot write " + partial.string();
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        error = "cannot put " + path.string() + " in place: " + ec.message();
        // `ec` is reused here, which is why the message is built first.
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

// One reader serves both steps, so errors from reading the file and from checking its fields
// collect in the same place.
std::optional<Recording> loadRecording(const std::filesystem::path& path) {
    JsonReader reader(path.string());
    reader.readFile(path);
    return readRecording(reader);
}

}  // namespace app

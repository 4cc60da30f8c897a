/*
 * Builds timelines of scripted device input, through chained calls or from JSON, and writes them
 * back as JSON. The chained calls share a current clock and moment, set by at or atFrame and
 * stamped on the entries that follow. Loading runs from a JsonReader through readScriptEvents and
 * readEntry to readAction; a bad entry reports its problems and is left out, and the reader's
 * finish then decides whether the script as a whole is refused. Writing goes through entryJson,
 * which has to use the same type and field names that readAction accepts, or a saved script would
 * not load again.
 */
#include "engine/input/input_script.h"

#include <array>
#include <cstdint>

#include "engine/data/json_reader.h"
#include "engine/input/script_json.h"

namespace engine::input {

// Moves the moment for later entries without adding one. The time counts from the script's start,
// not from the previous at, so at(1).at(1.5) means 1.5 seconds; a negative time becomes 0.
InputScript& InputScript::at(double seconds) {
    clock_ = ScriptEntry::Clock::Seconds;
    at_ = seconds < 0 ? 0 : seconds;
    return *this;
}

// Shares at_ with the seconds clock, so clock_ has to change along with it: 120 means frame 120 or
// 120 seconds depending on it. Negative frames become 0.
InputScript& InputScript::atFrame(long frame) {
    clock_ = ScriptEntry::Clock::Frame;
    at_ = frame < 0 ? 0 : static_cast<double>(frame);
    return *this;
}

// Stamps the action with the current clock and moment. Several calls after one at therefore share
// that moment and keep the order in which they were made.
InputScript& InputScript::push(ScriptedAction action) {
    entries_.push_back({clock_, at_, std::move(action)});
    return *this;
}

// The entry brings its own clock and time, and clock_ and at_ stay as they were. A keyDown chained
// after it still lands at the moment last set by at or atFrame.
InputScript& InputScript::add(ScriptEntry entry) {
    entries_.push_back(std::move(entry));
    return *this;
}

InputScript& InputScript::keyDown(Key key) {
    return push(ScriptedKey{key, true});
}
InputScript& InputScript::keyUp(Key key) {
    return push(ScriptedKey{key, false});
}
InputScript& InputScript::buttonDown(GamepadButton b) {
    return push(ScriptedButton{b, true});
}
InputScript& InputScript::buttonUp(GamepadButton b) {
    return push(ScriptedButton{b, false});
}
InputScript& InputScript::axis(GamepadAxis a, float value) {
    return push(ScriptedAxis{a, value});
}
// Becomes two axis entries at the same moment, x first, because an action carries a single axis. A
// script built with one stick call holds two entries.
InputScript& InputScript::stick(GamepadAxis xAxis, GamepadAxis yAxis, Vec2 value) {
    push(ScriptedAxis{xAxis, value.x});
    return push(ScriptedAxis{yAxis, value.y});
}
InputScript& InputScript::touchDown(int fingerId, Vec2 position) {
    return push(ScriptedTouch{fingerId, PointerPhase::Down, position});
}
InputScript& InputScript::touchMove(int fingerId, Vec2 position) {
    return push(ScriptedTouch{fingerId, PointerPhase::Move, position});
}
InputScript& InputScript::touchUp(int fingerId, Vec2 position) {
    return push(ScriptedTouch{fingerId, PointerPhase::Up, position});
}
// An absent delta stays absent in the entry. It is worked out at playback from where the mouse is
// then, which is not known while the script is being built.
InputScript& InputScript::mouseMove(Vec2 position, std::optional<Vec2> delta) {
    return push(ScriptedMouseMove{position, delta});
}
InputScript& InputScript::mouseButton(int pointerId, bool down, Vec2 position) {
    return push(ScriptedMouseButton{pointerId, down, position});
}
InputScript& InputScript::click(std::string objectName) {
    return push(ScriptedClick{std::move(objectName)});
}

namespace {

using data::Json;
using data::JsonObject;
using data::JsonReader;

// getChoice accepts just these names, and readAction treats whatever matches none of its branches
// as mouseDown or mouseUp. A new event type needs both a name here, with the array size raised,
// and a branch there.
constexpr std::array<std::string_view, 16> kEventTypes{
    "keyDown",    "keyUp",   "buttonDown", "buttonUp",  "axis",    "touchDown",
    "touchMove",  "touchUp", "mouseMove",  "mouseDown", "mouseUp", "release",
    "screenSize", "click",   "focus",      "pause"};

// The match is exact, so "left" is not accepted; the empty result makes named report an unknown
// mouse button.
std::optional<int> mousePointerFromName(std::string_view name) {
    if (name == "Left") return kMouseLeftPointerId;
    if (name == "Right") return kMouseRightPointerId;
    if (name == "Middle") return kMouseMiddlePointerId;
    return std::nullopt;
}

// The reverse of mousePointerFromName. An id that is neither right nor middle is written as
// "Left".
std::string_view mousePointerName(int pointerId) {
    if (pointerId == kMouseRightPointerId) return "Right";
    if (pointerId == kMouseMiddlePointerId) return "Middle";
    return "Left";
}

// The bool is the gamepadOnly flag of ScriptedRelease, which is why "all" gives false. Empty means
// the name is unknown, which is a different thing from false.
std::optional<bool> releaseFromName(std::string_view name) {
    if (name == "all") return false;
    if (name == "gamepad") return true;
    return std::nullopt;
}

// The field as T; nullopt once a problem (missing, wrong type, out of range) is reported.
template <class T>
std::optional<T> required(const JsonObject& entry, std::string_view field) {
    // A null pointer here means the field is absent. The conversion is done by hand because the
    // fallback value require takes could not be told apart from a real 0, false or empty text in
    // the file.
    const Json* value = entry.raw(field);
    std::string problem;
    std::optional<T> converted = value ? data::convert<T>(*value, problem) : std::nullopt;
    if (!converted) entry.require<T>(field, T{});  // reports why
    return converted;
}

// The field's name turned into a value by `parse`; nullopt once an error is reported.
template <class T>
std::optional<T> named(const JsonObject& entry, std::string_view field,
                       std::optional<T> (*parse)(std::string_view), std::string_view kind) {
    // A missing field or one that is not a string has been reported by required at this point, so
    // the early return adds no second error.
    const auto name = required<std::string>(entry, field);
    if (!name) return std::nullopt;
    // This tests whether a value was found, not the value itself, so a parsed false still counts
    // as success. Past this line the field is known to exist, which the error text relies on when
    // it dereferences raw(field).
    if (auto parsed = parse(*name)) return parsed;
    // The name as JSON text, so whatever the file holds reads back escaped on one log line.
    entry.error(field, "unknown " + std::string(kind) + " " + entry.raw(field)->dump());
    return std::nullopt;
}

// Seconds stay doubles: "time": 0.1 has to be the same moment as at(0.1) in code.
std::optional<double> readSeconds(const JsonObject& entry) {
    // The caller must have checked that "time" exists, as readEntry does, because the pointer from
    // raw is dereferenced without a test.
    const Json& value = *entry.raw("time");
    if (!value.is_number()) {
        entry.error("time", "expected a number, got " + data::describe(value));
        return std::nullopt;
    }
    const double seconds = value.get<double>();
    if (seconds < 0) {
        entry.error("time", "must be 0 or above, got " + value.dump());
        return std::nullopt;
    }
    return seconds;
}

// Reads a 32-bit integer and widens it to the double that ScriptEntry::at holds. A double
// represents each 32-bit integer exactly, so comparing frame numbers later loses nothing.
std::optional<double> readFrame(const JsonObject& entry) {
    const auto frame = required<std::int32_t>(entry, "frame");
    if (!frame) return std::nullopt;
    if (*frame < 0) {
        entry.error("frame", "must be 0 or above, got " + std::to_string(*frame));
        return std::nullopt;
    }
    return static_cast<double>(*frame);
}

std::optional<Vec2> readPoint(const JsonObject& entry, std::string_view xField,
                              std::string_view yField) {
    // Both fields are read before either is tested, so an entry lacking x and y gets both problems
    // logged in one load.
    const auto x = required<float>(entry, xField);
    const auto y = required<float>(entry, yField);
    if (!x || !y) return std::nullopt;
    return Vec2{*x, *y};
}

// Expects a type out of kEventTypes. Each branch lists the fields its type may carry, reads them,
// and returns nullopt once a problem is reported. "time" and "frame" are in each list because
// readEntry deals with them, not this function.
std::optional<ScriptedAction> readAction(const JsonObject& entry, const std::string& type) {
    if (type == "keyDown" || type == "keyUp") {
        entry.allowOnly({"time", "frame", "type", "key"});
        const auto key = named<Key>(entry, "key", keyFromName, "key");
        if (!key) return std::nullopt;
        return ScriptedKey{*key, type == "keyDown"};
    }
    if (type == "buttonDown" || type == "buttonUp") {
        entry.allowOnly({"time", "frame", "type", "button"});
        const auto button = named<GamepadButton>(entry, "button", buttonFromName, "gamepad button");
        if (!button) return std::nullopt;
        return ScriptedButton{*button, type == "buttonDown"};
    }
    if (type == "axis") {
        entry.allowOnly({"time", "frame", "type", "axis", "value"});
        const auto axis = named<GamepadAxis>(entry, "axis", axisFromName, "axis");
        auto value = required<float>(entry, "value");
        // Put as a negated range test so that a NaN, which fails both comparisons, is refused as
        // well. A value of 1.5 is reported and then reset, which makes the shared check below drop
        // the entry.
        if (value && !(*value >= -1 && *value <= 1)) {
            entry.error("value", "must be from -1 to 1, got " + data::formatNumber(*value));
            value.reset();
        }
        if (!axis || !value) return std::nullopt;
        return ScriptedAxis{*axis, *value};
    }
    if (type == "touchDown" || type == "touchMove" || type == "touchUp") {
        entry.allowOnly({"time", "frame", "type", "finger", "x", "y"});
        const PointerPhase phase = type == "touchDown"   ? PointerPhase::Down
                                   : type == "touchMove" ? PointerPhase::Move
                                                         : PointerPhase::Up;
        // value_or rather than a reset optional: GCC's -O2 flow analysis misreads the latter.
        const std::optional<std::int32_t> finger = required<std::int32_t>(entry, "finger");
        // -1 stands in for a finger that could not be read and fails the range test by itself.
        const int fingerId = finger.value_or(-1);
        const bool fingerValid = fingerId >= 0 && fingerId <= 1000;
        // Only a finger that was read is reported here, since required has logged a missing one.
        // Finger 1001 gives this error; an absent finger becomes -1 and passes silently to the
        // return below, after the position has been checked too.
        if (finger && !fingerValid)
            entry.error("finger", "must be from 0 to 1000, got " + std::to_string(fingerId));
        const auto position = readPoint(entry, "x", "y");
        if (!fingerValid || !position) return std::nullopt;
        return ScriptedTouch{fingerId, phase, *position};
    }
    if (type == "mouseMove") {
        entry.allowOnly({"time", "frame", "type", "x", "y", "dx", "dy"});
        const auto position = readPoint(entry, "x", "y");
        // Without dx and dy the move is the one from the previous mouse position.
        std::optional<Vec2> delta;
        // Either field makes both compulsory: an entry with dx alone is refused because readPoint
        // reports dy as missing.
        if (entry.has("dx") || entry.has("dy")) {
            delta = readPoint(entry, "dx", "dy");
            if (!delta) return std::nullopt;
        }
        if (!position) return std::nullopt;
        return ScriptedMouseMove{*position, delta};
    }
    if (type == "release") {
        entry.allowOnly({"time", "frame", "type", "device"});
        const auto gamepadOnly = named<bool>(entry, "device", releaseFromName, "device");
        // Tests for a recognised name, not for true: "all" gives an optional holding false, and
        // that has to get through.
        if (!gamepadOnly) return std::nullopt;
        return ScriptedRelease{*gamepadOnly};
    }
    if (type == "screenSize") {
        entry.allowOnly({"time", "frame", "type", "width", "height"});
        const auto size = readPoint(entry, "width", "height");
        if (!size) return std::nullopt;
        if (!(size->x > 0 && size->y > 0)) {
            // The field name is left blank because the problem concerns width and height together.
            entry.error("", "width and height must be above 0");
            return std::nullopt;
        }
        return ScriptedScreenSize{*size};
    }
    if (type == "click") {
        entry.allowOnly({"time", "frame", "type", "object"});
        auto object = required<std::string>(entry, "object");
        if (object && object->empty()) {
            entry.error("object", "must name an object");
            object.reset();
        }
        if (!object) return std::nullopt;
        return ScriptedClick{*std::move(object)};
    }
    if (type == "focus" || type == "pause") {
        // The two types differ just in their field and kind: "pause" with "paused": true becomes
        // Kind::Pause with on set.
        const bool focus = type == "focus";
        const std::string_view field = focus ? "focused" : "paused";
        entry.allowOnly({"time", "frame", "type", field});
        const auto on = required<bool>(entry, field);
        if (!on) return std::nullopt;
        return ScriptedAppEvent{
            focus ? ScriptedAppEvent::Kind::Focus : ScriptedAppEvent::Kind::Pause, *on};
    }
    // mouseDown, mouseUp
    entry.allowOnly({"time", "frame", "type", "button", "x", "y"});
    // Starts as the left button, which is what an entry without "button" means. A name that is not
    // recognised replaces it with nullopt, so a misspelt button is refused and does not turn into
    // a left click.
    std::optional<int> pointerId = kMouseLeftPointerId;
    if (entry.has("button"))
        pointerId = named<int>(entry, "button", mousePointerFromName, "mouse button");
    const auto position = readPoint(entry, "x", "y");
    if (!pointerId || !position) return std::nullopt;
    return ScriptedMouseButton{*pointerId, type == "mouseDown", *position};
}

std::optional<ScriptEntry> readEntry(const JsonObject& entry) {
    ScriptEntry out;
    std::optional<double> at;
    // The two answers are equal when both fields are present and when neither is, so one
    // comparison catches both mistakes. Reading goes on with at left empty, so that problems in
    // the rest of the entry are logged as well.
    if (entry.has("time") == entry.has("frame")) {
        entry.error("", "needs exactly one of \"time\" and \"frame\"");
    } else if (entry.has("time")) {
        out.clock = ScriptEntry::Clock::Seconds;
        at = readSeconds(entry);
    } else {
        out.clock = ScriptEntry::Clock::Frame;
        at = readFrame(entry);
    }
    // Only the success of this read matters: it ends the entry when the type is missing or not a
    // string, leaving getChoice to judge the word itself.
    if (!required<std::string>(entry, "type")) return std::nullopt;
    const std::string type = entry.getChoice("type", "", kEventTypes);
    if (type.empty()) return std::nullopt;  // reported by getChoice
    // The action is read even when the time was bad, and both are tested together afterwards. An
    // entry with a negative time and an unknown key thus reports both.
    const auto action = readAction(entry, type);
    if (!at || !action) return std::nullopt;
    out.at = *at;
    out.action = *action;
    return out;
}

// Every problem of the file is logged before it is refused.
std::optional<InputScript> readScript(JsonReader& reader) {
    InputScript script = readScriptEvents(reader.rootOrBareArray("events"), "events");
    // readScriptEvents leaves out the entries it could not read, so this check is what prevents a
    // script with gaps from being returned as if it were whole.
    if (!reader.finish("input script")) return std::nullopt;
    return script;
}

// Floats are written through double, which holds each one exactly, so they read back the same.
Json point(Json entry, std::string_view xField, std::string_view yField, Vec2 p) {
    // The object is passed in by value and handed back, so callers move theirs in and assign the
    // result, keeping the fields already set.
    entry[std::string(xField)] = static_cast<double>(p.x);
    entry[std::string(yField)] = static_cast<double>(p.y);
    return entry;
}

// The mirror of readEntry and readAction: a field renamed in one has to be renamed in the other.
Json entryJson(const ScriptEntry& e) {
    Json out = Json::object();
    if (e.clock == ScriptEntry::Clock::Frame)
        out["frame"] = static_cast<std::int64_t>(e.at);
    else
        out["time"] = e.at;
    // The chain of type tests has no final else, so a new kind of ScriptedAction would still
    // compile here but be written without a "type". It needs its own branch.
    std::visit(
        [&out](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, ScriptedKey>) {
                out["type"] = a.down ? "keyDown" : "keyUp";
                out["key"] = std::string(keyName(a.key));
            } else if constexpr (std::is_same_v<T, ScriptedButton>) {
                out["type"] = a.down ? "buttonDown" : "buttonUp";
                out["button"] = std::string(buttonName(a.button));
            } else if constexpr (std::is_same_v<T, ScriptedAxis>) {
                out["type"] = "axis";
                out["axis"] = std::string(axisName(a.axis));
                out["value"] = static_cast<double>(a.value);
            } else if constexpr (std::is_same_v<T, ScriptedTouch>) {
                out["type"] = a.phase == PointerPhase::Down   ? "touchDown"
                              : a.phase == PointerPhase::Move ? "touchMove"
                                                              : "touchUp";
                out["finger"] = a.fingerId;
                out = point(std::move(out), "x", "y", a.position);
            } else if constexpr (std::is_same_v<T, ScriptedMouseMove>) {
                out["type"] = "mouseMove";
                out = point(std::move(out), "x", "y", a.position);
                // dx and dy are left out when there is no delta, and readAction turns their
                // absence back into an empty one. Writing zeros would change the meaning to a move
                // with no motion.
                if (a.delta) out = point(std::move(out), "dx", "dy", *a.delta);
            } else if constexpr (std::is_same_v<T, ScriptedMouseButton>) {
                out["type"] = a.down ? "mouseDown" : "mouseUp";
                out["button"] = std::string(mousePointerName(a.pointerId));
                out = point(std::move(out), "x", "y", a.position);
            } else if constexpr (std::is_same_v<T, ScriptedRelease>) {
                out["type"] = "release";
                out["device"] = a.gamepadOnly ? "gamepad" : "all";
            } else if constexpr (std::is_same_v<T, ScriptedScreenSize>) {
                out["type"] = "screenSize";
                out = point(std::move(out), "width", "height", a.pixels);
            } else if constexpr (std::is_same_v<T, ScriptedClick>) {
                out["type"] = "click";
                out["object"] = a.object;
            } else if constexpr (std::is_same_v<T, ScriptedAppEvent>) {
                const bool focus = a.kind == ScriptedAppEvent::Kind::Focus;
                out["type"] = focus ? "focus" : "pause";
                // The field name follows the kind, matching what readAction requires: "focused"
                // for focus and "paused" for pause.
                out[focus ? "focused" : "paused"] = a.on;
            }
        },
        e.action);
    return out;
}

}  // namespace

// Entries that fail to read are skipped after being reported, so the result can be shorter than
// the array. A caller has to ask the reader about errors before relying on it, as readScript does.
// Good entries go in through add and keep their own clocks.
InputScript readScriptEvents(const data::JsonObject& object, std::string_view field) {
    InputScript script;
    for (const JsonObject& entry : object.objects(field)) {
        if (auto read = readEntry(entry)) script.add(*std::move(read));
    }
    return script;
}

// Gives the bare array in entry order; toJson puts it under "events".
data::Json scriptEventsJson(const InputScript& script) {
    Json events = Json::array();
    for (const ScriptEntry& e : script.entries()) events.push_back(entryJson(e));
    return events;
}

data::Json scriptEntryJson(const ScriptEntry& entry) {
    return entryJson(entry);
}

std::string InputScript::toJson() const {
    // The inner braces form a key and value pair, which makes the result an object with one
    // member.
    return Json{{"events", scriptEventsJson(*this)}}.dump();
}

// The source name goes to the reader for its messages. The outcome of read is not tested here:
// readScript runs either way, and finish has the last word.
std::optional<InputScript> InputScript::fromJson(std::string_view text,
                                                 std::string_view sourceName) {
    JsonReader reader{std::string(sourceName)};
    reader.read(text);
    return readScript(reader);
}

// Takes the same route as fromJson, with the path serving as the source name in the log.
std::optional<InputScript> InputScript::loadFile(const std::filesystem::path& path) {
    JsonReader reader(path.string());
    reader.readFile(path);
    return readScript(reader);
}

}  // namespace engine::input

#include "engine/input/input_script.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

namespace engine::input {

InputScript& InputScript::at(double seconds) {
    clock_ = ScriptEntry::Clock::Seconds;
    at_ = seconds < 0 ? 0 : seconds;
    return *this;
}

InputScript& InputScript::atFrame(long frame) {
    clock_ = ScriptEntry::Clock::Frame;
    at_ = frame < 0 ? 0 : static_cast<double>(frame);
    return *this;
}

InputScript& InputScript::push(ScriptedAction action) {
    entries_.push_back({clock_, at_, std::move(action)});
    return *this;
}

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
InputScript& InputScript::mouseMove(Vec2 position, std::optional<Vec2> delta) {
    return push(ScriptedMouseMove{position, delta});
}
InputScript& InputScript::mouseButton(int pointerId, bool down, Vec2 position) {
    return push(ScriptedMouseButton{pointerId, down, position});
}

namespace {

using nlohmann::json;

// Collects the first error of an entry; the message names the source, entry and field.
class EntryReader {
  public:
    EntryReader(const json& entry, std::string_view source, std::size_t index)
        : entry_(entry), source_(source), index_(index) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    void fail(std::string_view field, const std::string& what) {
        if (!ok()) return;
        std::ostringstream out;
        out << "input script " << source_ << ": events[" << index_ << "]";
        if (!field.empty()) out << '.' << field;
        out << ": " << what;
        error_ = out.str();
    }
    bool has(const char* field) const { return entry_.contains(field); }

    std::string text(const char* field) {
        if (!has(field)) {
            fail(field, "missing");
            return {};
        }
        if (!entry_[field].is_string()) {
            fail(field, "must be a string");
            return {};
        }
        return entry_[field].get<std::string>();
    }
    double number(const char* field) {
        if (!has(field)) {
            fail(field, "missing");
            return 0;
        }
        if (!entry_[field].is_number()) {
            fail(field, "must be a number");
            return 0;
        }
        return entry_[field].get<double>();
    }
    Vec2 point() { return {static_cast<float>(number("x")), static_cast<float>(number("y"))}; }
    template <class T, class Parse>
    T named(const char* field, Parse parse, const char* kind) {
        std::string name = text(field);
        if (!ok()) return T{};
        if (auto value = parse(name)) return *value;
        fail(field, "unknown " + std::string(kind) + " \"" + name + "\"");
        return T{};
    }

  private:
    const json& entry_;
    std::string_view source_;
    std::size_t index_;
    std::string error_;
};

std::optional<int> mousePointerFromName(std::string_view name) {
    if (name == "Left") return kMouseLeftPointerId;
    if (name == "Right") return kMouseRightPointerId;
    if (name == "Middle") return kMouseMiddlePointerId;
    return std::nullopt;
}

std::optional<ScriptEntry> readEntry(const json& entry, EntryReader& r) {
    if (!entry.is_object()) {
        r.fail("", "must be an object");
        return std::nullopt;
    }
    ScriptEntry out;
    if (r.has("time") == r.has("frame")) {
        r.fail("", "needs exactly one of \"time\" and \"frame\"");
        return std::nullopt;
    }
    if (r.has("time")) {
        out.clock = ScriptEntry::Clock::Seconds;
        out.at = r.number("time");
        if (r.ok() && !(out.at >= 0)) r.fail("time", "must be >= 0");
    } else {
        out.clock = ScriptEntry::Clock::Frame;
        const json& frame = entry["frame"];
        if (!frame.is_number_integer() || frame.get<long long>() < 0)
            r.fail("frame", "must be a whole number >= 0");
        else
            out.at = static_cast<double>(frame.get<long long>());
    }
    std::string type = r.text("type");
    if (!r.ok()) return std::nullopt;

    if (type == "keyDown" || type == "keyUp") {
        out.action = ScriptedKey{r.named<Key>("key", keyFromName, "key"), type == "keyDown"};
    } else if (type == "buttonDown" || type == "buttonUp") {
        out.action =
            ScriptedButton{r.named<GamepadButton>("button", buttonFromName, "gamepad button"),
                           type == "buttonDown"};
    } else if (type == "axis") {
        auto axis = r.named<GamepadAxis>("axis", axisFromName, "axis");
        double value = r.number("value");
        if (r.ok() && !(value >= -1 && value <= 1)) r.fail("value", "must be within -1..1");
        out.action = ScriptedAxis{axis, static_cast<float>(value)};
    } else if (type == "touchDown" || type == "touchMove" || type == "touchUp") {
        const PointerPhase phase = type == "touchDown"   ? PointerPhase::Down
                                   : type == "touchMove" ? PointerPhase::Move
                                                         : PointerPhase::Up;
        int finger = 0;
        if (!r.has("finger"))
            r.fail("finger", "missing");
        else if (!entry["finger"].is_number_integer() || entry["finger"].get<long long>() < 0 ||
                 entry["finger"].get<long long>() > 1000)
            r.fail("finger", "must be a whole number from 0 to 1000");
        else
            finger = entry["finger"].get<int>();
        out.action = ScriptedTouch{finger, phase, r.point()};
    } else if (type == "mouseMove") {
        ScriptedMouseMove move{r.point(), std::nullopt};
        if (r.has("dx") || r.has("dy"))
            move.delta =
                Vec2{static_cast<float>(r.number("dx")), static_cast<float>(r.number("dy"))};
        out.action = move;
    } else if (type == "mouseDown" || type == "mouseUp") {
        int pointerId = kMouseLeftPointerId;
        if (r.has("button"))
            pointerId = r.named<int>("button", mousePointerFromName, "mouse button");
        out.action = ScriptedMouseButton{pointerId, type == "mouseDown", r.point()};
    } else {
        r.fail("type", "unknown event type \"" + type + "\"");
    }
    if (!r.ok()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<InputScript> InputScript::fromJson(std::string_view text,
                                                 std::string_view sourceName) {
    json document = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        log::error("input script " + std::string(sourceName) + ": not valid JSON");
        return std::nullopt;
    }
    const json* events = &document;
    if (document.is_object()) {
        if (!document.contains("events")) {
            log::error("input script " + std::string(sourceName) + ": events: missing");
            return std::nullopt;
        }
        events = &document["events"];
    }
    if (!events->is_array()) {
        log::error("input script " + std::string(sourceName) + ": events: must be an array");
        return std::nullopt;
    }
    InputScript script;
    for (std::size_t i = 0; i < events->size(); ++i) {
        EntryReader reader((*events)[i], sourceName, i);
        auto entry = readEntry((*events)[i], reader);
        if (!entry) {
            log::error(reader.error());
            return std::nullopt;
        }
        script.add(std::move(*entry));
    }
    return script;
}

std::optional<InputScript> InputScript::loadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        log::error("input script " + path.string() + ": cannot be opened");
        return std::nullopt;
    }
    std::ostringstream content;
    content << file.rdbuf();
    return fromJson(content.str(), path.string());
}

}  // namespace engine::input

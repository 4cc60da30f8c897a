#include "engine/data/json_parse.h"

#include <functional>
#include <map>
#include <stdexcept>

namespace engine::data {

namespace {

struct NestingTooDeep : std::runtime_error {
    NestingTooDeep()
        : std::runtime_error("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels") {}
};

// Parse callback that follows where the parser is and records every key seen twice in one object.
class RepeatedKeyFinder {
public:
    explicit RepeatedKeyFinder(std::vector<RepeatedKey>& repeats) : repeats_(&repeats) {}

    bool operator()(int /*depth*/, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                countElement();
                if (frames_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
                    throw NestingTooDeep();
                }
                frames_.push_back(Frame{.isArray = event == Json::parse_event_t::array_start});
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                if (!frames_.empty()) frames_.pop_back();
                break;
            case Json::parse_event_t::key:
                onKey(parsed.get<std::string>());
                break;
            case Json::parse_event_t::value:
                countElement();
                break;
        }
        return true;
    }

private:
    struct Frame {
        bool isArray = false;
        std::size_t elements = 0;         // arrays: elements begun so far
        std::string key;                  // objects: the key being read
        std::map<std::string, int> seen;  // objects: how often each key occurred
    };

    void countElement() {
        if (!frames_.empty() && frames_.back().isArray) ++frames_.back().elements;
    }

    void onKey(std::string key) {
        Frame& object = frames_.back();
        object.key = key;
        // Reported once per key and object, however often it repeats.
        if (++object.seen[key] != 2) return;
        RepeatedKey repeat;
        repeat.key = std::move(key);
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
            const Frame& frame = frames_[i];
            if (frame.isArray) {
                repeat.object /= frame.elements - 1;
                repeat.path += "[" + std::to_string(frame.elements - 1) + "]";
            } else {
                repeat.object /= frame.key;
                repeat.path += (repeat.path.empty() ? "" : ".") + frame.key;
            }
        }
        repeats_->push_back(std::move(repeat));
    }

    std::vector<Frame> frames_;
    std::vector<RepeatedKey>* repeats_;
};

// nlohmann's text without its "[json.exception.parse_error.101] " tag.
std::string withoutTag(std::string_view what) {
    const auto tagEnd = what.find("] ");
    return std::string(tagEnd == std::string_view::npos ? what : what.substr(tagEnd + 2));
}

}  // namespace

ParsedJson parseJson(std::string_view text) {
    ParsedJson result;
    RepeatedKeyFinder finder(result.repeats);
    try {
        result.document = Json::parse(text.begin(), text.end(), std::ref(finder));
    } catch (const Json::exception& e) {
        // parse_error, and also out_of_range for a number too large for a double ("1e400").
        result.problem = withoutTag(e.what());
    } catch (const NestingTooDeep& e) {
        result.problem = e.what();
    }
    if (!result.document) result.repeats.clear();
    return result;
}

}  // namespace engine::data

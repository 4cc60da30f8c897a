/*
 * Turns pause spans into one time-ordered list of pause and resume edges and plays it against the
 * run's unscaled time. Text is parsed into spans first, the constructor splits and sorts them, and
 * each frame the due edges are taken off the front. An edge that changes the paused state is
 * passed to the input system, the audio system and the world.
 */
#include "app/scripted_pause.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"

namespace app {
namespace {

std::optional<double> parseSeconds(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // from_chars also accepts "inf" and "nan", and a NaN time would break the ordering the sort
    // relies on.
    if (!std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<PauseSpan> parsePauseSpan(const std::string& text) {
    const std::string_view all(text);
    const std::size_t colon = all.find(':');
    PauseSpan span;
    // Without a colon the count is npos, so the whole text is the start time; "12:" is refused
    // because its empty duration does not parse.
    const std::optional<double> at = parseSeconds(all.substr(0, colon));
    if (!at) return std::nullopt;
    span.at = *at;
    if (colon != std::string_view::npos) {
        const std::optional<double> duration = parseSeconds(all.substr(colon + 1));
        if (!duration) return std::nullopt;
        span.duration = *duration;
    }
    return span;
}

ScriptedPause::ScriptedPause(std::vector<PauseSpan> spans) {
    for (const PauseSpan& span : spans) {
        edges_.push_back({span.at, true});
        edges_.push_back({span.at + span.duration, false});
    }
    // A resume due at the same moment as the next pause comes first.
    std::stable_sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) {
        // Spans 5:2 and 7:1 resume at 7 and pause again at once; the other order would lose the
        // second pause.
        return a.at < b.at || (a.at == b.at && !a.pause && b.pause);
    });
}

void ScriptedPause::platformEvents(engine::World& world) {
    const double now = world.time().unscaledTime;
    // A long frame can pass several edges, and they fire in order within it.
    while (next_ < edges_.size() && edges_[next_].at <= now) {
        const bool pause = edges_[next_++].pause;
        if (pause == paused_) continue;  // overlapping spans: one pause, ended by the first resume
        paused_ = pause;
        engine::log::info(pause ? "The app goes to the background (--pause-at)"
                                : "The app comes back from the background (--pause-at)");
        if (auto* input = world.system<engine::input::InputSystem>())
            input->record(engine::input::ScriptedAppEvent{
                engine::input::ScriptedAppEvent::Kind::Pause, pause});
        if (auto* audio = world.system<engine::audio::AudioSystem>()) audio->setPaused(pause);
        world.sendApplicationPause(pause);
    }
}

}  // namespace app

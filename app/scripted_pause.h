#pragma once
// Scripted trips to the background for runs without a window (--pause-at): at each given run
// time the app is paused, and resumed after the given duration, as if the player had switched
// away and back. Times are unscaled run seconds, so a frozen game (an ad on screen) still comes
// back.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/core/world.h"

namespace app {

struct PauseSpan {
    double at = 0;           // run seconds
    double duration = 1.0;   // seconds in the background
    bool operator==(const PauseSpan&) const = default;
};

// "SECONDS" or "SECONDS:DURATION" (both non-negative; the duration 1 s when not given). Returns
// nullopt for anything else.
std::optional<PauseSpan> parsePauseSpan(const std::string& text);

class ScriptedPause final : public engine::System {
public:
    explicit ScriptedPause(std::vector<PauseSpan> spans);

    // After the window's events, before the posted callbacks and everything else of the frame.
    engine::SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(engine::SystemPhase::PlatformEvents),
                engine::systemOrder::kPlatform + 10};
    }
    void platformEvents(engine::World& world) override;

private:
    struct Edge {
        double at;
        bool pause;
    };
    std::vector<Edge> edges_;  // by time
    std::size_t next_ = 0;
    bool paused_ = false;
};

}  // namespace app

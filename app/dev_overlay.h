#pragma once
// The developer overlay: what the monetisation layer is doing, at a glance, over the game. It
// shows each mediated format's state (not loaded, loading, ready, showing, retry in N s), the
// interstitial countdown, the last five records of the SDK simulators and a graph of the last
// 300 frame times. F3 toggles it in a window; `--overlay` shows it from the first frame (for
// screenshots).
//
// It only reads: the hub's and the countdown's state, the SDK's readiness, the hub's pending
// delayed calls and the mediation SDK's events, to which it listens under its own handler keys.
// It keeps sampling frame times while hidden, so the graph is full when it is opened.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "services/sim/records.h"

namespace app {

// What the overlay knows of one full-screen format.
struct FormatView {
    bool loadStarted = false;        // the hub's loading routine has reached the formats
    bool ready = false;              // the SDK has an ad
    bool showing = false;            // displayed and not yet hidden
    std::optional<double> reloadIn;  // a load the hub will ask for, in seconds
    int failures = 0;                // consecutive load failures seen
};
// "showing", "ready", "retry in N s", "reload in N s", "loading" or "not loaded".
std::string formatStateText(const FormatView& view);
// One record line, shortened: "12.345 mediation event interstitial.loaded".
std::string recordText(const services::sim::Json& line);

class DevOverlay : public engine::Component {
public:
    static constexpr int kGraphFrames = 300;
    static constexpr int kRecordLines = 5;

    // Settings, given before it wakes.
    services::sim::Records* records = nullptr;  // null: no record lines
    engine::Ref<engine::GameObject> panel;      // shown or hidden as a whole
    engine::Ref<engine::ui::Text> text;
    std::vector<engine::Ref<engine::ui::Image>> bars;  // oldest first
    float graphHeight = 140;                           // canvas units for kGraphCeilingMs
    float graphCeilingMs = 50;

    void setShown(bool shown);
    bool shown() const { return panel && panel->activeSelf(); }
    const std::string& statusText() const { return status_; }
    const std::deque<float>& frameMilliseconds() const { return frameMs_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    int executionOrder() const override { return 2'000'000; }  // after everything it reads

private:
    struct Tracked {
        bool showing = false;  // displayed and not yet hidden
    };
    struct BannerSeen {
        bool loaded = false;
        int failures = 0;  // since the last load
    };
    void subscribe();
    void refreshText();
    void refreshGraph();

    std::deque<float> frameMs_;
    std::string status_;
    Tracked interstitial_, rewarded_;
    std::map<std::string, BannerSeen> banners_;  // by unit
    bool subscribed_ = false;
};

// The overlay's canvas, drawn over everything, kept across scene loads; hidden unless `shown`.
DevOverlay& installDevOverlay(engine::World& world, services::sim::Records* records, bool shown);

}  // namespace app

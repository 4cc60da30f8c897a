/*
 * Shows ad states, the ad countdown, recent service records and frame times in a panel over the
 * game, with a bar per frame. installDevOverlay builds the elements once and hands them to the
 * component, which then rewrites their text, heights and colours. What is showing and how banners
 * loaded is gathered from mediation events between subscribe and OnDestroy; readiness, retry
 * counts and pending reloads are asked for at each refresh. Update collects frame times even while
 * the panel is hidden but refreshes only while it is shown.
 */
#include "app/dev_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/input_system.h"
#include "engine/render/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_element.h"
#include "game/monetisation/ad_controller.h"
#include "game/monetisation/mediation_handler.h"
#include "services/service_set.h"

namespace app {

namespace ui = engine::ui;
using engine::Vec2;

namespace {

constexpr Vec2 kPanelSize{600, 600};
constexpr float kGraphWidth = 560;
const engine::Color kPanelTint{0, 0, 0, 0.72f};
const engine::Color kGraphBackTint{1, 1, 1, 0.08f};
const engine::Color kFastTint{0.3f, 0.85f, 0.35f, 0.95f};  // within a 60 Hz frame
const engine::Color kSlowTint{0.95f, 0.75f, 0.2f, 0.95f};  // within a 30 Hz frame
const engine::Color kLateTint{0.95f, 0.3f, 0.25f, 0.95f};

// Rounds up, so 0.2 s left reads "1 s" and a wait does not read as zero before it is over.
std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f s", std::ceil(s));
    return text;
}

std::string countdownText(const game::AdController* controller) {
    if (!controller) return "no countdown in this scene";
    switch (controller->CurrentPhase()) {
        case game::AdController::Phase::Waiting:
            return "next in " + seconds(controller->SecondsToCountdown());
        case game::AdController::Phase::CountingDown:
            return "counting down " +
                   game::AdController::CountdownText(controller->CountdownRemaining());
        case game::AdController::Phase::AdsPanelUp:
            return "ads panel up, game frozen";
    }
    // Reached only by a phase value outside the cases above.
    return {};
}

ui::Image& image(engine::GameObject& object, engine::Color color) {
    auto& img = object.addComponent<ui::Image>();
    img.color = color;
    img.raycastTarget = false;  // the overlay never takes a press from the game
    return img;
}

}  // namespace

// The order of the tests is the priority: an ad on screen hides every other state, and a ready one
// hides a pending reload. With 3.2 s to go, 2 failures give "retry in 4 s (failures 2)" and none
// give "reload in 4 s".
std::string formatStateText(const FormatView& view) {
    if (view.showing) return "showing";
    if (view.ready) return "ready";
    if (view.reloadIn) {
        if (view.failures > 0)
            return "retry in " + seconds(*view.reloadIn) + " (failures " +
                   std::to_string(view.failures) + ")";
        return "reload in " + seconds(*view.reloadIn);
    }
    return view.loadStarted ? "loading" : "not loaded";
}

// A key the record lacks falls back to 0 or an empty string, so a partial record still gives a
// line. The time is padded to eight characters, which keeps the columns level: 12.5 becomes "
// 12.500".
std::string recordText(const services::sim::Json& line) {
    char time[32];
    std::snprintf(time, sizeof time, "%8.3f", line.value("t", 0.0));
    return std::string(time) + " " + line.value("service", std::string{}) + " " +
           line.value("type", std::string{}) + " " + line.value("name", std::string{});
}

void DevOverlay::setShown(bool shown) {
    if (panel) panel->setActive(shown);
    // Nothing is refreshed while hidden, so the panel is brought up to date here instead of
    // appearing with old contents.
    if (shown) {
        refreshText();
        refreshGraph();
    }
}

void DevOverlay::Start() {
    subscribe();
}

void DevOverlay::subscribe() {
    services::AdMediation* mediation = services::serviceSet(world()).mediation;
    // Without mediation the flag stays false, so a later call can still subscribe; once it is set,
    // further calls add no second set of handlers.
    if (!mediation || subscribed_) return;
    subscribed_ = true;
    // The handlers hold references to this component's own Tracked members, so they must be
    // removed before it goes away. Both ad kinds can use the same handler names because each has
    // its own events object.
    auto track = [this](services::FullscreenAdEvents& events, Tracked& state) {
        events.displayed.add(
            {this, "DevOverlay.displayed"},
            [&state](const std::string&, const services::AdInfo&) { state.showing = true; });
        events.hidden.add(
            {this, "DevOverlay.hidden"},
            [&state](const std::string&, const services::AdInfo&) { state.showing = false; });
        // An ad that failed to display must not be left marked as showing.
        events.displayFailed.add({this, "DevOverlay.displayFailed"},
                                 [&state](const std::string&, const services::ErrorInfo&,
                                          const services::AdInfo&) { state.showing = false; });
    };
    track(mediation->interstitialEvents(), interstitial_);
    track(mediation->rewardedEvents(), rewarded_);
    auto& banners = mediation->bannerEvents();
    banners.loaded.add({this, "DevOverlay.bannerLoaded"},
                       [this](const std::string& unit, const services::AdInfo&) {
                           // A load clears the failure count, so it counts failures since the last
                           // success: fail, fail, load, fail leaves 1.
                           banners_[unit] = {true, 0};
                       });
    banners.loadFailed.add({this, "DevOverlay.bannerFailed"},
                           [this](const std::string& unit, const services::ErrorInfo&) {
                               // Creates the entry when the unit's first result is a failure.
                               BannerSeen& banner = banners_[unit];
                               banner.loaded = false;
                               ++banner.failures;
                           });
}

// Undoes subscribe. Each owner and name pair must match the one used there, or a handler that
// points into this component would stay behind.
void DevOverlay::OnDestroy() {
    services::AdMediation* mediation = services::serviceSet(world()).mediation;
    if (!mediation || !subscribed_) return;
    for (services::FullscreenAdEvents* events :
         {static_cast<services::FullscreenAdEvents*>(&mediation->interstitialEvents()),
          static_cast<services::FullscreenAdEvents*>(&mediation->rewardedEvents())}) {
        events->displayed.remove({this, "DevOverlay.displayed"});
        events->hidden.remove({this, "DevOverlay.hidden"});
        events->displayFailed.remove({this, "DevOverlay.displayFailed"});
    }
    mediation->bannerEvents().loaded.remove({this, "DevOverlay.bannerLoaded"});
    mediation->bannerEvents().loadFailed.remove({this, "DevOverlay.bannerFailed"});
}

void DevOverlay::Update() {
    if (auto* input = world().system<engine::input::InputSystem>())
        if (input->wasKeyPressedThisFrame(engine::input::Key::F3)) setShown(!shown());
    // Recorded before the check for a hidden panel, so the graph already has its history when it
    // is opened. Unscaled time keeps the figures real while the game is frozen.
    frameMs_.push_back(world().time().unscaledDeltaTime * 1000.0f);
    // One frame comes in per update, so dropping one is enough to hold the limit.
    if (frameMs_.size() > static_cast<std::size_t>(kGraphFrames)) frameMs_.pop_front();
    if (!shown()) return;
    refreshText();
    refreshGraph();
}

void DevOverlay::refreshText() {
    const game::MediationHandler* hub = game::MediationHandler::Instance(world());
    services::AdMediation* mediation = services::serviceSet(world()).mediation;
    std::string out = "ADS";
    if (!hub) {
        out += "\n  no ad hub";
    } else if (hub->IsLowRamDevice()) {
        out += "\n  low-memory device: no mediated ads";
    } else {
        // Joins two sources: the hub knows the failures and the load start, the events tell what
        // is showing. The wait is looked up in the scheduler by the hub's id and method name, so
        // `reloadCall` must be spelled exactly as the hub's scheduled call.
        auto view = [&](bool ready, const Tracked& tracked, int failures, const char* reloadCall) {
            FormatView v;
            v.loadStarted = hub->AdLoadingStarted();
            v.ready = ready;
            v.showing = tracked.showing;
            v.failures = failures;
            v.reloadIn = world().scheduler().secondsToInvoke(hub->id(), reloadCall);
            return formatStateText(v);
        };
        // Without mediation an ad counts as not ready, and its state comes from the remaining
        // fields.
        const bool interReady =
            mediation && mediation->isInterstitialReady(hub->ApplovinInterstitialId);
        const bool rewardReady = mediation && mediation->isRewardedAdReady(hub->ApplovinRewarded);
        out += "\n  interstitial  " + view(interReady, interstitial_,
                                           hub->InterstitialRetryAttempt(), "LoadInterstitialAds");
        out += "\n  rewarded      " +
               view(rewardReady, rewarded_, hub->RewardedRetryAttempt(), "LoadRewardedVideo");
        const std::pair<const std::string*, bool> banners[] = {
            {&hub->ApplovinBannerId, hub->IsBannerShowing()},
            {&hub->ApplovinBannerId2, hub->IsBannerShowing2()}};
        int n = 1;
        for (const auto& [unit, showing] : banners) {
            // Uses find, so a unit that has had no event yet gets no entry just from being
            // displayed.
            const auto found = banners_.find(*unit);
            // The starting value stands until a stronger fact replaces it: showing, then loaded,
            // then failed.
            std::string state = hub->AdLoadingStarted() ? "loading" : "not loaded";
            if (showing)
                state = "showing";
            else if (found != banners_.end() && found->second.loaded)
                state = "loaded";
            else if (found != banners_.end() && found->second.failures > 0)
                state = "failed (failures " + std::to_string(found->second.failures) + ")";
            out += "\n  banner " + std::to_string(n++) + "      " + state;
        }
    }
    std::vector<game::AdController*> controllers =
        world().findObjectsOfType<game::AdController>(true);
    // With several controllers in the world, only the first one found is described.
    out += "\nCOUNTDOWN  " + countdownText(controllers.empty() ? nullptr : controllers.front());
    out += "\nRECORDS";
    // Without a record source the heading stands alone.
    if (records)
        for (const auto& line : records->recent(kRecordLines)) out += "\n  " + recordText(line);
    // setShown can refresh before the first Update has stored a frame; back() and max_element need
    // at least one, so an empty history reads as 0 ms.
    float last = frameMs_.empty() ? 0 : frameMs_.back();
    float worst = frameMs_.empty() ? 0 : *std::max_element(frameMs_.begin(), frameMs_.end());
    char frames[96];
    std::snprintf(frames, sizeof frames, "\nFRAME  %.1f ms, worst %.1f ms of the last %zu", last,
                  worst, frameMs_.size());
    out += frames;
    // Kept in the component as well, so the status exists even when there is no text element to
    // show it.
    status_ = out;
    if (text) text->text = status_;
}

void DevOverlay::refreshGraph() {
    // The newest frame sits at the right end.
    const std::size_t offset = bars.size() - std::min(bars.size(), frameMs_.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        ui::Image* bar = bars[i].get();
        if (!bar) continue;
        const float ms = i < offset ? 0 : frameMs_[i - offset];
        auto* rect = bar->getComponent<ui::RectTransform>();
        // Frames at or above graphCeilingMs fill the full height; half the ceiling gives half the
        // height.
        rect->sizeDelta.y = std::min(1.0f, ms / graphCeilingMs) * graphHeight;
        // Half a millisecond of slack puts the limits near 17.2 and 33.8 ms, so a 17 ms frame
        // still counts as 60 Hz, 20 ms is slow and 34 ms is late.
        bar->color = ms <= 1000.0f / 60.0f + 0.5f   ? kFastTint
                     : ms <= 1000.0f / 30.0f + 0.5f ? kSlowTint
                                                    : kLateTint;
    }
}

DevOverlay& installDevOverlay(engine::World& world, services::sim::Records* records, bool shown) {
    engine::GameObject& root = world.createObject("DevOverlay");
    auto& canvas = root.addComponent<ui::Canvas>();
    canvas.referenceResolution = {1920, 1080};
    canvas.matchWidthOrHeight = 0.5f;
    canvas.sortingOrder = 1000;  // over the game's canvases and the simulated ads
    // Scene loads leave the overlay in place, and with it the frame history and the states
    // gathered from events.
    world.dontDestroyOnLoad(root);

    engine::GameObject& panel = ui::createElement(world, root, "DevOverlayPanel", {0, 1}, {0, 1},
                                                  {0, 1}, {16, -16}, kPanelSize);
    image(panel, kPanelTint);
    // In the 600 by 600 panel this gives a text area of 568 by 388, from 196 to 584 above the
    // bottom edge. The graph ends at 156, so the two do not overlap.
    engine::GameObject& textObject = ui::createElement(world, panel, "DevOverlayText", {0, 0},
                                                       {1, 1}, {0.5f, 0.5f}, {0, 90}, {-32, -212});
    auto& text = textObject.addComponent<ui::Text>();
    text.font = engine::render::defaultFont();
    text.fontSize = 22;
    text.alignment = ui::TextAnchor::UpperLeft;
    text.raycastTarget = false;

    const float graphHeight = 140;
    engine::GameObject& graph =
        ui::createElement(world, panel, "DevOverlayGraph", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 16},
                          {kGraphWidth, graphHeight});
    image(graph, kGraphBackTint);
    std::vector<engine::Ref<ui::Image>> bars;
    const float barWidth = kGraphWidth / DevOverlay::kGraphFrames;
    for (int i = 0; i < DevOverlay::kGraphFrames; ++i) {
        // Pinned to the graph's lower left corner with no height, so refreshGraph makes a bar grow
        // upwards by changing its height alone.
        engine::GameObject& bar = ui::createElement(world, graph, "DevOverlayBar", {0, 0}, {0, 0},
                                                    {0, 0}, {i * barWidth, 0}, {barWidth, 0});
        bars.emplace_back(&image(bar, kFastTint));
    }

    // The component sits on the root, not on the panel it hides, so it can go on reading F3 and
    // collecting frames while the panel is inactive.
    auto& overlay = root.addConfiguredComponent<DevOverlay>([&](DevOverlay& o) {
        o.records = records;
        o.panel = &panel;
        o.text = &text;
        o.bars = std::move(bars);
        o.graphHeight = graphHeight;
    });
    panel.setActive(shown);
    return overlay;
}

}  // namespace app

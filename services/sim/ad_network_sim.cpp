/*
 * Plays out an ad network's loads, shows, clicks and closes as timed callbacks, drawing the
 * outcomes from seeded dice. AdNetworkSim turns each load request into a call record and a
 * scheduled result; the ads and banner views it creates schedule their own events through the
 * shared Core. Core also lists what is on the screen; click() and close() run the action stored
 * there, which posts the event instead of emitting it on the spot. A full-screen ad shows once and
 * leaves by closing or destroy(); a loaded banner view reloads until it is destroyed.
 */
#include "services/sim/ad_network_sim.h"

#include <atomic>
#include <mutex>

#include "services/sim/dice.h"

namespace services::sim {
namespace {

constexpr const char* kService = "adNetwork";
constexpr const char* kDomain = "ads.sim";
// An offline load fails after this fixed delay; only online loads draw their latency from the
// scenario's range.
constexpr double kOfflineFailSeconds = 0.1;

std::string errorMessage(int code) {
    switch (code) {
        case AdErrorCode::kNoFill:
            return "No fill.";
        case AdErrorCode::kNetworkError:
            return "Network error.";
        case AdErrorCode::kInvalidRequest:
            return "Invalid request.";
        case AdErrorCode::kAppIdMissing:
            return "The application identifier is missing.";
        case AdErrorCode::kAdAlreadyUsed:
            return "The ad has already been shown.";
        case AdErrorCode::kAdNotReady:
            return "The ad is not ready.";
        // Covers kInternalError and any code a scenario lists that has no text of its own.
        default:
            return "Internal error.";
    }
}

AdError makeError(int code) {
    return {code, kDomain, errorMessage(code)};
}

// The enum value is the index into the table, so the names must stay in the order of AdPosition's
// values, and a new position needs a name here.
const char* positionName(AdPosition p) {
    static constexpr const char* kNames[] = {"top",         "bottom",       "top left", "top right",
                                             "bottom left", "bottom right", "centre"};
    return kNames[static_cast<int>(p)];
}

}  // namespace

struct AdNetworkSim::Core {
    Core(const NetworkScript& s, SimContext c, std::uint64_t seed)
        : script(s), context(c), dice(seed, 2) {}

    // Every callback of this network goes through here, which puts it on the scenario's callback
    // thread after the delay. A delay of 0 still means a scheduled call, not a direct one.
    void after(double seconds, std::function<void()> call) {
        context.delivery.schedule(seconds, script.callbackThread, std::move(call));
    }
    bool offline() const { return !context.device.internetReachable(); }
    AdValue drawValue(const FormatScript& format) {
        AdValue value;
        // The amount is in millionths of the currency unit, and the cast drops the fraction: a
        // draw of 1234.9 becomes 1234 micros, or 0.001234 units.
        value.valueMicros = static_cast<std::int64_t>(dice.uniform(format.revenueMicros));
        value.precision = AdValue::Precision::Estimated;
        return value;
    }

    // --- the screen: what the network's ads put there
    struct ScreenItem {
        ScreenAd ad;
        std::function<void()> click;
        std::function<void()> close;  // full-screen ads only
    };
    // Gives the item its id, whatever id the caller set, and returns it for removeFromScreen().
    // Ids start at 1 and are not reused, so the ads can keep 0 for "not on the screen".
    std::uint64_t addToScreen(ScreenAd ad, std::function<void()> click,
                              std::function<void()> close) {
        std::lock_guard lock(screenMutex);
        ad.id = nextScreenId++;
        screen.push_back({ad, std::move(click), std::move(close)});
        return ad.id;
    }
    // An id that is not on the screen, 0 included, removes nothing, so callers need not check
    // first.
    void removeFromScreen(std::uint64_t id) {
        std::vector<ScreenItem> gone;  // destroyed outside the lock: they hold their ads
        {
            std::lock_guard lock(screenMutex);
            for (auto it = screen.begin(); it != screen.end();) {
                if (it->ad.id == id) {
                    gone.push_back(std::move(*it));
                    it = screen.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    // Returns a copy of the action, so the caller runs it after the lock is released and it stays
    // valid even if the item is removed meanwhile. The result is empty for an unknown id, and for
    // the close action of a banner, which is stored without one.
    std::function<void()> screenAction(std::uint64_t id, bool close) const {
        std::lock_guard lock(screenMutex);
        for (const ScreenItem& item : screen)
            if (item.ad.id == id) return close ? item.close : item.click;
        return {};
    }

    NetworkScript script;
    SimContext context;
    Dice dice;
    // Atomic because ads are created on the callback thread but freed on whichever thread drops
    // the last pointer.
    std::atomic<std::size_t> liveAds{0};
    // Guards screen and nextScreenId. It is not recursive, so no stored action may be run or
    // destroyed while it is held.
    mutable std::mutex screenMutex;
    std::vector<ScreenItem> screen;
    std::uint64_t nextScreenId = 1;
};

namespace {

// Counts an ad object in its network's liveAds while it exists.
class LiveAd {
public:
    explicit LiveAd(AdNetworkSim::Core& core) : core_(core) { ++core_.liveAds; }
    ~LiveAd() { --core_.liveAds; }
    LiveAd(const LiveAd&) = delete;
    LiveAd& operator=(const LiveAd&) = delete;

private:
    AdNetworkSim::Core& core_;
};

// A loaded app-open ad or interstitial.
template <class Base>
class SimFullScreenAd final : public Base,
                              public std::enable_shared_from_this<SimFullScreenAd<Base>> {
public:
    SimFullScreenAd(std::shared_ptr<AdNetworkSim::Core> core, std::string adUnitId,
                    const FormatScript& format, const char* kind)
        : core_(std::move(core)), adUnitId_(std::move(adUnitId)), format_(format), kind_(kind) {}

    std::string adUnitId() const override { return adUnitId_; }

    // Records the call, then either fails or puts the ad on the screen and schedules its whole
    // life at once. With showSeconds 6, a show at time 10 posts the impression and paid events
    // immediately, a drawn click for 13 and the close for 16.
    void show() override {
        const std::string what = kind_;
        Json fields = {{"adUnit", Records::unitRef(adUnitId_)}};
        // A destroyed ad leaves only the record of the call; no failure event follows, since
        // later() would drop it anyway.
        if (destroyed_.load()) {
            fields["ignored"] = "the ad was destroyed";
            core_->context.records.call(kService, what + ".show", fields);
            return;
        }
        core_->context.records.call(kService, what + ".show", fields);
        auto self = this->shared_from_this();
        // The exchange lets a single call through even when two threads show the same ad. The flag
        // stays set after a failed display too, so a retry on the same object gets kAdAlreadyUsed
        // and a new ad must be loaded.
        if (shown_.exchange(true)) {
            later(0, [self] { self->fail(makeError(AdErrorCode::kAdAlreadyUsed)); });
            return;
        }
        if (core_->dice.chance(format_.displayFailRate)) {
            later(0, [self] { self->fail(makeError(AdErrorCode::kInternalError)); });
            return;
        }
        const AdValue value = core_->drawValue(format_);
        AdNetworkSim::ScreenAd onScreen;
        onScreen.kind = kind_;
        onScreen.fullScreen = true;
        onScreen.closesAt = core_->context.delivery.now() + format_.showSeconds;
        // The item is on the screen before any event is posted. Its actions hold the ad, which
        // holds the core, which holds the screen: a cycle that keeps a showing ad alive until
        // closeNow(), destroy() or the network's destructor removes the item.
        screenId_.store(core_->addToScreen(
            onScreen, [self] { self->later(0, [self] { self->clickNow(); }); },
            [self] { self->later(0, [self] { self->closeNow(); }); }));
        later(0, [self] {
            self->record("impressionRecorded", {});
            self->impression_.emit();
        });
        later(0, [self, value] {
            self->record("paid",
                         {{"valueMicros", value.valueMicros}, {"currency", value.currencyCode}});
            self->paid_.emit(value);
        });
        if (core_->dice.chance(format_.clickRate))
            later(format_.showSeconds * 0.5, [self] { self->clickNow(); });
        later(format_.showSeconds, [self] { self->closeNow(); });
    }

    // Takes the ad off the screen and silences it: events still waiting are dropped by later(), so
    // an ad destroyed while it shows gets no closed event. Repeated calls do nothing and are not
    // recorded.
    void destroy() override {
        if (destroyed_.exchange(true)) return;
        core_->removeFromScreen(screenId_.load());
        core_->context.records.call(kService, std::string(kind_) + ".destroy",
                                    {{"adUnit", Records::unitRef(adUnitId_)}});
    }

private:
    // Tests destroyed_ when the call is due, not when it is scheduled, so destroy() also cancels
    // what is already waiting. The lambda keeps only a raw this; the call passed in must hold
    // self, as those in show() do, or the ad could be freed first.
    void later(double seconds, std::function<void()> call) {
        core_->after(seconds, [this, call = std::move(call)] {
            if (!destroyed_.load()) call();
        });
    }
    void clickNow() {
        // Drops a click that comes due after the close. If the player closes a 6-second ad at
        // second 2, the click drawn for second 3 finds finished_ set.
        if (finished_.load()) return;
        record("clicked", {});
        this->clicked_.emit();
    }
    // The automatic close or the close control, whichever comes first.
    void closeNow() {
        // Both the close control and the timer set in show() arrive here; the exchange lets the
        // first one through, so closed is emitted at most once.
        if (finished_.exchange(true)) return;
        core_->removeFromScreen(screenId_.load());
        if (destroyed_.load()) return;
        record("closed", {});
        this->closed_.emit();
    }
    // Adds the ad unit to the fields and prefixes the event with the ad's kind, as in
    // "interstitial.closed".
    void record(const char* name, Json fields) {
        fields["adUnit"] = Records::unitRef(adUnitId_);
        core_->context.records.event(kService, std::string(kind_) + "." + name, std::move(fields));
    }
    // Handlers get a pointer to an error that lives only until emit() returns, so one that needs
    // it later must copy it. No impression, paid or closed event follows a failed show.
    void fail(const AdError& error) {
        record("failedToShow", {{"code", error.code}, {"message", error.message}});
        this->failed_.emit(&error);
    }

    std::shared_ptr<AdNetworkSim::Core> core_;
    // Built from core_, so it must be declared after it. Members are destroyed in reverse order,
    // which also keeps the core alive while the count goes down.
    LiveAd live_{*core_};
    std::string adUnitId_;
    FormatScript format_;
    // Not copied, so it must outlive the ad; the load methods pass string literals.
    const char* kind_;
    // These three flags only go from false to true; an ad object never becomes usable again.
    std::atomic<bool> shown_{false};
    std::atomic<bool> destroyed_{false};
    std::atomic<bool> finished_{false};  // closed, by itself or by the close control
    std::atomic<std::uint64_t> screenId_{0};
};

// A banner view keeps loading on its own after the first loadAd(): each result schedules the next
// load. Those pending calls hold the view, so dropping the last outside pointer does not end the
// chain; destroy() does.
class SimBannerView final : public BannerView, public std::enable_shared_from_this<SimBannerView> {
public:
    SimBannerView(std::shared_ptr<AdNetworkSim::Core> core, std::string adUnitId, AdSize size,
                  AdPosition position)
        : core_(std::move(core)),
          adUnitId_(std::move(adUnitId)),
          size_(size),
          position_(position) {}

    void loadAd(const AdRequest&) override {
        core_->context.records.call(kService, "banner.load",
                                    {{"adUnit", Records::unitRef(adUnitId_)}});
        if (destroyed_.load()) return;
        load();
    }
    void show() override {
        core_->context.records.call(kService, "banner.show",
                                    {{"adUnit", Records::unitRef(adUnitId_)}});
        // Shows at once when an earlier load has filled the view; otherwise the flag makes the
        // next fill put it on the screen.
        visible_.store(true);
        if (filled_.load()) putOnScreen();
    }
    void hide() override {
        core_->context.records.call(kService, "banner.hide",
                                    {{"adUnit", Records::unitRef(adUnitId_)}});
        visible_.store(false);
        // Taking the id and leaving 0 lets a later show() add the view again. Refreshes go on
        // while it is hidden, with their loaded and paid events, but putOnScreen() then returns
        // early.
        core_->removeFromScreen(screenId_.exchange(0));
    }
    void destroy() override {
        if (destroyed_.exchange(true)) return;
        core_->removeFromScreen(screenId_.exchange(0));
        core_->context.records.call(kService, "banner.destroy",
                                    {{"adUnit", Records::unitRef(adUnitId_)}});
    }
    std::string adUnitId() const override { return adUnitId_; }
    AdSize size() const override { return size_; }
    AdPosition position() const override { return position_; }
    bool isDestroyed() const override { return destroyed_.load(); }

private:
    // A banner view shows what it loaded until it is hidden or destroyed, as the real one does.
    void putOnScreen() {
        // A nonzero id means the view is already on the screen, so a refresh does not add a second
        // item for it.
        if (destroyed_.load() || !visible_.load() || screenId_.load() != 0) return;
        AdNetworkSim::ScreenAd ad;
        ad.kind = "banner";
        ad.size = size_;
        ad.position = position_;
        // The screen item holds the view weakly, so being on the screen does not by itself keep a
        // banner alive, unlike a full-screen ad.
        std::weak_ptr<SimBannerView> weak = shared_from_this();
        screenId_.store(core_->addToScreen(
            ad,
            [weak] {
                auto self = weak.lock();
                if (!self) return;
                self->core_->after(0, [self] {
                    if (self->destroyed_.load()) return;
                    self->core_->context.records.event(
                        kService, "banner.clicked", {{"adUnit", Records::unitRef(self->adUnitId_)}});
                    self->clicked_.emit();
                });
            },
            {}));
    }

    // Draws the whole outcome when the load starts and only delivers it later, so a connection
    // that changes during the latency does not affect this load. Error and value are drawn whether
    // or not the load fills.
    void load() {
        const FormatScript& format = core_->script.banner;
        const bool offline = core_->offline();
        const bool fills = !offline && core_->dice.chance(format.fillRate);
        const double latency = offline ? kOfflineFailSeconds : core_->dice.uniform(format.latency);
        const AdError error =
            makeError(offline ? AdErrorCode::kNetworkError
                              : core_->dice.pick<int>(format.loadErrorCodes, AdErrorCode::kNoFill));
        const AdValue value = core_->drawValue(format);
        auto self = shared_from_this();
        core_->after(latency, [self, fills, error, value] {
            if (self->destroyed_.load()) return;
            const Json unit = {{"adUnit", Records::unitRef(self->adUnitId_)}};
            if (fills) {
                self->core_->context.records.event(kService, "banner.loaded", unit);
                // Set before putOnScreen() and the loaded event, so a handler that hides the
                // banner finds it already on the screen and can take it off.
                self->filled_.store(true);
                self->putOnScreen();
                self->loaded_.emit();
                Json paid = unit;
                paid["valueMicros"] = value.valueMicros;
                paid["currency"] = value.currencyCode;
                self->core_->context.records.event(kService, "banner.paid", paid);
                self->paid_.emit(value);
            } else {
                Json failed = unit;
                failed["code"] = error.code;
                failed["message"] = error.message;
                self->core_->context.records.event(kService, "banner.loadFailed", failed);
                self->loadFailed_.emit(error);
            }
            // The wait counts from this result and follows failures as well as fills. With a
            // latency of 1 second and a refresh of 30, the next load starts at second 31.
            self->core_->after(self->core_->script.banner.refreshSeconds, [self] {
                if (!self->destroyed_.load()) self->load();
            });
        });
    }

    std::shared_ptr<AdNetworkSim::Core> core_;
    LiveAd live_{*core_};
    std::string adUnitId_;
    AdSize size_;
    AdPosition position_;
    std::atomic<bool> visible_{true};  // a new view shows once it is filled
    std::atomic<bool> destroyed_{false};
    std::atomic<bool> filled_{false};
    std::atomic<std::uint64_t> screenId_{0};
};

// Shared by both full-screen formats; Ad is the interface the caller receives. The outcome is
// drawn now and delivered after the latency.
template <class Ad>
void loadFullScreen(const std::shared_ptr<AdNetworkSim::Core>& core, const std::string& adUnitId,
                    const FormatScript& format, const char* kind,
                    AdNetwork::LoadCompletion<Ad> completion) {
    // Registers the unit id as a secret before the first record that refers to it.
    core->context.records.addSecret(adUnitId);
    core->context.records.call(kService, std::string(kind) + ".load",
                               {{"adUnit", Records::unitRef(adUnitId)}});
    const bool offline = core->offline();
    const bool fills = !offline && core->dice.chance(format.fillRate);
    const double latency = offline ? kOfflineFailSeconds : core->dice.uniform(format.latency);
    const int code = offline ? AdErrorCode::kNetworkError
                             : core->dice.pick<int>(format.loadErrorCodes, AdErrorCode::kNoFill);
    // Holds the core itself, so a load still waiting when the network object goes can complete.
    core->after(latency, [core, adUnitId, format, kind, fills, code, completion] {
        const std::string what = kind;
        if (!fills) {
            const AdError error = makeError(code);
            core->context.records.event(kService, what + ".loadFailed",
                                        {{"adUnit", Records::unitRef(adUnitId)},
                                         {"code", error.code},
                                         {"message", error.message}});
            if (completion) completion(nullptr, error);
            return;
        }
        // The ad exists only from here on, so failed loads never count in liveAds. The completion
        // must keep the pointer; otherwise the ad is freed when this call returns.
        auto ad = std::make_shared<SimFullScreenAd<Ad>>(core, adUnitId, format, kind);
        core->context.records.event(kService, what + ".loaded",
                                    {{"adUnit", Records::unitRef(adUnitId)}});
        if (completion) completion(ad, std::nullopt);
    });
}

}  // namespace

AdNetworkSim::AdNetworkSim(const NetworkScript& script, SimContext context, std::uint64_t seed)
    : core_(std::make_shared<Core>(script, context, seed)) {}

AdNetworkSim::~AdNetworkSim() {
    // An ad still on the screen holds the core through its click and close actions; letting them
    // go here ends that cycle, so a run that ends during an ad frees it.
    std::vector<Core::ScreenItem> gone;
    {
        std::lock_guard lock(core_->screenMutex);
        // Swapped out so the actions, and any ads and handlers freed with them, are destroyed
        // after the lock is released.
        gone.swap(core_->screen);
    }
}

// Reports one ready adapter after the scripted delay. Loads do not check for it, so one requested
// earlier runs on its own schedule.
void AdNetworkSim::initialize(std::function<void(const InitializationStatus&)> completion) {
    core_->context.records.call(kService, "initialize");
    auto core = core_;
    core_->after(core_->script.initSeconds, [core, completion] {
        InitializationStatus status;
        status.adapterReady["ads.sim.Adapter"] = true;
        core->context.records.event(kService, "initialized", {{"adapters", 1}});
        if (completion) completion(status);
    });
}

void AdNetworkSim::loadAppOpenAd(const std::string& adUnitId, const AdRequest&,
                                 LoadCompletion<AppOpenAd> completion) {
    loadFullScreen<AppOpenAd>(core_, adUnitId, core_->script.appOpen, "appOpen",
                              std::move(completion));
}

void AdNetworkSim::loadInterstitialAd(const std::string& adUnitId, const AdRequest&,
                                      LoadCompletion<InterstitialAd> completion) {
    loadFullScreen<InterstitialAd>(core_, adUnitId, core_->script.interstitial, "interstitial",
                                   std::move(completion));
}

std::size_t AdNetworkSim::liveAds() const {
    return core_->liveAds.load();
}

std::vector<AdNetworkSim::ScreenAd> AdNetworkSim::onScreen() const {
    std::lock_guard lock(core_->screenMutex);
    std::vector<ScreenAd> ads;
    for (const Core::ScreenItem& item : core_->screen) ads.push_back(item.ad);
    return ads;
}

// True means the tap was accepted, not that the event has run: the action only posts it to the
// callback thread.
bool AdNetworkSim::click(std::uint64_t id) {
    const std::function<void()> action = core_->screenAction(id, false);
    if (!action) return false;
    action();
    return true;
}

// Two quick calls may both return true before the close is delivered; closeNow() then lets only
// the first take effect.
bool AdNetworkSim::close(std::uint64_t id) {
    const std::function<void()> action = core_->screenAction(id, true);
    if (!action) return false;
    action();
    return true;
}

// The view starts empty; nothing appears until loadAd() has filled it.
std::shared_ptr<BannerView> AdNetworkSim::createBannerView(const std::string& adUnitId, AdSize size,
                                                           AdPosition position) {
    core_->context.records.addSecret(adUnitId);
    core_->context.records.call(kService, "banner.create",
                                {{"adUnit", Records::unitRef(adUnitId)},
                                 {"width", size.width},
                                 {"height", size.height},
                                 {"position", positionName(position)}});
    return std::make_shared<SimBannerView>(core_, adUnitId, size, position);
}

}  // namespace services::sim

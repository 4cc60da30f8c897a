/*
 * Turns each SDK call into a record, a change of per-unit state and, where there is an outcome,
 * events queued through after(), so listeners are not called from inside the call that caused
 * them. Interstitials and rewarded ads share load() and show(); a unit's state goes None, Loading,
 * Ready, Showing and back to None, and a failure drops it to None early. Banners run a loop
 * instead: loadBanner() delivers a result, then schedules its own next run until the banner is
 * destroyed. Random outcomes are drawn from one seeded Dice when the call is made, so the order of
 * calls is part of what makes a run repeatable.
 */
#include "services/sim/mediation_sim.h"

#include <cmath>

namespace services::sim {
namespace {

constexpr const char* kService = "mediation";
constexpr double kOfflineFailSeconds = 0.1;  // how soon a load fails with no network

// Load error codes can come straight from the scenario, so a code without a case here still gets
// the default text.
std::string errorMessage(int code) {
    namespace E = MediationErrorCode;
    switch (code) {
        case E::kNoFill:
            return "No Fill";
        case E::kNoNetwork:
            return "No network connection";
        case E::kNetworkTimeout:
            return "Network timeout";
        case E::kNetworkError:
            return "Network error";
        case E::kAdLoadFailed:
            return "Ad load failed";
        case E::kAdDisplayFailed:
            return "Ad display failed";
        case E::kFullscreenAdAlreadyShowing:
            return "Another full-screen ad is showing";
        case E::kFullscreenAdNotReady:
            return "No ad is ready for this ad unit";
        default:
            return "Unspecified error";
    }
}

// Unknown leaves the switch to reach the final return, which also serves a value outside the enum.
const char* geographyName(ConsentGeography g) {
    switch (g) {
        case ConsentGeography::Gdpr:
            return "gdpr";
        case ConsentGeography::Other:
            return "other";
        case ConsentGeography::Unknown:
            break;
    }
    return "unknown";
}

const char* positionName(BannerPosition p) {
    // The enum's numeric value is the index, so this table must keep the order of BannerPosition
    // and gain an entry whenever the enum does.
    static constexpr const char* kNames[] = {"top left",    "top centre",    "top right",
                                             "centred",     "centre left",   "centre right",
                                             "bottom left", "bottom centre", "bottom right"};
    return kNames[static_cast<int>(p)];
}

Json errorFields(const ErrorInfo& error) {
    return {{"code", error.code}, {"message", error.message}};
}

}  // namespace

// Stream 1 is this simulator's own number; another simulator using the same number under the same
// seed would draw the same sequence.
MediationSim::MediationSim(const MediationScript& script, SimContext context, std::uint64_t seed)
    : script_(script), context_(context), dice_(seed, 1) {}

// Even a delay of 0 waits for the next pump, and calls due together keep the order they were
// scheduled in, which show() relies on. The queued lambdas hold a raw this, so the simulator has
// to outlive them.
void MediationSim::after(double seconds, std::function<void()> call) {
    context_.delivery.schedule(seconds, CallbackThread::Main, std::move(call));
}

// The unit goes in as its short hash, never as the identifier itself.
Json MediationSim::adFields(const std::string& adUnitId, const AdInfo& info) const {
    return {{"adUnit", Records::unitRef(adUnitId)},
            {"format", info.format},
            {"network", info.networkName},
            {"revenue", info.revenue}};
}

// --------------------------------------------------------------------------- start-up

void MediationSim::setHasUserConsent(bool consent) {
    context_.records.call(kService, "setHasUserConsent", {{"consent", consent}});
}

void MediationSim::setTestDeviceAdvertisingIdentifiers(std::vector<std::string> identifiers) {
    // Registered before anything is recorded, because redaction applies to lines written
    // afterwards; the record itself carries just the count.
    for (const std::string& id : identifiers) context_.records.addSecret(id);
    context_.records.call(kService, "setTestDeviceAdvertisingIdentifiers",
                          {{"count", identifiers.size()}});
}

void MediationSim::setSdkKey(std::string key) {
    context_.records.addSecret(key);
    // This has to come before the move below, since the length is read from key. The key itself
    // stays out of the record.
    context_.records.call(kService, "setSdkKey",
                          {{"keyGiven", !key.empty()}, {"keyLength", key.size()}});
    sdkKey_ = std::move(key);
}

void MediationSim::initializeSdk() {
    context_.records.call(kService, "initializeSdk");
    // A refusal sends the game no event and leaves initializing_ false, so setting a key and
    // calling again still works.
    if (sdkKey_.empty()) {
        context_.records.event(kService, "initializeRefused",
                               {{"reason", "no SDK key was set; the SDK never initialises"}});
        return;
    }
    // Repeated calls are recorded but start nothing, which keeps sdkInitialized_ to a single
    // emission.
    if (initializing_ || configuration_) return;
    initializing_ = true;
    after(script_.initSeconds, [this] {
        SdkConfiguration configuration;
        configuration.consentFlowUserGeography = script_.geography;
        configuration.countryCode = script_.countryCode;
        // Stored before the event goes out, so a listener that checks isInitialized() or starts a
        // load from its handler finds the SDK ready.
        configuration_ = configuration;
        initializing_ = false;
        context_.records.event(kService, "sdkInitialized",
                               {{"consentGeography", geographyName(script_.geography)},
                                {"countryCode", script_.countryCode}});
        sdkInitialized_.emit(configuration);
    });
}

// --------------------------------------------------------------------------- full-screen ads

const FormatScript& MediationSim::scriptOf(Kind kind) const {
    return kind == Kind::Interstitial ? script_.interstitial : script_.rewarded;
}
// Gives both kinds one base type, so load() and show() can emit without branching; the reward
// event goes through rewardedEvents_ directly.
FullscreenAdEvents& MediationSim::eventsOf(Kind kind) {
    return kind == Kind::Interstitial ? interstitialEvents_
                                      : static_cast<FullscreenAdEvents&>(rewardedEvents_);
}
std::map<std::string, MediationSim::Fullscreen>& MediationSim::adsOf(Kind kind) {
    return kind == Kind::Interstitial ? interstitials_ : rewarded_;
}
const std::map<std::string, MediationSim::Fullscreen>& MediationSim::adsOf(Kind kind) const {
    return kind == Kind::Interstitial ? interstitials_ : rewarded_;
}
const char* MediationSim::nameOf(Kind kind) {
    return kind == Kind::Interstitial ? "interstitial" : "rewarded";
}

// Draws the network first and the revenue second; swapping the two would change the results a
// given seed produces. With weights 3 and 1 the draw lies between 0 and 4: 3.5 less 3 leaves 0.5,
// less 1 goes below zero, so the second network wins.
AdInfo MediationSim::fill(const FormatScript& script, const std::string& adUnitId,
                          const char* format) {
    AdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.format = format;
    // A script without networks still gives a usable ad, with a fixed network name and a small
    // random revenue.
    if (script.networks.empty()) {
        info.networkName = "AppLovin";
        info.revenue = dice_.uniform({0.001, 0.01});
        return info;
    }
    std::vector<double> weights;
    for (const NetworkFill& n : script.networks) weights.push_back(n.weight);
    const NetworkFill& network = script.networks[dice_.pickWeighted(weights)];
    info.networkName = network.name;
    info.revenue = dice_.uniform(network.revenue);
    return info;
}

// An empty code list means no fill and uses up no random number.
ErrorInfo MediationSim::loadError(const FormatScript& script) {
    ErrorInfo error;
    error.code = dice_.pick<int>(script.loadErrorCodes, MediationErrorCode::kNoFill);
    error.message = errorMessage(error.code);
    return error;
}

void MediationSim::loadInterstitial(const std::string& adUnitId) {
    load(Kind::Interstitial, adUnitId);
}
void MediationSim::loadRewardedAd(const std::string& adUnitId) {
    load(Kind::Rewarded, adUnitId);
}

void MediationSim::load(Kind kind, const std::string& adUnitId) {
    const std::string what = std::string(nameOf(kind));
    context_.records.addSecret(adUnitId);
    // The first load of a unit creates its entry here in state None, so no registration step is
    // needed.
    Fullscreen& ad = adsOf(kind)[adUnitId];
    Json fields = {{"adUnit", Records::unitRef(adUnitId)}};
    // A load for a unit that is loading, ready or on screen changes nothing and produces no event;
    // the record's "ignored" field is the one trace of it.
    if (ad.state != AdState::None) {
        fields["ignored"] = ad.state == AdState::Loading ? "already loading"
                            : ad.state == AdState::Ready ? "an ad is ready already"
                                                         : "its ad is on screen";
        context_.records.call(kService, what + ".load", fields);
        return;
    }
    context_.records.call(kService, what + ".load", fields);
    // Set at once rather than on delivery, so a second load during the latency is caught by the
    // check above.
    ad.state = AdState::Loading;
    const FormatScript& script = scriptOf(kind);
    auto fail = [this, kind, adUnitId, what](ErrorInfo error) {
        // The state is cleared before the event is emitted, so a handler can retry the load
        // straight away; the other way round, the retry would be ignored as "already loading".
        adsOf(kind)[adUnitId].state = AdState::None;
        Json failed = errorFields(error);
        failed["adUnit"] = Records::unitRef(adUnitId);
        context_.records.event(kService, what + ".loadFailed", failed);
        eventsOf(kind).loadFailed.emit(adUnitId, error);
    };
    // Being offline takes precedence over not being initialised. Neither case touches the dice, so
    // these failures do not shift the outcomes of later loads.
    if (offline() || !configuration_) {
        ErrorInfo error;
        error.code = offline() ? MediationErrorCode::kNoNetwork : MediationErrorCode::kUnspecified;
        error.message = offline() ? errorMessage(error.code) : "The SDK is not initialised";
        after(kOfflineFailSeconds, [fail, error] { fail(error); });
        return;
    }
    // Fill and latency are settled now, so losing the network during the wait does not alter the
    // result. A fill rate of 0 or 1 uses no random number, while one in between uses one.
    const bool fills = dice_.chance(script.fillRate);
    const double latency = dice_.uniform(script.latency);
    if (!fills) {
        after(latency, [fail, error = loadError(script)] { fail(error); });
        return;
    }
    AdInfo info = fill(script, adUnitId, kind == Kind::Interstitial ? "INTER" : "REWARDED");
    after(latency, [this, kind, adUnitId, what, info] {
        Fullscreen& loaded = adsOf(kind)[adUnitId];
        // Ready is set and the ad stored before the event, so a handler can show the ad
        // immediately.
        loaded.state = AdState::Ready;
        loaded.ad = info;
        context_.records.event(kService, what + ".loaded", adFields(adUnitId, info));
        eventsOf(kind).loaded.emit(adUnitId, info);
    });
}

bool MediationSim::isInterstitialReady(const std::string& adUnitId) const {
    // Uses find() rather than indexing, so asking about a unit that was never loaded answers false
    // without creating an entry.
    const auto found = interstitials_.find(adUnitId);
    return found != interstitials_.end() && found->second.state == AdState::Ready;
}
bool MediationSim::isRewardedAdReady(const std::string& adUnitId) const {
    const auto found = rewarded_.find(adUnitId);
    return found != rewarded_.end() && found->second.state == AdState::Ready;
}

void MediationSim::showInterstitial(const std::string& adUnitId, const std::string& placement,
                                    const std::string&) {
    show(Kind::Interstitial, adUnitId, placement);
}
void MediationSim::showRewardedAd(const std::string& adUnitId, const std::string& placement,
                                  const std::string&) {
    show(Kind::Rewarded, adUnitId, placement);
}

// Looks through both kinds, so a rewarded ad on screen blocks an interstitial and the reverse.
bool MediationSim::anyShowing() const {
    for (const auto* ads : {&interstitials_, &rewarded_})
        for (const auto& [unit, ad] : *ads)
            if (ad.state == AdState::Showing) return true;
    return false;
}

void MediationSim::show(Kind kind, const std::string& adUnitId, const std::string& placement) {
    const std::string what = nameOf(kind);
    context_.records.call(kService, what + ".show",
                          {{"adUnit", Records::unitRef(adUnitId)}, {"placement", placement}});
    Fullscreen& ad = adsOf(kind)[adUnitId];
    auto displayFailed = [this, kind, adUnitId, what](ErrorInfo error, AdInfo info) {
        Json failed = errorFields(error);
        failed["adUnit"] = Records::unitRef(adUnitId);
        context_.records.event(kService, what + ".displayFailed", failed);
        eventsOf(kind).displayFailed.emit(adUnitId, error, info);
    };
    // A ready ad gets here only because another is showing; it keeps its Ready state and can be
    // shown later. Showing a unit that is itself on screen reports "not ready", since its state is
    // Showing.
    if (ad.state != AdState::Ready || anyShowing()) {
        ErrorInfo error;
        error.code = ad.state == AdState::Ready ? MediationErrorCode::kFullscreenAdAlreadyShowing
                                                : MediationErrorCode::kFullscreenAdNotReady;
        error.message = errorMessage(error.code);
        AdInfo info;
        info.adUnitIdentifier = adUnitId;
        after(0, [displayFailed, error, info] { displayFailed(error, info); });
        return;
    }
    // Taken before any event is queued, so a second show in the same frame is refused. The
    // placement is then written into the ad, and the copy below carries it through all later
    // events.
    ad.state = AdState::Showing;
    ad.ad.placement = placement;
    const AdInfo info = ad.ad;
    const FormatScript& script = scriptOf(kind);
    // A display failure uses the ad up: the unit returns to None and needs a new load. Until that
    // callback runs it counts as showing and blocks other ads.
    if (dice_.chance(script.displayFailRate)) {
        ErrorInfo error;
        error.code = MediationErrorCode::kAdDisplayFailed;
        error.message = errorMessage(error.code);
        after(0, [this, kind, adUnitId, displayFailed, error, info] {
            adsOf(kind)[adUnitId].state = AdState::None;
            displayFailed(error, info);
        });
        return;
    }
    // Builds a callback that records and emits one event; the member pointer selects the stream on
    // whichever kind's events apply. The name is held as a raw pointer until the callback runs, so
    // pass a string literal.
    auto emit = [this, kind, adUnitId, what, info](
                    const char* name,
                    EventStream<const std::string&, const AdInfo&> FullscreenAdEvents::*stream) {
        return [this, kind, adUnitId, what, info, name, stream] {
            context_.records.event(kService, what + "." + name, adFields(adUnitId, info));
            (eventsOf(kind).*stream).emit(adUnitId, info);
        };
    };
    const double shown = script.showSeconds;
    // Decided when the ad is shown, with or without a screen, so attaching a screen does not
    // change the sequence of draws.
    const bool clicks = dice_.chance(script.clickRate);
    auto reward = [this, adUnitId, info] {
        Json fields = adFields(adUnitId, info);
        fields["label"] = script_.reward.label;
        fields["amount"] = script_.reward.amount;
        context_.records.event(kService, "rewarded.receivedReward", fields);
        rewardedEvents_.receivedReward.emit(adUnitId, script_.reward, info);
    };
    auto hidden = [this, kind, adUnitId, emitHidden = emit("hidden", &FullscreenAdEvents::hidden)] {
        // The unit is freed before the hidden event, so a handler can load the next ad from it.
        adsOf(kind)[adUnitId].state = AdState::None;
        emitHidden();
    };
    const bool rewarded = kind == Kind::Rewarded;
    // The end of the ad: the hidden event and, for the rewarded ad, the reward in scripted order.
    auto end = [this, rewarded, reward, hidden](double delay) {
        // Reward and hidden share one due time, so the order of these three lines decides which
        // arrives first. A reward order matching neither test gives no reward at all.
        if (rewarded && script_.rewardOrder == RewardOrder::BeforeHidden) after(delay, reward);
        after(delay, hidden);
        if (rewarded && script_.rewardOrder == RewardOrder::AfterHidden) after(delay, reward);
    };
    auto clicked = emit("clicked", &FullscreenAdEvents::clicked);
    auto paid = [this, rewarded, revenue = info.revenue,
                 emitPaid = emit("revenuePaid", &FullscreenAdEvents::revenuePaid)] {
        // Totals are raised before the event is emitted, so a handler that reads served() finds
        // this impression already counted.
        ++(rewarded ? served_.rewarded : served_.interstitials);
        served_.revenueUsd += revenue;
        emitPaid();
    };
    if (screen_) {
        // On screen the ad lasts until its close control is pressed, in real time, while the game
        // is paused; the events go out after the call that showed it, as always.
        AdScreen::FullScreenAd view;
        view.network = info.networkName;
        view.format = rewarded ? "Rewarded" : "Interstitial";
        view.closeAfterSeconds = shown;
        // With 30 scripted seconds the click falls at 15, halfway to the point where the ad may be
        // closed.
        if (clicks) view.clickAfter = shown * 0.5;
        view.onClick = [this, clicked] { after(0, clicked); };
        view.onClose = [end] { end(0); };
        // Queued ahead of the displayed and paid events, yet an end requested from inside it is
        // scheduled afresh and goes out in a later pump. The order stays displayed, paid, hidden
        // even when the screen refuses the ad.
        after(0, [this, view, end] {
            if (!screen_->present(view)) end(0);  // another SDK's ad is up: this one ends unseen
        });
        after(0, emit("displayed", &FullscreenAdEvents::displayed));
        after(0, paid);
        return;
    }
    // Without a screen the ad runs on game time: for 30 seconds, displayed and paid come at the
    // next pump, the click at 15 and the end at 30. At 0 seconds they are all due together, and
    // scheduling order keeps the same sequence.
    after(0, emit("displayed", &FullscreenAdEvents::displayed));
    after(0, paid);
    if (clicks) after(shown * 0.5, clicked);
    end(shown);
}

// --------------------------------------------------------------------------- banners

void MediationSim::createBanner(const std::string& adUnitId, BannerPosition position) {
    context_.records.call(
        kService, "banner.create",
        {{"adUnit", Records::unitRef(adUnitId)}, {"position", positionName(position)}});
    context_.records.addSecret(adUnitId);
    // A repeated create leaves the existing banner as it is, including its position.
    if (banners_.count(adUnitId)) return;  // one banner per ad unit
    Banner& banner = banners_[adUnitId];
    banner.position = position;
    // The counter is shared by all units and is not reset, so a banner re-created under the same
    // unit cannot match callbacks queued for its predecessor. The new banner starts loading
    // although it is still hidden.
    banner.generation = nextBannerGeneration_++;
    loadBanner(adUnitId, banner.generation);
}

void MediationSim::loadBanner(const std::string& adUnitId, std::uint64_t generation) {
    const FormatScript& script = script_.banner;
    const bool noNetwork = offline();
    // The tests run left to right, so the fill is not drawn when offline or uninitialised. An
    // uninitialised load still draws a latency below, whereas an offline one fails after the fixed
    // short delay.
    const bool fills = !noNetwork && configuration_ && dice_.chance(script.fillRate);
    const double latency = noNetwork ? kOfflineFailSeconds : dice_.uniform(script.latency);
    ErrorInfo error;
    if (!fills) {
        error = noNetwork ? ErrorInfo{MediationErrorCode::kNoNetwork,
                                      errorMessage(MediationErrorCode::kNoNetwork),
                                      0,
                                      {}}
                          : loadError(script);
        if (!noNetwork && !configuration_) {
            error.code = MediationErrorCode::kUnspecified;
            error.message = "The SDK is not initialised";
        }
    }
    const AdInfo info = fills ? fill(script, adUnitId, "BANNER") : AdInfo{};
    after(latency, [this, adUnitId, generation, fills, error, info] {
        const auto found = banners_.find(adUnitId);
        // A result for a destroyed or replaced banner stops here, and with it that banner's
        // refresh loop, since the next round is scheduled further down.
        if (found == banners_.end() || found->second.generation != generation) return;
        Banner& banner = found->second;
        if (fills) {
            banner.loaded = true;
            banner.ad = info;
            // Each successful load earns its own impression, so the flag is cleared for the new
            // ad.
            banner.paidForThisLoad = false;
            context_.records.event(kService, "banner.loaded", adFields(adUnitId, info));
            bannerEvents_.loaded.emit(adUnitId, info);
            drawBanner(adUnitId);
            // Covers a banner shown before its ad arrived; if the ad came first, showBanner() does
            // the paying.
            if (banner.visible) payBanner(adUnitId);
        } else {
            // A failed refresh also gives up the previous ad, so the draw below takes the banner
            // off the screen until a later load succeeds.
            banner.loaded = false;
            Json failed = errorFields(error);
            failed["adUnit"] = Records::unitRef(adUnitId);
            context_.records.event(kService, "banner.loadFailed", failed);
            bannerEvents_.loadFailed.emit(adUnitId, error);
            drawBanner(adUnitId);
        }
        // Banners refresh on their own, loaded or not.
        after(script_.banner.refreshSeconds, [this, adUnitId, generation] {
            // Checked again because the banner may go away during the wait. The wait counts from
            // the result, not from the start of the load: with a latency of 2 and a refresh of 30
            // seconds, the next load starts at 32.
            const auto again = banners_.find(adUnitId);
            if (again != banners_.end() && again->second.generation == generation)
                loadBanner(adUnitId, generation);
        });
    });
}

// One paid impression per load while the banner is on screen; a click follows by chance.
void MediationSim::payBanner(const std::string& adUnitId) {
    // The banner must exist, since at() throws otherwise; both callers look it up first.
    Banner& banner = banners_.at(adUnitId);
    if (!banner.loaded || banner.paidForThisLoad) return;
    // Marked when the payment is queued, not when it is delivered, so show, hide and show again
    // within one load pays once.
    banner.paidForThisLoad = true;
    const AdInfo info = banner.ad;
    const std::uint64_t generation = banner.generation;
    after(0, [this, adUnitId, info, generation] {
        const auto found = banners_.find(adUnitId);
        // A banner destroyed before the next pump is neither counted nor reported; one merely
        // hidden by then still is.
        if (found == banners_.end() || found->second.generation != generation) return;
        context_.records.event(kService, "banner.revenuePaid", adFields(adUnitId, info));
        ++served_.bannerImpressions;
        served_.revenueUsd += info.revenue;
        bannerEvents_.revenuePaid.emit(adUnitId, info);
    });
    // One click draw per paid load. With a 30 second refresh the click comes 15 seconds after the
    // impression is queued.
    if (dice_.chance(script_.banner.clickRate))
        after(script_.banner.refreshSeconds * 0.5, [this, adUnitId, generation] {
            // A drawn banner is tapped like a user would; the tap makes the click.
            if (screen_ && screen_->pressBanner(adUnitId)) return;
            // Used when there is no screen or the press was not taken; a press that is taken
            // arrives through the callback given in drawBanner().
            clickBanner(adUnitId, generation);
        });
}

// Ignores clicks on a hidden, destroyed or replaced banner. A refresh keeps the generation, so a
// click after one reports the ad held at that moment.
void MediationSim::clickBanner(const std::string& adUnitId, std::uint64_t generation) {
    const auto found = banners_.find(adUnitId);
    if (found == banners_.end() || found->second.generation != generation || !found->second.visible)
        return;
    const AdInfo info = found->second.ad;
    context_.records.event(kService, "banner.clicked", adFields(adUnitId, info));
    bannerEvents_.clicked.emit(adUnitId, info);
}

void MediationSim::drawBanner(const std::string& adUnitId) {
    if (!screen_) return;
    const auto found = banners_.find(adUnitId);
    // A unit without a banner counts as hidden, which is how destroyBanner() clears the screen
    // after erasing the entry.
    if (found == banners_.end() || !found->second.visible || !found->second.loaded) {
        screen_->hideBanner(adUnitId);
        return;
    }
    const Banner& banner = found->second;
    const std::uint64_t generation = banner.generation;
    // The tap is queued rather than handled on the spot, so the click event leaves from the
    // main-thread queue like the others. The generation ties the tap to the banner that was drawn.
    screen_->showBanner(
        adUnitId, banner.position, banner.ad.networkName, [this, adUnitId, generation] {
            after(0, [this, adUnitId, generation] { clickBanner(adUnitId, generation); });
        });
}

void MediationSim::setBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                           const std::string& value) {
    context_.records.call(kService, "banner.setExtraParameter",
                          {{"adUnit", Records::unitRef(adUnitId)}, {"key", key}, {"value", value}});
    // Without a banner for the unit just the record remains; the value is not kept for one created
    // later.
    if (auto found = banners_.find(adUnitId); found != banners_.end())
        found->second.extras[key] = value;
}

void MediationSim::setBannerWidth(const std::string& adUnitId, float width) {
    context_.records.call(kService, "banner.setWidth",
                          {{"adUnit", Records::unitRef(adUnitId)}, {"width", width}});
    if (auto found = banners_.find(adUnitId); found != banners_.end()) found->second.width = width;
}

// Showing before the ad has loaded sets the flag alone, as drawing and paying both need a loaded
// ad; the load result then completes them.
void MediationSim::showBanner(const std::string& adUnitId) {
    context_.records.call(kService, "banner.show", {{"adUnit", Records::unitRef(adUnitId)}});
    const auto found = banners_.find(adUnitId);
    if (found == banners_.end()) return;
    found->second.visible = true;
    drawBanner(adUnitId);
    payBanner(adUnitId);
}

// Hiding does not stop loading or refreshing, so the banner may hold a newer, unpaid ad when it is
// shown again.
void MediationSim::hideBanner(const std::string& adUnitId) {
    context_.records.call(kService, "banner.hide", {{"adUnit", Records::unitRef(adUnitId)}});
    if (auto found = banners_.find(adUnitId); found != banners_.end())
        found->second.visible = false;
    drawBanner(adUnitId);
}

void MediationSim::updateBannerPosition(const std::string& adUnitId, BannerPosition position) {
    context_.records.call(
        kService, "banner.updatePosition",
        {{"adUnit", Records::unitRef(adUnitId)}, {"position", positionName(position)}});
    if (auto found = banners_.find(adUnitId); found != banners_.end())
        found->second.position = position;
    // Draws again so that a banner already on screen moves; a hidden one just keeps the new
    // position for later.
    drawBanner(adUnitId);
}

void MediationSim::destroyBanner(const std::string& adUnitId) {
    context_.records.call(kService, "banner.destroy", {{"adUnit", Records::unitRef(adUnitId)}});
    // Erased before the draw, which then finds no banner and takes it off the screen. Pending
    // loads and refreshes end at their own lookups.
    banners_.erase(adUnitId);
    drawBanner(adUnitId);
}

// Needs both the show call and a loaded ad, and does not depend on a screen being set.
bool MediationSim::bannerVisible(const std::string& adUnitId) const {
    const auto found = banners_.find(adUnitId);
    return found != banners_.end() && found->second.visible && found->second.loaded;
}

}  // namespace services::sim

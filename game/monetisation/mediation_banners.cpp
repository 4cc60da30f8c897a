// The hub's two banner slots. Each slot is the same code over its own fields; the banner streams
// are shared by both banners and no handler looks at the event's ad unit, so a load of either
// banner marks both slots loaded, a failure of either clears both, and a click or paid impression
// of either is reported by every subscribed handler of both slots.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/monetisation/ad_reporting.h"
#include "game/monetisation/mediation_handler.h"
#include "services/service_set.h"

namespace game {

namespace {
using services::AdInfo;
using services::ErrorInfo;

// Drives two banner slots through one set of slot functions. The public methods and event handlers
// only choose a slot: slot(1) or slot(2) describes its settings, state and handler names, and the
// matching slot function does the work. InitializeSlot subscribes to load results and creates the
// banner; a load event then marks the slot loaded and may show it, and each show subscribes the
// click and revenue handlers. ShowSlot works only after a load event, because it tests the loaded
// flag.
constexpr const char* AdaptiveBannerKey = "adaptive_banner";
constexpr const char* AdaptiveBannerValue = "true";
constexpr float BannerWidth = 300;
}  // namespace

// One slot's fields and names; both handlers of a slot are subscribed under the slot's names.
struct MediationHandler::BannerSlot {
    // A reference to the handler's own identifier, so a slot description must not outlive the
    // handler.
    const std::string& adUnitId;
    services::BannerPosition position;
    // Copied when slot() runs. As a description is built for each call, a changed setting takes
    // effect at the next event or request.
    bool showOnLoad;
    // Refers to _isBannerShowing or _isBannerShowing2, which here mean loaded rather than visible:
    // the load event sets the flag, a failed load clears it, and showing or hiding leaves it
    // alone. Being a reference, it can be written through a const BannerSlot.
    bool& loaded;
    const char* loadedHandler;
    const char* failedHandler;
    // This name and revenueHandler, paired with the handler object, form the subscription key.
    // ShowSlot adds under it and the event handler removes under it, so both must take it from the
    // same slot.
    const char* clickedHandler;
    const char* revenueHandler;
    const char* clickLog;
    const char* impressionLog;
    // Member pointers let the shared code subscribe the handler of the right slot; that handler
    // then builds its slot again by number.
    void (MediationHandler::*onLoaded)(const std::string&, const AdInfo&);
    void (MediationHandler::*onFailed)(const std::string&, const ErrorInfo&);
    void (MediationHandler::*onClicked)(const std::string&, const AdInfo&);
    void (MediationHandler::*onRevenuePaid)(const std::string&, const AdInfo&);
};

MediationHandler::BannerSlot MediationHandler::slot(int number) {
    // Every number other than 1 gives the second slot; there is no range test.
    if (number == 1)
        return {ApplovinBannerId,
                _BannerPosition,
                isShowBanner,
                _isBannerShowing,
                "OnBannerAdLoadedEvent",
                "OnBannerAdFailedEvent",
                "OnBannerAdClickedEvent",
                "OnBannerAdRevenuePaidEvent",
                "TrackAdClick BannerAd 1 ",
                "TrackAdImpression BannerAd 1 ",
                &MediationHandler::OnBannerAdLoadedEvent,
                &MediationHandler::OnBannerAdFailedEvent,
                &MediationHandler::OnBannerAdClickedEvent,
                &MediationHandler::OnBannerAdRevenuePaidEvent};
    return {ApplovinBannerId2,
            _BannerPosition2,
            isShowBanner2,
            _isBannerShowing2,
            "OnBannerAdLoadedEvent2",
            "OnBannerAdFailedEvent2",
            "OnBannerAdClickedEvent2",
            "OnBannerAdRevenuePaidEvent2",
            "TrackAdClick BannerAd 2 ",
            "TrackAdImpression BannerAd 2 ",
            &MediationHandler::OnBannerAdLoadedEvent2,
            &MediationHandler::OnBannerAdFailedEvent2,
            &MediationHandler::OnBannerAdClickedEvent2,
            &MediationHandler::OnBannerAdRevenuePaidEvent2};
}

void MediationHandler::InitializeSmallBanner() {
    InitializeSlot(slot(1));
}
void MediationHandler::InitializeSmallBanner2() {
    InitializeSlot(slot(2));
}
void MediationHandler::LoadSmallBanner() {
    LoadSlot(slot(1));
}
void MediationHandler::LoadSmallBanner2() {
    LoadSlot(slot(2));
}
void MediationHandler::ShowSmallBanner() {
    ShowSlot(slot(1));
}
void MediationHandler::ShowSmallBanner2() {
    ShowSlot(slot(2));
}

void MediationHandler::HideSmallBanner() {
    // Hiding leaves the loaded flag set, so a later show needs no new load. The click and revenue
    // subscriptions stay too.
    if (services::AdMediation* mediation = Mediation()) mediation->hideBanner(ApplovinBannerId);
}
void MediationHandler::HideSmallBanner2() {
    if (services::AdMediation* mediation = Mediation()) mediation->hideBanner(ApplovinBannerId2);
}

void MediationHandler::ResetBannerPos(services::BannerPosition pos) {
    ResetSlotPos(slot(1), pos);
}
void MediationHandler::ResetBannerPos2(services::BannerPosition pos) {
    ResetSlotPos(slot(2), pos);
}

void MediationHandler::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) {
    OnSlotLoaded(slot(1));
}
void MediationHandler::OnBannerAdLoadedEvent2(const std::string&, const AdInfo&) {
    OnSlotLoaded(slot(2));
}
void MediationHandler::OnBannerAdFailedEvent(const std::string&, const ErrorInfo&) {
    OnSlotFailed(slot(1));
}
void MediationHandler::OnBannerAdFailedEvent2(const std::string&, const ErrorInfo&) {
    OnSlotFailed(slot(2));
}
void MediationHandler::OnBannerAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo) {
    OnSlotClicked(slot(1), adUnitId, adInfo);
}
void MediationHandler::OnBannerAdClickedEvent2(const std::string& adUnitId, const AdInfo& adInfo) {
    OnSlotClicked(slot(2), adUnitId, adInfo);
}
void MediationHandler::OnBannerAdRevenuePaidEvent(const std::string& adUnitId,
                                                  const AdInfo& adInfo) {
    OnSlotRevenuePaid(slot(1), adUnitId, adInfo);
}
void MediationHandler::OnBannerAdRevenuePaidEvent2(const std::string& adUnitId,
                                                   const AdInfo& adInfo) {
    OnSlotRevenuePaid(slot(2), adUnitId, adInfo);
}

// ---------------------------------------------------------------- one slot

void MediationHandler::InitializeSlot(const BannerSlot& s) {
    // Meant to run once per slot. A second call would add a second pair of handlers, and with
    // showOnLoad set one load event would then show the banner twice.
    if (services::AdMediation* mediation = Mediation()) {
        // Subscribed for the rest of the run, with no removal first.
        services::BannerAdEvents& events = mediation->bannerEvents();
        // The lambdas capture the member pointer and not the slot, because the slot is a temporary
        // that is gone when the event arrives.
        events.loaded.add(
            {this, s.loadedHandler},
            [this, handler = s.onLoaded](const std::string& unit, const AdInfo& info) {
                (this->*handler)(unit, info);
            });
        events.loadFailed.add(
            {this, s.failedHandler},
            [this, handler = s.onFailed](const std::string& unit, const ErrorInfo& error) {
                (this->*handler)(unit, error);
            });
    }
    // Comes after the subscriptions, so the result of this first load finds its handlers in place.
    LoadSlot(s);
}

void MediationHandler::LoadSlot(const BannerSlot& s) {
    services::AdMediation* mediation = Mediation();
    if (!mediation) return;
    // Neither the connection nor the low-memory flag is tested here, only in ShowSlot, so a banner
    // is created even where it will not be shown.
    mediation->createBanner(s.adUnitId, s.position);
    mediation->setBannerExtraParameter(s.adUnitId, AdaptiveBannerKey, AdaptiveBannerValue);
    mediation->setBannerWidth(s.adUnitId, BannerWidth);
}

void MediationHandler::ShowSlot(const BannerSlot& s) {
    services::AdMediation* mediation = Mediation();
    // A refused show is dropped, not queued. The slot appears at a later ShowSlot call, or at the
    // next load event if showOnLoad is set.
    if (!mediation || _isLowRamDevice || !InternetReachable() || !s.loaded) return;
    mediation->showBanner(s.adUnitId);
    // One more subscription of each at every show; each acts once and removes itself.
    services::BannerAdEvents& events = mediation->bannerEvents();
    // The subscriptions add up: if slot 1 was shown twice and slot 2 once before a click, three
    // handlers run, the click is tracked three times, and each handler takes one subscription
    // away.
    events.clicked.add({this, s.clickedHandler},
                       [this, handler = s.onClicked](const std::string& unit, const AdInfo& info) {
                           (this->*handler)(unit, info);
                       });
    events.revenuePaid.add(
        {this, s.revenueHandler},
        [this, handler = s.onRevenuePaid](const std::string& unit, const AdInfo& info) {
            (this->*handler)(unit, info);
        });
}

void MediationHandler::ResetSlotPos(const BannerSlot& s, services::BannerPosition pos) {
    services::AdMediation* mediation = Mediation();
    if (!mediation) return;
    // Hides, moves and shows without the tests of ShowSlot and without new click or revenue
    // subscriptions. The stored position setting is unchanged, so a later LoadSlot creates the
    // banner at the old place.
    mediation->hideBanner(s.adUnitId);
    mediation->updateBannerPosition(s.adUnitId, pos);
    mediation->showBanner(s.adUnitId);
}

void MediationHandler::OnSlotLoaded(const BannerSlot& s) {
    s.loaded = true;
    // A load event arriving while the banner is already up also comes through here, and so shows
    // it and subscribes again.
    if (s.showOnLoad) ShowSlot(s);
}

void MediationHandler::OnSlotFailed(const BannerSlot& s) {
    // No reload here: the slot waits for the SDK's own refresh.
    s.loaded = false;
}

void MediationHandler::OnSlotClicked(const BannerSlot& s, const std::string& adUnitId,
                                     const AdInfo& adInfo) {
    // The unit comes from the event and not from the slot, so a click on the other banner is
    // tracked under its true unit although the log line names this slot.
    TrackAdClick(adUnitId, &adInfo, AdTypeCode::Banner);
    engine::log::error(s.clickLog);
    if (services::AdMediation* mediation = Mediation())
        mediation->bannerEvents().clicked.remove({this, s.clickedHandler});
}

void MediationHandler::OnSlotRevenuePaid(const BannerSlot& s, const std::string& adUnitId,
                                         const AdInfo& adInfo) {
    TrackAdImpression(adUnitId, &adInfo, AdTypeCode::Banner);
    engine::log::error(s.impressionLog);
    // Takes the service afresh and tests it; removal uses the key ShowSlot added under, so the
    // other slot's handlers stay.
    if (services::AdMediation* mediation = Mediation())
        mediation->bannerEvents().revenuePaid.remove({this, s.revenueHandler});
}

}  // namespace game

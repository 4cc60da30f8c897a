// What the hub reports: a record per paid impression and per click to the attribution SDK, the
// revenue of each paid impression to the analytics service, panel events and named events.
#include "engine/core/world.h"
#include "game/monetisation/ad_reporting.h"
#include "game/monetisation/mediation_handler.h"
#include "services/attribution.h"
#include "services/service_set.h"

namespace game {

// Builds the attribution record, adds to the run's tally and passes the same ad info on to
// analytics. Absent ad info or low-memory mode leaves all three untouched.
void MediationHandler::TrackAdImpression(const std::string& adUnitId,
                                         const services::AdInfo* adInfo, int adtype) {
    if (!adInfo || _isLowRamDevice) return;
    services::AdImpressionRecord record;
    record.adPlatform = adInfo->networkName;
    record.mediationPlatform = AdReporting::MediationPlatformMax;
    record.adUnitId = adUnitId;
    record.adType = adtype;
    // The attribution record carries a figure converted from the revenue, while the tally and the
    // analytics event take the revenue as it came.
    record.ecpm = AdReporting::EcpmFromRevenue(adInfo->revenue);
    record.currency = AdReporting::Currency;
    record.rendered = true;
    // Other type codes count no impression, yet their revenue is still added below, so revenueUsd
    // can exceed what the three counters account for.
    switch (adtype) {
        case AdTypeCode::Interstitial:
            ++_tally.interstitialImpressions;
            break;
        case AdTypeCode::RewardedMediated:
            ++_tally.rewardedImpressions;
            break;
        case AdTypeCode::Banner:
            ++_tally.bannerImpressions;
            break;
        default:
            break;
    }
    // The tally grows whether or not a service is present to receive the report. A banner
    // impression paying 0.002 raises bannerImpressions by 1 and revenueUsd by 0.002.
    _tally.revenueUsd += adInfo->revenue;
    if (services::Attribution* attribution = services::serviceSet(world()).attribution)
        attribution->trackAdImpression(record);
    FireBaseTrackAdRevenue(*adInfo);
}

// Unlike an impression, a click with an empty ad unit is dropped. Clicks go to attribution alone
// and do not touch the tally.
void MediationHandler::TrackAdClick(const std::string& adUnitId, const services::AdInfo* adInfo,
                                    int adtype) {
    if (!adInfo || _isLowRamDevice || adUnitId.empty()) return;
    services::AdClickRecord record;
    record.adPlatform = adInfo->networkName;
    record.adType = adtype;
    record.adUnitId = adUnitId;
    record.mediationPlatform = AdReporting::MediationPlatformMax;
    record.checkId = AdReporting::ClickCheckId;
    if (services::Attribution* attribution = services::serviceSet(world()).attribution)
        attribution->trackAdClick(record);
}

// Tests for the service but not for low-memory mode or the dependency status; TrackAdImpression
// has already ruled out the former. The unit name comes from the ad info, not from the adUnitId
// its caller received.
void MediationHandler::FireBaseTrackAdRevenue(const services::AdInfo& impressionData) {
    services::Analytics* analytics = services::serviceSet(world()).analytics;
    if (!analytics) return;
    analytics->logEvent(AdReporting::AdImpressionEvent,
                        {
                            {"ad_platform", std::string(AdReporting::AdImpressionPlatform)},
                            {"ad_source", impressionData.networkName},
                            {"ad_unit_name", impressionData.adUnitIdentifier},
                            {"ad_format", impressionData.format},
                            {"value", impressionData.revenue},
                            {"currency", std::string(AdReporting::Currency)},
                        });
}

void MediationHandler::OnPanelOpened(const std::string& panelName) {
    SendPanelEvent(panelName, AdReporting::PanelOpened);
}

void MediationHandler::OnPanelClosed(const std::string& panelName) {
    SendPanelEvent(panelName, AdReporting::PanelClosed);
}

// Shared by both panel reports. An event raised while offline is dropped, not kept for later.
void MediationHandler::SendPanelEvent(const std::string& panelName, const char* action) {
    if (_isLowRamDevice || !InternetReachable()) return;
    if (services::Attribution* attribution = services::serviceSet(world()).attribution)
        attribution->trackCustomEvent(AdReporting::PanelEvent,
                                      {{"panel_name", panelName}, {"action", action}});
}

void MediationHandler::LogEvent(const std::string& name) {
    // The status starts as UnavailableOther, so events logged before the dependency check has
    // answered are dropped, as they are after a failed one.
    if (_isLowRamDevice || _dependencyStatus != services::DependencyStatus::Available) return;
    if (services::Analytics* analytics = services::serviceSet(world()).analytics)
        analytics->logEvent(name);
}

}  // namespace game

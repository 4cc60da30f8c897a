/*
 * Turns attribution calls into entries in the shared records. Initialising with a non-empty key
 * raises a flag that the tracking methods copy into their entries as "accepted", so earlier
 * tracking is recorded but marked. If the configuration has a callback, initialising also
 * schedules an answer on the delivery queue's worker thread.
 */
#include "services/sim/attribution_sim.h"

namespace services::sim {
namespace {

constexpr const char* kService = "attribution";
// Counted in the delivery queue's game time, so the answer does not come while that time stands
// still.
constexpr double kAttributionAnswerSeconds = 1.0;

// Null means no list was given, while a list that was given but is empty becomes [].
Json propertiesJson(const std::optional<Properties>& properties) {
    if (!properties) return nullptr;
    Json out = Json::array();
    for (const auto& [name, value] : *properties) out.push_back({{"name", name}, {"value", value}});
    return out;
}

// Both branches are made Json explicitly because the conditional operator needs one common type.
Json optionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

}  // namespace

void AttributionSim::preInitialize(const std::string& appKey) {
    // Registered before the first entry is written; the entry itself only says whether a key was
    // given.
    context_.records.addSecret(appKey);
    context_.records.call(kService, "preInitialize", {{"keyGiven", !appKey.empty()}});
}

void AttributionSim::initialize(const std::string& appKey, const AttributionConfig& config) {
    // Repeated here because initialize() can be called without preInitialize().
    context_.records.addSecret(appKey);
    context_.records.call(kService, "initialize",
                          {{"keyGiven", !appKey.empty()},
                           {"miniGameParameters", config.miniGameParameters != nullptr},
                           {"debugMode", config.debugMode},
                           {"logEnabled", config.logEnabled},
                           {"gdprArea", config.gdprArea},
                           {"coppaApplies", config.coppaApplies},
                           {"kidsApp", config.kidsApp},
                           {"reportOn2G", config.reportOn2G},
                           {"delayedDeepLink", config.delayedDeepLink},
                           {"authorizationWaitingInterval", config.authorizationWaitingInterval},
                           {"partnerAppIdGiven", !config.partnerAppId.empty()},
                           {"customDomainGiven", !config.customDomain.empty()}});
    // An empty key leaves the call recorded but the service uninitialised and the callback
    // unscheduled; a later call with a key still works.
    if (appKey.empty()) return;
    // Raised before the answer is scheduled, so tracking counts as accepted as soon as this call
    // returns, not only after the answer.
    initialized_.store(true);
    if (config.onAttribution)
        context_.delivery.schedule(
            kAttributionAnswerSeconds, CallbackThread::Worker,
            [this, callback = config.onAttribution] {
                // Recorded first, so the answer comes before anything the callback itself records.
                context_.records.event(kService, "attribution", {{"code", 0}});
                callback(0, "{\"channel\":\"organic\"}");
            });
}

// Only recorded; it does not change what the tracking methods accept.
void AttributionSim::setGdprArea(bool inArea) {
    context_.records.call(kService, "setGdprArea", {{"inArea", inArea}});
}

// The ad unit is written through unitRef() and not as the raw identifier, and absent optional
// fields appear as null.
void AttributionSim::trackAdImpression(const AdImpressionRecord& r) {
    context_.records.call(kService, "trackAdImpression",
                          {{"adPlatform", r.adPlatform},
                           {"mediationPlatform", r.mediationPlatform},
                           {"adAppId", optionalText(r.adAppId)},
                           {"adUnit", Records::unitRef(r.adUnitId)},
                           {"adType", r.adType},
                           {"ecpm", r.ecpm},
                           {"currency", r.currency},
                           {"rendered", r.rendered},
                           {"customProperties", propertiesJson(r.customProperties)},
                           {"checkId", optionalText(r.checkId)},
                           {"accepted", initialized_.load()}});
}

void AttributionSim::trackAdClick(const AdClickRecord& r) {
    context_.records.call(kService, "trackAdClick",
                          {{"adPlatform", r.adPlatform},
                           {"adType", r.adType},
                           {"adUnit", Records::unitRef(r.adUnitId)},
                           {"mediationPlatform", r.mediationPlatform},
                           {"customProperties", propertiesJson(r.customProperties)},
                           {"checkId", optionalText(r.checkId)},
                           {"accepted", initialized_.load()}});
}

// The properties are wrapped in an optional on the way in, so this entry has a list even when it
// is empty.
void AttributionSim::trackCustomEvent(const std::string& name, const Properties& properties) {
    context_.records.call(kService, "trackCustomEvent",
                          {{"event", name},
                           {"properties", propertiesJson(properties)},
                           {"accepted", initialized_.load()}});
}

}  // namespace services::sim

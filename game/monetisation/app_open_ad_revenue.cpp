// The app-open ad's revenue report and the format table behind its ad-type code.
#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "game/monetisation/ad_reporting.h"
#include "game/monetisation/app_open_ad_manager.h"

namespace game {

namespace {

// Upper case by fixed rules, whatever the process locale: ASCII letters only; other bytes (the
// pieces of non-ASCII characters) stay, and no table entry contains one.
std::string ToUpperInvariant(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

constexpr std::array<std::pair<std::string_view, int>, 8> kFormatTable{{
    {"BANNER", AdTypeCode::Banner},
    {"LEADER", AdTypeCode::Banner},
    {"MREC", AdTypeCode::MediumRectangle},
    {"INTER", AdTypeCode::Interstitial},
    {"INTERSTITIAL", AdTypeCode::Interstitial},
    {"REWARDED", AdTypeCode::Rewarded},
    {"APPOPEN", AdTypeCode::AppOpen},
    {"APP OPEN", AdTypeCode::AppOpen},
}};

// The shortest text that reads back as the same number ("1500", "0.25").
std::string NumberText(double value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc{} ? std::string(buffer, end) : std::string("?");
}

}  // namespace

void AppOpenAdManager::LogAdmobRevenue(const std::string& adSourceName, const std::string& AdUnitId,
                                       const std::string& adFormat, double revenue) {
    services::AdImpressionRecord record;
    record.adType = GetAdTypeFromFormat(adFormat);
    record.adPlatform = adSourceName;
    record.mediationPlatform = AdReporting::MediationPlatformAdmob;
    record.adUnitId = AdUnitId;
    record.ecpm = AdReporting::EcpmFromMicros(revenue);
    record.currency = AdReporting::Currency;
    record.rendered = true;
    // The unit identifier is a deployment setting: the line says only whether one is set.
    engine::log::info("Admob paid event: ad unit " + AdReporting::WithheldId(AdUnitId) +
                      ", format " + adFormat + ", revenue " + NumberText(revenue) + " " +
                      AdReporting::Currency);
    if (_attribution) _attribution->trackAdImpression(record);
}

int AppOpenAdManager::GetAdTypeFromFormat(std::string_view adFormat) {
    if (adFormat.empty()) return AdTypeCode::Unknown;
    engine::log::info("Converting ad format '" + std::string(adFormat) + "' to an ad type integer");
    const std::string upper = ToUpperInvariant(adFormat);
    for (const auto& [text, code] : kFormatTable)
        if (upper == text) return code;
    return AdTypeCode::Unknown;
}

}  // namespace game

#include <array>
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

}  // namespace

int AppOpenAdManager::GetAdTypeFromFormat(std::string_view adFormat) {
    if (adFormat.empty()) return AdTypeCode::Unknown;
    engine::log::info("Converting ad format '" + std::string(adFormat) + "' to an ad type integer");
    const std::string upper = ToUpperInvariant(adFormat);
    for (const auto& [text, code] : kFormatTable)
        if (upper == text) return code;
    return AdTypeCode::Unknown;
}

}  // namespace game

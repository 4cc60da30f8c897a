#pragma once
// What the game tells the attribution and analytics services about advertising: the ad-type codes
// of the attribution records, the constant texts the records and events carry, and the eCPM
// arithmetic of the two ad sources. Plain values, no service calls.
#include <string>
#include <string_view>

namespace game {

// Ad-type codes of the attribution records.
namespace AdTypeCode {
inline constexpr int Unknown = 0;   // a format name the table does not know
inline constexpr int Rewarded = 1;  // "REWARDED" in the format table
inline constexpr int AppOpen = 2;
inline constexpr int Interstitial = 3;
inline constexpr int Banner = 5;
inline constexpr int RewardedMediated = 9;  // the mediated rewarded ad reports 9, not 1
inline constexpr int MediumRectangle = 10;
}  // namespace AdTypeCode

namespace AdReporting {
inline constexpr const char* MediationPlatformMax = "Max";
inline constexpr const char* MediationPlatformAdmob = "Admob";
inline constexpr const char* Currency = "USD";
inline constexpr const char* ClickCheckId = "123";

inline constexpr const char* AdImpressionEvent = "ad_impression";
inline constexpr const char* AdImpressionPlatform = "AppLovin";

inline constexpr const char* PanelEvent = "panel_interaction";
inline constexpr const char* PanelOpened = "opened";
inline constexpr const char* PanelClosed = "closed";

// The mediation SDK pays in US dollars per impression; eCPM is the price of a thousand.
constexpr double EcpmFromRevenue(double revenueUsd) {
    return revenueUsd * 1000;
}
// The second network pays in millionths of the currency unit.
constexpr double EcpmFromMicros(double micros) {
    return micros / 1'000'000 * 1000;
}

// A stand-in for an ad-unit identifier in log lines: identifiers are deployment settings and
// stay out of the logs, but whether one was set at all is worth seeing.
std::string WithheldId(std::string_view id);
}  // namespace AdReporting

}  // namespace game

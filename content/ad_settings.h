#pragma once
// The advertising and attribution settings of a build: the mediation SDK key, the ad-unit
// identifiers of both ad networks, the attribution application key and the test devices. They
// come from content/settings.json (or the file --settings names), are checked for the shape each
// SDK expects, and are secrets: no log line, record or message ever shows a value. A problem is
// reported by file, entry and field only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct AdSettings {
    // The mediation SDK.
    std::string mediationSdkKey;  // 86 letters, digits or underscores
    std::string bannerUnitId;     // each: 16 lower-case hexadecimal digits
    std::string bannerUnitId2;
    std::string interstitialUnitId;
    std::string rewardedUnitId;
    bool testMode = false;                 // hand testDevices to the SDK
    std::vector<std::string> testDevices;  // advertising identifiers (8-4-4-4-12 hexadecimal)
    // The attribution SDK.
    std::string attributionAppKey;  // 16 lower-case hexadecimal digits
    // The second ad network: "ca-app-pub-" and 16 digits, a slash, 10 digits (38 characters).
    std::string appOpenUnitId;
    std::string networkInterstitialUnitId;
    std::string mrecUnitId;

    // Every value above that must never be shown, for the redaction of records.
    std::vector<std::string> secrets() const;
};

// The shapes, for tests and for whoever writes a settings file.
bool isMediationSdkKey(const std::string& text);
bool isHexUnitId(const std::string& text);
bool isNetworkUnitId(const std::string& text);
bool isAdvertisingId(const std::string& text);

// nullopt after logging every problem (file, entry and field; never a value).
std::optional<AdSettings> loadAdSettings(const std::filesystem::path& file);
// The same from text (tests, fuzzing); `sourceName` names it in messages.
std::optional<AdSettings> parseAdSettings(std::string_view text, const std::string& sourceName);

}  // namespace content

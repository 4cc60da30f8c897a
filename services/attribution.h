#pragma once
// The attribution SDK: told the application key early (pre-initialise) and then initialised with
// a configuration record; it then takes ad impression records, ad click records and custom
// events.
//
// Threads: safe to call from any thread (the second ad network's paid events reach it off the
// main thread). Its two configuration callbacks come on the SDK's own thread.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace services {

// An ordered table of named text values (custom properties, custom event properties).
using Properties = std::vector<std::pair<std::string, std::string>>;

// Settings of a mini-game build; not used by this game.
struct MiniGameParameters {
    std::string anonymousId;
    std::string openId;
};

// The configuration record, in the SDK's order. Unset fields are empty, false or 0.
struct AttributionConfig {
    const MiniGameParameters* miniGameParameters = nullptr;
    bool debugMode = false;
    bool logEnabled = false;
    bool gdprArea = false;
    bool coppaApplies = false;
    bool kidsApp = false;
    bool reportOn2G = false;
    bool delayedDeepLink = false;
    int authorizationWaitingInterval = 0;  // seconds
    std::string partnerAppId;
    std::string customDomain;
    std::function<void(int code, const std::string& data)> onAttribution;
    std::function<void(int code, const std::string& link)> onDeepLink;
};

// One paid ad impression.
struct AdImpressionRecord {
    std::string adPlatform;         // the network that filled the ad
    std::string mediationPlatform;  // "Max", "Admob", ...
    std::optional<std::string> adAppId;
    std::string adUnitId;
    int adType = 0;  // the game's ad-type code
    double ecpm = 0;
    std::string currency;
    bool rendered = false;
    std::optional<Properties> customProperties;
    std::optional<std::string> checkId;
};

// One ad click.
struct AdClickRecord {
    std::string adPlatform;
    int adType = 0;
    std::string adUnitId;
    std::string mediationPlatform;
    std::optional<Properties> customProperties;
    std::optional<std::string> checkId;
};

class Attribution {
public:
    virtual ~Attribution() = default;

    virtual void preInitialize(const std::string& appKey) = 0;
    virtual void initialize(const std::string& appKey, const AttributionConfig& config) = 0;
    virtual void setGdprArea(bool inArea) = 0;
    virtual void trackAdImpression(const AdImpressionRecord& record) = 0;
    virtual void trackAdClick(const AdClickRecord& record) = 0;
    virtual void trackCustomEvent(const std::string& name, const Properties& properties) = 0;
};

}  // namespace services

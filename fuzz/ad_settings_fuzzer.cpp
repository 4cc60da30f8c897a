// The advertising settings reader on any text: it never crashes, and settings it accepts hold
// only values of the shapes the SDKs expect.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/ad_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto settings = content::parseAdSettings(text, "fuzz/settings.json");
    if (!settings) return 0;
    if (!content::isMediationSdkKey(settings->mediationSdkKey)) std::abort();
    for (const std::string* id :
         {&settings->bannerUnitId, &settings->bannerUnitId2, &settings->interstitialUnitId,
          &settings->rewardedUnitId, &settings->attributionAppKey})
        if (!content::isHexUnitId(*id)) std::abort();
    for (const std::string* id :
         {&settings->appOpenUnitId, &settings->networkInterstitialUnitId, &settings->mrecUnitId})
        if (!content::isNetworkUnitId(*id)) std::abort();
    for (const std::string& device : settings->testDevices)
        if (!content::isAdvertisingId(device)) std::abort();
    return 0;
}

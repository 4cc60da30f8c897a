// Remote-configuration value texts: the text, boolean, whole-number and number views of any
// text, the text form of every kind of default read back through its own view, and the game's
// lookups (RemoteValues) through a service whose server holds the text, with the fetch ending
// in any of its ways. Nothing crashes; a default reads back as itself; the pre-game choice is
// the boolean view of the active value (the built-in true until a fetch is activated).
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/core/world.h"
#include "game/monetisation/remote_values.h"
#include "services/analytics.h"
#include "services/service_set.h"
#include "services/task.h"

namespace {

using services::ConfigValue;
using services::ValueSource;

// A remote-configuration service that keeps its values as text, as the real one does.
class TextRemoteConfig : public services::RemoteConfig {
public:
    std::map<std::string, std::string> defaults, fetched, active;
    services::ConfigInfo configInfo;
    services::TaskSource<services::Done> fetch;

    services::Task<services::Done> setDefaultsAsync(
        const services::ConfigDefaults& table) override {
        for (const auto& [key, value] : table) defaults[key] = services::configText(value);
        return done();
    }
    services::Task<services::Done> fetchAsync(std::chrono::seconds) override {
        return fetch.task();
    }
    services::Task<bool> activateAsync() override {
        active = fetched;
        services::TaskSource<bool> source;
        source.setResult(true);
        return source.task();
    }
    services::ConfigInfo info() const override { return configInfo; }
    ConfigValue getValue(const std::string& key) const override {
        if (const auto found = active.find(key); found != active.end())
            return {found->second, ValueSource::RemoteValue};
        if (const auto found = defaults.find(key); found != defaults.end())
            return {found->second, ValueSource::DefaultValue};
        return {};
    }

private:
    static services::Task<services::Done> done() {
        services::TaskSource<services::Done> source;
        source.setResult({});
        return source.task();
    }
};

// Instants the service may report: a few thousand years either side of 1970.
services::DateTime instant(FuzzedDataProvider& in) {
    constexpr std::int64_t kSpan = 100'000'000'000;
    return services::DateTime(std::chrono::seconds(in.ConsumeIntegralInRange(-kSpan, kSpan)));
}

void checkDefaultsReadBack(FuzzedDataProvider& in) {
    const bool flag = in.ConsumeBool();
    if (ConfigValue(services::configText(flag), ValueSource::DefaultValue).booleanValue() != flag)
        std::abort();
    const std::int64_t whole = in.ConsumeIntegral<std::int64_t>();
    if (ConfigValue(services::configText(whole), ValueSource::DefaultValue).longValue() != whole)
        std::abort();
    const double number = std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
    if (std::isfinite(number) &&
        ConfigValue(services::configText(number), ValueSource::DefaultValue).doubleValue() !=
            number)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string text = in.ConsumeRandomLengthString(64);
    const ConfigValue value(text, ValueSource::RemoteValue);
    (void)value.longValue();
    (void)value.doubleValue();
    // Only the six spellings of true read true, and none is longer than four letters.
    if (value.booleanValue() && text.size() > 4) std::abort();
    checkDefaultsReadBack(in);

    engine::World world;
    world.loadSceneNow({"config", [](engine::World&) {}});
    TextRemoteConfig service;
    services::serviceSet(world).remoteConfig = &service;
    service.fetched[game::RemoteValues::PreGameplayMhAdsKey] = text;
    auto& values = world.createObject("RemoteValues").addComponent<game::RemoteValues>();
    if (!values.IsPreGameplayMhAds()) std::abort();  // before Initialize: the built-in choice

    service.configInfo.lastFetchStatus =
        in.PickValueInArray({services::LastFetchStatus::Success, services::LastFetchStatus::Failure,
                             services::LastFetchStatus::Pending});
    service.configInfo.lastFetchFailureReason = in.PickValueInArray(
        {services::FetchFailureReason::Invalid, services::FetchFailureReason::Throttled,
         services::FetchFailureReason::Error});
    service.configInfo.throttledEndTime = instant(in);
    service.configInfo.fetchTime = instant(in);
    values.Initialize();
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            service.fetch.setResult({});
            break;
        case 1:
            service.fetch.setFault("fuzzed failure");
            break;
        default:
            service.fetch.setCancelled();
            break;
    }
    const bool activated = service.configInfo.lastFetchStatus == services::LastFetchStatus::Success;
    if (values.IsPreGameplayMhAds() != (activated ? value.booleanValue() : true)) std::abort();
    (void)values.getRemoteValue(in.ConsumeRemainingBytesAsString());
    return 0;
}

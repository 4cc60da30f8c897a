#pragma once
// The second ad network's app-open ad. Here: the revenue report of its paid event and the map
// from the network's format names to the attribution SDK's ad-type codes.
//
// Threads: the second network may deliver its paid event on another thread, so LogAdmobRevenue
// reads only its arguments and the attribution SDK it was given when the component woke, and
// calls only that SDK and the log.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/single_instance.h"
#include "services/attribution.h"

namespace game {

class AppOpenAdManager : public engine::Component, public engine::SingleInstance<AppOpenAdManager> {
public:
    // Records one paid impression of the second network with the attribution SDK; `revenue` is
    // the paid value in millionths of the currency unit. No memory-mode or reachability test.
    void LogAdmobRevenue(const std::string& adSourceName, const std::string& AdUnitId,
                         const std::string& adFormat, double revenue);
    // The attribution SDK's ad-type code of a format name, compared in upper case; 0 for a name
    // the table does not know and, without a log line, for the empty name.
    static int GetAdTypeFromFormat(std::string_view adFormat);

    void Awake() override;

private:
    services::Attribution* _attribution = nullptr;  // set on waking, before any paid event
};

}  // namespace game

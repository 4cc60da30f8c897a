#pragma once
// The second ad network's app-open ad. Here: the revenue report of its paid event and the map
// from the network's format names to the attribution SDK's ad-type codes.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/single_instance.h"

namespace game {

class AppOpenAdManager : public engine::Component,
                         public engine::SingleInstance<AppOpenAdManager> {
public:
    // The attribution SDK's ad-type code of a format name, compared in upper case; 0 for a name
    // the table does not know and, without a log line, for the empty name.
    static int GetAdTypeFromFormat(std::string_view adFormat);
};

}  // namespace game

/*
 * Describes an identifier by its length alone: "abcd" gives "(set, 4 chars)".
 */
#include "game/monetisation/ad_reporting.h"

namespace game::AdReporting {

std::string WithheldId(std::string_view id) {
    return id.empty() ? "(none)" : "(set, " + std::to_string(id.size()) + " chars)";
}

}  // namespace game::AdReporting

/*
 * Joins an error's code, domain and message into one line.
 */
#include "services/ad_network.h"

namespace services {

std::string AdError::text() const {
    return "Code: " + std::to_string(code) + ", Domain: " + domain + ", Message: " + message;
}

}  // namespace services

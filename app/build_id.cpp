/*
 * Hands out the build's name, fixed at compile time by PACERUN_BUILD_ID.
 */
#include "app/build_id.h"

#include "pacerun_build_id.h"

namespace app {

std::string_view buildId() {
    return PACERUN_BUILD_ID;
}

}  // namespace app

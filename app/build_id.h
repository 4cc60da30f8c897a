#pragma once
// The name of this build (git describe at build time), which recordings carry: a replay plays
// only on the build that recorded it.
#include <string_view>

namespace app {

std::string_view buildId();

}  // namespace app

/*
 * Holds a camera position and rotation, by default the unrotated origin.
 */
#pragma once
#include "engine/math/math.h"

namespace engine::camera {

struct CameraPose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
};

}  // namespace engine::camera

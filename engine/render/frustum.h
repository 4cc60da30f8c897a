#pragma once
// What a camera shows: the six planes of a view-projection matrix (GL clip space, depth -1..1),
// for telling boxes that lie wholly outside the picture from the rest.
#include <array>

#include "engine/math/math.h"

namespace engine::render {

class Frustum {
public:
    explicit Frustum(const Mat4& viewProjection);

    // False only when the world-space box lies wholly outside one of the planes; a box that
    // merely straddles a corner counts as seen (conservative: nothing seen is ever left out).
    bool mayContain(Vec3 boxMin, Vec3 boxMax) const;

private:
    std::array<Vec4, 6> planes_;  // inside where dot(plane, (p, 1)) >= 0
};

}  // namespace engine::render

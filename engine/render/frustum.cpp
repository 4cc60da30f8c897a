#include "engine/render/frustum.h"

namespace engine::render {

Frustum::Frustum(const Mat4& m) {
    // Rows of the matrix (glm stores columns): a point is in view when -w <= x, y, z <= w.
    const auto row = [&m](int r) { return Vec4{m[0][r], m[1][r], m[2][r], m[3][r]}; };
    const Vec4 x = row(0), y = row(1), z = row(2), w = row(3);
    planes_ = {w + x, w - x, w + y, w - y, w + z, w - z};
}

bool Frustum::mayContain(Vec3 lo, Vec3 hi) const {
    for (const Vec4& p : planes_) {
        // The box corner furthest along the plane's normal.
        const Vec3 far{p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z};
        if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return false;
    }
    return true;
}

}  // namespace engine::render

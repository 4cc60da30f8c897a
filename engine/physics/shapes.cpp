// Building Bullet shapes from collider settings, and where a collider's shape sits in the world.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/detail/shapes.h"
#include "engine/physics/detail/simulation.h"

namespace engine::physics::detail {

namespace {

// The floor for half extents and radii, so a size or scale of 0 still gives Bullet a shape with
// some thickness.
constexpr float kMinExtent = 0.001f;
constexpr float kDefaultMargin = 0.04f;

// Sizes ignore mirroring: a scale of -2 counts as 2. A character controller keeps its set size
// whatever the scale of its object.
Vec3 absScale(const Collider& collider) {
    if (collider.isCharacterController()) return Vec3{1};
    return glm::abs(collider.transform().lossyScale());
}

// The larger of the two; a NaN in `a` gives `b`, so bad settings never reach Bullet.
float maxOf(float a, float b) {
    return a > b ? a : b;
}

}  // namespace

Vec3 shapeScale(const Collider& collider) {
    return absScale(collider);
}

// Bullet puts a heightfield's origin at the middle of its height range, so `gridMid` lifts the
// shape back: heights from 2 to 6 need an offset of 4. It is added before transformPoint because
// it is in unscaled local units. A controller's centre is turned with the object but not scaled.
Vec3 shapePosition(const Collider& collider, float gridMid) {
    const Transform& t = collider.transform();
    if (collider.isCharacterController()) return t.position() + t.rotation() * collider.center;
    return t.transformPoint(collider.center + Vec3{0, gridMid, 0});
}

// A controller's capsule stays upright however its object is turned.
Quat shapeRotation(const Collider& collider) {
    if (collider.isCharacterController()) return Quat{1, 0, 0, 0};
    return collider.transform().rotation();
}

// rebuildBody uses these volumes as weights when it shares a body's mass among its parts. A grid
// counts as 0, and if the total is 0 the parts get equal shares. `scale` is expected to be
// non-negative, as absScale gives it.
float shapeVolume(const ShapeDesc& desc, Vec3 scale) {
    constexpr float pi = std::numbers::pi_v<float>;
    switch (desc.kind) {
        case ShapeKind::Box: {
            const Vec3 s = glm::abs(desc.size) * scale;
            return s.x * s.y * s.z;
        }
        case ShapeKind::Sphere: {
            const float r = std::abs(desc.radius) * std::max({scale.x, scale.y, scale.z});
            return 4.0f / 3.0f * pi * r * r * r;
        }
        case ShapeKind::Capsule: {
            const CapsuleDims d = capsuleDims(desc, scale);
            // A cylinder plus two half spheres: radius 0.5 and cylinder 1 give pi * 0.25 * (1 +
            // 0.667), about 1.31.
            return pi * d.radius * d.radius * (d.cylinder + 4.0f / 3.0f * d.radius);
        }
        case ShapeKind::Grid:
            return 0;
    }
    return 0;
}

// `height` is the full length, caps included, while `cylinder` is only the straight part between
// them. Height 2 and radius 0.5 at scale 1 leave a cylinder of 1. With direction 1 and scale (3,
// 1, 1) the radius becomes 1.5, and 2 - 3 is raised to 0, which leaves a sphere.
CapsuleDims capsuleDims(const ShapeDesc& desc, Vec3 scale) {
    const int axis = std::clamp(desc.direction, 0, 2);
    float radiusScale = 1, lengthScale = 1;
    switch (axis) {
        case 0:
            radiusScale = maxOf(scale.y, scale.z);
            lengthScale = scale.x;
            break;
        case 1:
            radiusScale = maxOf(scale.x, scale.z);
            lengthScale = scale.y;
            break;
        default:
            radiusScale = maxOf(scale.x, scale.y);
            lengthScale = scale.z;
            break;
    }
    CapsuleDims d;
    d.axis = axis;
    // The setting goes first and the floor second: maxOf returns its second argument when the
    // first is NaN.
    d.radius = maxOf(std::abs(desc.radius) * radiusScale, kMinExtent);
    d.cylinder = maxOf(std::abs(desc.height) * lengthScale - 2 * d.radius, 0.0f);
    return d;
}

// Keeps the inputs it built from in the backend, where colliderShapeChanged compares them at later
// syncs. They are stored before anything can fail, so a rejected collider is not rebuilt until one
// of them changes. On false the collider has no shape, and addCollider leaves it registered
// without a collision object.
bool Simulation::buildShape(Collider& collider) {
    ColliderBackend& be = collider.backend();
    const ShapeDesc desc = collider.shapeDesc();
    const Vec3 scale = absScale(collider);
    be.desc = desc;
    be.scale = scale;
    be.scaleStamp = collider.transform().worldScaleChangeStamp();
    be.trigger = collider.isTrigger;
    be.gridMid = 0;
    // An old heightfield reads from `gridSamples`, so it must go before they are refilled below.
    be.shape.reset();
    switch (desc.kind) {
        case ShapeKind::Box: {
            const Vec3 raw = glm::abs(desc.size) * scale * 0.5f;
            const Vec3 half{maxOf(raw.x, kMinExtent), maxOf(raw.y, kMinExtent),
                            maxOf(raw.z, kMinExtent)};
            auto box = std::make_unique<btBoxShape>(toBt(half));
            // The margin lies inside a box; keep it well under the smallest half extent.
            box->setMargin(std::min(kDefaultMargin, 0.2f * std::min({half.x, half.y, half.z})));
            be.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere:
            be.shape = std::make_unique<btSphereShape>(
                maxOf(std::abs(desc.radius) * maxOf(scale.x, maxOf(scale.y, scale.z)), kMinExtent));
            break;
        case ShapeKind::Capsule: {
            // Bullet's capsule height is also the distance between the cap centres, so `cylinder`
            // is passed on as it is.
            const CapsuleDims d = capsuleDims(desc, scale);
            if (d.axis == 0)
                be.shape = std::make_unique<btCapsuleShapeX>(d.radius, d.cylinder);
            else if (d.axis == 1)
                be.shape = std::make_unique<btCapsuleShape>(d.radius, d.cylinder);
            else
                be.shape = std::make_unique<btCapsuleShapeZ>(d.radius, d.cylinder);
            break;
        }
        case ShapeKind::Grid: {
            const GridCollider& grid = *desc.grid;
            // Taken before the checks below, or a rejected grid would look changed at each sync
            // and log its error again.
            be.gridVersion = grid.heightsVersion();
            // Written as a negation so that a NaN cellSize is refused too.
            if (grid.columns < 2 || grid.rows < 2 || !(grid.cellSize > 0)) {
                log::error("GridCollider on '" + collider.gameObject().name() +
                           "' needs at least 2 columns, 2 rows and a positive cellSize (has " +
                           std::to_string(grid.columns) + "x" + std::to_string(grid.rows) +
                           ", cellSize " + std::to_string(grid.cellSize) + "); it is left out");
                return false;
            }
            const std::size_t count =
                static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows);
            // An empty height list gives a flat grid at 0 without a warning.
            if (!grid.heights.empty() && grid.heights.size() != count && !be.warnedUnsupported) {
                be.warnedUnsupported = true;
                log::warning("GridCollider on '" + collider.gameObject().name() + "' has " +
                             std::to_string(grid.heights.size()) + " heights for " +
                             std::to_string(count) + " samples; missing ones count as 0");
            }
            // The heightfield keeps a pointer to these samples and does not copy them, so they
            // must neither be resized nor freed while the shape lives. Heights beyond `count` are
            // ignored.
            be.gridSamples.assign(count, 0.0f);
            for (std::size_t i = 0; i < count && i < grid.heights.size(); ++i)
                be.gridSamples[i] = grid.heights[i];
            auto [lo, hi] = std::minmax_element(be.gridSamples.begin(), be.gridSamples.end());
            float minH = *lo, maxH = *hi;
            if (maxH - minH < 1e-4f) maxH = minH + 1e-4f;  // Bullet wants a non-empty range
            be.gridMid = 0.5f * (minH + maxH);
            // The 1 makes y the up axis, with columns along x and rows along z.
            auto field = std::make_unique<btHeightfieldTerrainShape>(
                grid.columns, grid.rows, be.gridSamples.data(), minH, maxH, 1, false);
            // Bullet spaces samples one unit apart, so cellSize goes into the scaling: 5 columns
            // with cellSize 2 span 8 units at scale 1.
            field->setLocalScaling(
                btVector3(grid.cellSize * scale.x, scale.y, grid.cellSize * scale.z));
            be.shape = std::move(field);
            break;
        }
    }
    return be.shape != nullptr;
}

// On true, syncTransforms removes the collider and adds it again, which builds a new shape.
// `moved` spares resting colliders the scale check.
bool Simulation::colliderShapeChanged(const Collider& collider, bool moved) const {
    ColliderBackend& be = collider.backend();
    const ShapeDesc desc = collider.shapeDesc();
    if (!(desc == be.desc) || collider.isTrigger != be.trigger) return true;
    if (moved) {  // scale lives in the transforms
        const std::uint64_t scaleStamp = collider.transform().worldScaleChangeStamp();
        if (scaleStamp > be.scaleStamp) {
            if (absScale(collider) != be.scale) return true;
            // Something was rescaled but the resulting size is the same, so the newer stamp is
            // kept to skip this comparison next time.
            be.scaleStamp = scaleStamp;
        }
    }
    // The shape holds a copy of the heights and their range, so new heights need a rebuild even if
    // nothing moved.
    if (desc.kind == ShapeKind::Grid && desc.grid->heightsVersion() != be.gridVersion) return true;
    return false;
}

}  // namespace engine::physics::detail

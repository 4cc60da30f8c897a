/*
 * Registers collider components with the physics simulation and answers geometric queries about
 * them. Enabling adds a collider to the world's simulation; disabling, destruction and the
 * destructor take it out whenever backend_->sim is set. The concrete shapes reduce their fields to
 * an unscaled ShapeDesc, and bounds() and closestPoint() switch on its kind, combining it with the
 * scale, position and rotation given by the detail helpers. Grids take their own path through the
 * transform, because their surface depends on sampled heights.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/detail/shapes.h"
#include "engine/physics/detail/simulation.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {

namespace {

// Null means the world has no PhysicsWorld; OnEnable then registers nothing, and the warning names
// the object concerned.
detail::Simulation* simulationFor(Component& c) {
    if (auto* physics = c.world().system<PhysicsWorld>()) return &physics->simulation();
    c.world().warnOnce("physics.noPhysicsWorld",
                       "'" + c.gameObject().name() + "' has a " + c.typeName() +
                           " but the world has no PhysicsWorld yet; physics components wait for one");
    return nullptr;
}

// World-space box around a box of half extents `half` at `center` turned by `rotation`.
Bounds orientedBounds(Vec3 center, Quat rotation, Vec3 half) {
    // The columns of m are the box's turned axes. Summing their absolute values, each times its
    // half extent, gives the reach along every world axis: half (1, 1, 1) turned 45 degrees about
    // y gives about (1.41, 1, 1.41).
    const glm::mat3 m = glm::mat3_cast(rotation);
    Vec3 extents{0};
    for (int axis = 0; axis < 3; ++axis) extents += glm::abs(m[axis]) * half[axis];
    return Bounds{center, extents};
}

Vec3 closestOnSegment(Vec3 a, Vec3 b, Vec3 p) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A segment of zero length would divide by zero, so it yields a. Otherwise t is clamped to the
    // ends: a = (0,0,0), b = (0,2,0), p = (1,3,0) gives 6 / 4 = 1.5, clamped to 1, hence b.
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

Vec3 clampToBall(Vec3 center, float radius, Vec3 p) {
    const Vec3 d = p - center;
    const float len = glm::length(d);
    // A point inside is returned as it is, which also keeps a point at the centre away from the
    // division by len.
    return len <= radius ? p : center + d * (radius / len);
}

struct CapsuleWorld {
    Vec3 a, b;
    float radius;
};

// Describes the capsule as a segment between its two cap centres plus a radius, so callers need no
// case for the capsule's direction.
CapsuleWorld capsuleInWorld(const Collider& c, const detail::ShapeDesc& desc) {
    const detail::CapsuleDims d = detail::capsuleDims(desc, detail::shapeScale(c));
    const Vec3 center = detail::shapePosition(c, 0);
    Vec3 axis{0};
    axis[d.axis] = 1;
    const Vec3 half = detail::shapeRotation(c) * axis * (0.5f * d.cylinder);
    return {center - half, center + half, d.radius};
}

}  // namespace

Collider::Collider() : backend_(std::make_unique<detail::ColliderBackend>()) {}

// The simulation iterates over plain collider pointers, so a collider must leave it before its
// memory goes.
Collider::~Collider() {
    if (backend_->sim) backend_->sim->removeCollider(*this);
}

void Collider::OnEnable() {
    if (detail::Simulation* sim = simulationFor(*this)) sim->addCollider(*this);
}

void Collider::OnDisable() {
    if (backend_->sim) backend_->sim->removeCollider(*this);
}

void Collider::OnDestroy() {
    OnDisable();
}

Rigidbody* Collider::attachedRigidbody() const {
    // The body recorded in the backend wins; without one the hierarchy is searched, inactive
    // objects included.
    if (backend_->body) return backend_->body;
    return gameObject().getComponentInParent<Rigidbody>(true);
}

Bounds Collider::bounds() const {
    const detail::ShapeDesc desc = shapeDesc();
    const Vec3 scale = detail::shapeScale(*this);
    switch (desc.kind) {
        case detail::ShapeKind::Box:
            return orientedBounds(detail::shapePosition(*this, 0), detail::shapeRotation(*this),
                                  glm::abs(desc.size) * scale * 0.5f);
        case detail::ShapeKind::Sphere: {
            // A sphere stays a sphere under uneven scale by following the largest factor: radius
            // 0.5 with scale (1, 3, 2) gives 1.5.
            const float r = std::abs(desc.radius) * std::max({scale.x, scale.y, scale.z});
            return Bounds{detail::shapePosition(*this, 0), Vec3{r}};
        }
        case detail::ShapeKind::Capsule: {
            const CapsuleWorld cap = capsuleInWorld(*this, desc);
            // The box around the segment is widened by the radius on all axes: cap centres at y
            // -0.5 and 0.5 with radius 0.5 give half extents (0.5, 1, 0.5).
            return Bounds{(cap.a + cap.b) * 0.5f,
                          glm::abs(cap.b - cap.a) * 0.5f + Vec3{cap.radius}};
        }
        case detail::ShapeKind::Grid: {
            const GridCollider& grid = *desc.grid;
            float lo = math::kInfinity, hi = -math::kInfinity;
            for (int row = 0; row < grid.rows; ++row)
                for (int column = 0; column < grid.columns; ++column) {
                    lo = std::min(lo, grid.heightAt(column, row));
                    hi = std::max(hi, grid.heightAt(column, row));
                }
            // With no rows or no columns the loops never run and lo stays above hi; the grid then
            // counts as flat at height 0.
            if (lo > hi) lo = hi = 0;
            const Vec3 halfXZ{grid.width() * 0.5f, 0, grid.depth() * 0.5f};
            Vec3 lowest{math::kInfinity}, highest{-math::kInfinity};
            // Each bit of corner picks a side: 5 is binary 101, so +x, lowest height, +z. Turning
            // all eight corners of the local box and taking their extremes encloses the grid under
            // any rotation.
            for (int corner = 0; corner < 8; ++corner) {
                const Vec3 local =
                    center + Vec3{(corner & 1) ? halfXZ.x : -halfXZ.x, (corner & 2) ? hi : lo,
                                  (corner & 4) ? halfXZ.z : -halfXZ.z};
                const Vec3 w = transform().transformPoint(local);
                lowest = glm::min(lowest, w);
                highest = glm::max(highest, w);
            }
            return Bounds{(lowest + highest) * 0.5f, (highest - lowest) * 0.5f};
        }
    }
    return Bounds{transform().position(), Vec3{0}};
}

Vec3 Collider::closestPoint(Vec3 position) const {
    const detail::ShapeDesc desc = shapeDesc();
    const Vec3 scale = detail::shapeScale(*this);
    switch (desc.kind) {
        case detail::ShapeKind::Box: {
            const Vec3 c = detail::shapePosition(*this, 0);
            const Quat q = detail::shapeRotation(*this);
            const Vec3 half = glm::abs(desc.size) * scale * 0.5f;
            // In the box's own frame the nearest point is a clamp per axis, which leaves a point
            // inside unchanged.
            const Vec3 local = glm::inverse(q) * (position - c);
            return c + q * glm::clamp(local, -half, half);
        }
        case detail::ShapeKind::Sphere:
            return clampToBall(detail::shapePosition(*this, 0),
                               std::abs(desc.radius) * std::max({scale.x, scale.y, scale.z}),
                               position);
        case detail::ShapeKind::Capsule: {
            const CapsuleWorld cap = capsuleInWorld(*this, desc);
            return clampToBall(closestOnSegment(cap.a, cap.b, position), cap.radius, position);
        }
        case detail::ShapeKind::Grid:
            break;  // GridCollider overrides this
    }
    return position;
}

// ---------------------------------------------------------------- shapes

detail::ShapeDesc BoxCollider::shapeDesc() const {
    return {.kind = detail::ShapeKind::Box, .size = size};
}

detail::ShapeDesc SphereCollider::shapeDesc() const {
    return {.kind = detail::ShapeKind::Sphere, .radius = radius};
}

detail::ShapeDesc CapsuleCollider::shapeDesc() const {
    return {.kind = detail::ShapeKind::Capsule,
            .radius = radius,
            .height = height,
            .direction = direction};
}

// Comparing two descriptors compares the grid pointer, not the samples, so edited heights leave
// them equal; heightsVersion() is what shows such an edit.
detail::ShapeDesc GridCollider::shapeDesc() const {
    return {.kind = detail::ShapeKind::Grid,
            .size = Vec3{static_cast<float>(columns), static_cast<float>(rows), cellSize},
            .grid = this};
}

float GridCollider::heightAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns || row >= rows) return 0;
    // Negative indices were rejected above, since the cast would turn them into huge values. With
    // 3 columns, column 2 of row 1 is sample 5.
    const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                          static_cast<std::size_t>(column);
    return i < heights.size() ? heights[i] : 0.0f;
}

float GridCollider::sampleHeight(float localX, float localZ) const {
    // Written as a negated test so that a NaN cell size is refused too.
    if (columns < 1 || rows < 1 || !(cellSize > 0)) return 0;
    // Shifts from centred coordinates to sample units: 3 columns of cell size 2 span 4, so localX
    // = 1 gives (1 + 2) / 2 = 1.5, halfway between columns 1 and 2.
    const float gx = std::clamp((localX + width() * 0.5f) / cellSize, 0.0f,
                                static_cast<float>(std::max(columns - 1, 0)));
    const float gz = std::clamp((localZ + depth() * 0.5f) / cellSize, 0.0f,
                                static_cast<float>(std::max(rows - 1, 0)));
    const int x0 = static_cast<int>(std::floor(gx)), z0 = static_cast<int>(std::floor(gz));
    const float fx = gx - static_cast<float>(x0), fz = gz - static_cast<float>(z0);
    // On the far edge x0 + 1 or z0 + 1 lies outside the grid and heightAt returns 0, but fx or fz
    // is 0 there, so that value has no weight.
    const float h00 = heightAt(x0, z0), h10 = heightAt(x0 + 1, z0);
    const float h01 = heightAt(x0, z0 + 1), h11 = heightAt(x0 + 1, z0 + 1);
    return (h00 * (1 - fx) + h10 * fx) * (1 - fz) + (h01 * (1 - fx) + h11 * fx) * fz;
}

Vec3 GridCollider::closestPoint(Vec3 position) const {
    // A grid is a surface: the nearest point is taken on it straight above or below, with the
    // position clamped to the grid's footprint.
    const Vec3 local = transform().inverseTransformPoint(position) - center;
    // Here x and z are relative to center, as sampleHeight expects; center is added back before
    // the return to world space.
    const float x = std::clamp(local.x, -width() * 0.5f, width() * 0.5f);
    const float z = std::clamp(local.z, -depth() * 0.5f, depth() * 0.5f);
    return transform().transformPoint(center + Vec3{x, sampleHeight(x, z), z});
}

}  // namespace engine::physics

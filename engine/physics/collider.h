#pragma once
// Collider shapes. A collider on an object with a Rigidbody, or on a descendant of one (nearest
// ancestor wins), moves with that body; the body's colliders form one compound. Any other collider
// is static and follows its transform when that changes (picked up before each physics step).
// Shapes scale with the transform's lossy scale. A trigger reports overlaps instead of colliding.
//
// Colliders join the physics world when enabled (OnEnable) and leave it when disabled,
// deactivated or destroyed; a collider that is not active and enabled takes no part in anything.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/types.h"

namespace engine::physics {

class PhysicsWorld;
class GridCollider;

namespace detail {
struct ColliderBackend;  // the physics engine's objects, private to engine/physics
enum class ShapeKind { Box, Sphere, Capsule, Grid };
// Unscaled shape parameters, read by the physics world to build and refresh shapes.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vec3 size{1};         // box
    float radius = 0.5f;  // sphere, capsule
    float height = 2;     // capsule, end to end
    int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
    const GridCollider* grid = nullptr;
    bool operator==(const ShapeDesc&) const = default;
};
}  // namespace detail

class Collider : public engine::Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0};  // shape centre in the object's local space

    // World-space axis-aligned box around the shape at the transform's current pose.
    Bounds bounds() const;
    // The point of the shape nearest to `position` (the position itself when inside).
    virtual Vec3 closestPoint(Vec3 position) const;
    // The body this collider moves with: the nearest Rigidbody on its object or an ancestor
    // (inactive ones included), or nullptr.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Shape parameters before scaling (used by the physics world).
    virtual detail::ShapeDesc shapeDesc() const = 0;
    virtual bool isCharacterController() const { return false; }
    detail::ColliderBackend& backend() const { return *backend_; }

private:
    std::unique_ptr<detail::ColliderBackend> backend_;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1};
    detail::ShapeDesc shapeDesc() const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    detail::ShapeDesc shapeDesc() const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;   // end to end, at least 2 * radius
    int direction = 1;  // 0 x, 1 y, 2 z
    detail::ShapeDesc shapeDesc() const override;
};

// A height grid for ground patches: columns x rows height samples, row-major (row along local z,
// column along local x), cellSize apart, centred on `center` in the local xz-plane. Heights are
// local y offsets; an empty list means a flat grid. After changing the heights of an enabled grid,
// call markHeightsChanged() so the physics shape is rebuilt before the next step.
class GridCollider : public Collider {
public:
    int columns = 2;
    int rows = 2;
    float cellSize = 1;
    std::vector<float> heights;

    float heightAt(int column, int row) const;  // 0 outside the grid or without samples
    // Interpolated local height at local (x, z) measured from the grid's centre.
    float sampleHeight(float localX, float localZ) const;
    float width() const { return static_cast<float>(columns > 1 ? columns - 1 : 0) * cellSize; }
    float depth() const { return static_cast<float>(rows > 1 ? rows - 1 : 0) * cellSize; }
    void markHeightsChanged() { ++heightsVersion_; }
    int heightsVersion() const { return heightsVersion_; }

    Vec3 closestPoint(Vec3 position) const override;
    detail::ShapeDesc shapeDesc() const override;

private:
    int heightsVersion_ = 0;
};

}  // namespace engine::physics

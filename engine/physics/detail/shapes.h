#pragma once
// Shape helpers shared by the physics internals and the collider geometry.
#include "engine/physics/collider.h"

namespace engine::physics::detail {

struct CapsuleDims {
    int axis = 1;
    float radius = 0.5f;
    float cylinder = 1;  // length of the straight part between the two cap centres
};

CapsuleDims capsuleDims(const ShapeDesc& desc, Vec3 scale);
float shapeVolume(const ShapeDesc& desc, Vec3 scale);
Vec3 shapeScale(const Collider& collider);  // |lossy scale|; 1 for character controllers
// World pose of a collider's physics shape (controllers stay upright).
Vec3 shapePosition(const Collider& collider, float gridMid);
Quat shapeRotation(const Collider& collider);

}  // namespace engine::physics::detail

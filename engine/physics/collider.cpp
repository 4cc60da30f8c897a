#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/physics/detail/simulation.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {

Collider::Collider() : backend_(std::make_unique<detail::ColliderBackend>()) {}
Collider::~Collider() = default;
Bounds Collider::bounds() const { return {transform().position(), Vec3{0}}; }
Vec3 Collider::closestPoint(Vec3 position) const { return position; }
Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().getComponentInParent<Rigidbody>(true);
}
void Collider::OnEnable() {}
void Collider::OnDisable() {}
void Collider::OnDestroy() {}

detail::ShapeDesc BoxCollider::shapeDesc() const { return {.kind = detail::ShapeKind::Box, .size = size}; }
detail::ShapeDesc SphereCollider::shapeDesc() const {
    return {.kind = detail::ShapeKind::Sphere, .radius = radius};
}
detail::ShapeDesc CapsuleCollider::shapeDesc() const {
    return {.kind = detail::ShapeKind::Capsule, .radius = radius, .height = height, .direction = direction};
}
float GridCollider::heightAt(int, int) const { return 0; }
float GridCollider::sampleHeight(float, float) const { return 0; }
Vec3 GridCollider::closestPoint(Vec3 position) const { return position; }
detail::ShapeDesc GridCollider::shapeDesc() const { return {.kind = detail::ShapeKind::Grid, .grid = this}; }

}  // namespace engine::physics

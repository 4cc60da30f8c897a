#include "engine/physics/character_controller.h"

#include "engine/core/transform.h"

namespace engine::physics {

unsigned CharacterController::move(Vec3 motion) {
    transform().setPosition(transform().position() + motion);
    return flags_;
}
Vec3 CharacterController::closestPoint(Vec3 position) const { return position; }
detail::ShapeDesc CharacterController::shapeDesc() const {
    return {.kind = detail::ShapeKind::Capsule, .radius = radius, .height = height, .direction = 1};
}

}  // namespace engine::physics

/*
 * Screens requests to move a character's capsule and passes the accepted ones to the simulation,
 * which does the actual moving. A request that is turned down returns the flags already stored.
 * The capsule's shape description and its closest-point query are worked out from the same radius
 * and height.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/detail/simulation.h"

namespace engine::physics {

unsigned CharacterController::move(Vec3 motion) {
    if (moving_) {
        log::warning("CharacterController.move on '" + gameObject().name() +
                     "' called from its own hit report; ignored");
        return flags_;
    }
    // This has to come before the length test below: a NaN length compares false there and would
    // reach the simulation.
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
        log::warning("CharacterController.move on '" + gameObject().name() +
                     "' got a non-finite motion; ignored");
        return flags_;
    }
    const Vec3 feet = transform().position();
    if (!std::isfinite(feet.x) || !std::isfinite(feet.y) || !std::isfinite(feet.z)) {
        log::error("CharacterController.move on '" + gameObject().name() +
                   "': the controller's position is not finite; ignored");
        return flags_;
    }
    detail::Simulation* sim = backend().sim;
    if (!alive() || !isActiveAndEnabled() || !sim || !backend().object) {
        // Logged once per controller, since a caller may repeat the move every frame.
        if (!warnedInactive_) {
            warnedInactive_ = true;
            log::warning("CharacterController.move called on inactive controller '" +
                         gameObject().name() + "'");
        }
        return flags_;
    }
    // A motion this short counts as standing still: velocity is zeroed, but the flags keep their
    // previous value.
    if (glm::length(motion) < std::max(minMoveDistance, 0.0f)) {
        velocity_ = Vec3{0};
        return flags_;
    }
    return sim->moveController(*this, motion);
}

Vec3 CharacterController::closestPoint(Vec3 position) const {
    const float r = std::max(radius, 0.001f);
    // Half the length of the capsule's inner segment; a height under two radii gives 0, a sphere.
    const float half = std::max(height * 0.5f - r, 0.0f);
    const Vec3 c = transform().position() + transform().rotation() * center;
    // The segment stays along world y, as rotation only turns the centre offset.
    const Vec3 a = c - Vec3{0, half, 0}, b = c + Vec3{0, half, 0};
    const Vec3 onAxis{c.x, std::clamp(position.y, a.y, b.y), c.z};
    const Vec3 d = position - onAxis;
    const float len = glm::length(d);
    // A point inside is returned unchanged. With radius 0.5, a point 3 to the side of the axis
    // gives the surface point 0.5 out.
    return len <= r ? position : onAxis + d * (r / len);
}

detail::ShapeDesc CharacterController::shapeDesc() const {
    return {.kind = detail::ShapeKind::Capsule, .radius = radius, .height = height, .direction = 1};
}

}  // namespace engine::physics

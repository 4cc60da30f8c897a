/*
 * Builds the view and projection matrices from the object's transform and the lens settings, and
 * uses them to convert between world positions and screen pixels. Both directions go through the
 * same combined matrix and screen size, so a change to either must keep them inverse to each
 * other.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine::render {

Camera* Camera::main(World& world) {
    for (Camera* camera : world.enabledComponents<Camera>())
        if (camera->gameObject().compareTag("MainCamera")) return camera;
    return nullptr;
}

Vec2 Camera::screenSize() const {
    if (const auto* system = world().system<RenderSystem>()) return system->screenSize();
    return {1920, 1080};
}

// A zero height, which would divide by zero, gives a square aspect.
float Camera::aspect() const {
    const Vec2 size = screenSize();
    return size.y > 0 ? size.x / size.y : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    // World to the camera's own frame (x right, y up, z forward; scale ignored), then z flipped
    // for GL's eye space, which looks down -z.
    const Mat4 cameraToWorld =
        glm::translate(Mat4{1}, transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::scale(Mat4{1}, Vec3{1, 1, -1}) * glm::inverse(cameraToWorld);
}

// Out-of-range settings are bent into a usable frustum: near stays above zero and far beyond near.
// With nearClip 0.1 and farClip 0, far becomes 0.1001.
Mat4 Camera::projectionMatrix(float aspectRatio) const {
    const float nearPlane = std::max(nearClip, 1e-4f);
    const float farPlane = std::max(farClip, nearPlane * 1.001f);
    const float fov = glm::clamp(fieldOfView, 0.01f, 179.0f);
    return glm::perspective(glm::radians(fov), aspectRatio > 0 ? aspectRatio : 1.0f, nearPlane,
                            farPlane);
}

Vec2 Camera::worldToScreenPoint(Vec3 world) const {
    const Vec4 clip = viewProjection() * Vec4{world, 1};
    // Keeps the divide finite for a point in the camera's own plane, where w is zero.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const Vec2 ndc{clip.x / w, clip.y / w};
    // Maps -1..1 to pixels: on a 1920x1080 screen, (0.5, -1) becomes (1440, 0).
    return (ndc * 0.5f + 0.5f) * screenSize();
}

float Camera::worldToScreenDepth(Vec3 world) const {
    return glm::dot(world - transform().position(), transform().forward());
}

// Undoes the projection for two points at this pixel, one on the near plane and one on the far
// plane, and joins them. The ray therefore starts on the near plane, not at the camera's position.
Ray Camera::screenPointToRay(Vec2 screen) const {
    const Vec2 size = screenSize();
    // The reverse mapping: (1440, 270) on 1920x1080 gives (0.5, -0.5). A screen without width or
    // height uses the centre of that axis.
    const Vec2 ndc =
        Vec2{size.x > 0 ? screen.x / size.x : 0.5f, size.y > 0 ? screen.y / size.y : 0.5f} * 2.0f -
        1.0f;
    const Mat4 inverse = glm::inverse(viewProjection());
    Vec4 nearPoint = inverse * Vec4{ndc, -1, 1};
    Vec4 farPoint = inverse * Vec4{ndc, 1, 1};
    // The inverse leaves homogeneous points, which become positions only after dividing by w.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    return {Vec3{nearPoint}, glm::normalize(Vec3{farPoint} - Vec3{nearPoint})};
}

}  // namespace engine::render

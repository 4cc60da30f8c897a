#pragma once
// The camera component. The main camera is the first enabled, active camera whose object is tagged
// "MainCamera".
//
// View space is the game's left-handed frame (x right, y up, z forward); the projection turns it
// into GL clip space by flipping z, which keeps +x on the right of the picture.
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {
class World;
}

namespace engine::render {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 500;
    Color background{0.55f, 0.70f, 0.86f, 1};  // a clear sky

    static Camera* main(World& world);

    // The render system's screen size in pixels (1920x1080 without one).
    Vec2 screenSize() const;
    float aspect() const;

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspectRatio) const;
    Mat4 viewProjection() const { return projectionMatrix(aspect()) * viewMatrix(); }

    // Screen pixels, origin bottom-left, y up. For points behind the camera the result is
    // mirrored, as with any perspective divide; check worldToScreenDepth when that matters.
    Vec2 worldToScreenPoint(Vec3 world) const;
    // Distance in front of the camera along its forward axis (negative behind it).
    float worldToScreenDepth(Vec3 world) const;
    // The ray from the camera through a screen point (pixels, origin bottom-left).
    Ray screenPointToRay(Vec2 screen) const;
};

}  // namespace engine::render

#pragma once
// One floating text's life: rises from its local position to a target along a quadratic
// ease-out, fades linearly to transparent, then goes back to the MovementTextPool (or destroys
// itself when there is none). After all per-frame updates it turns to face the main camera.
#include "engine/camera/camera_brain.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"

namespace game {

class FloatingBillboardText : public engine::Component {
public:
    static constexpr float MinimumDuration = 0.01f;

    // Starts the rise from the current local position; the first animation step runs inside this
    // call. The fade starts from the text's colour at this moment, so set the colour first.
    // A new call replaces a running animation.
    void Initialize(engine::render::TextMesh* textMesh, engine::Vec3 targetLocalPosition,
                    float duration);

    const engine::Vec3& StartLocalPosition() const { return _startLocalPosition; }
    const engine::Vec3& TargetLocalPosition() const { return _targetLocalPosition; }
    float Duration() const { return _duration; }

    // Faces the camera where the camera brain has just put it, not where it stood before.
    int executionOrder() const override { return engine::camera::CameraBrain::kExecutionOrder + 1; }
    bool IsAnimating() const;

    void LateUpdate() override;

private:
    engine::Routine Animate();
    void CacheMainCamera();

    engine::Ref<engine::render::TextMesh> _textMesh;
    engine::Vec3 _startLocalPosition{0};
    engine::Vec3 _targetLocalPosition{0};
    float _duration = MinimumDuration;
    engine::Ref<engine::render::Camera> _mainCamera;
    engine::RoutineHandle _animation;
};

}  // namespace game

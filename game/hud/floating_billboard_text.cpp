#include "game/hud/floating_billboard_text.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/hud/movement_text_pool.h"

namespace game {

void FloatingBillboardText::Initialize(engine::render::TextMesh* textMesh,
                                       engine::Vec3 targetLocalPosition, float duration) {
    _textMesh = textMesh;
    _startLocalPosition = transform().localPosition();
    _targetLocalPosition = targetLocalPosition;
    _duration = std::max(duration, MinimumDuration);
    CacheMainCamera();
    // A second run would fight the first over position and colour, and the first to end would
    // hand the text back to the pool in the middle of the other.
    stopRoutine(_animation);
    _animation = startRoutine(Animate());
}

bool FloatingBillboardText::IsAnimating() const {
    return world().scheduler().isRunning(_animation);
}

engine::Routine FloatingBillboardText::Animate() {
    const engine::Color startColor = _textMesh ? _textMesh->color : engine::Color{};
    float elapsed = 0;
    while (elapsed < _duration) {
        const float t = engine::math::clamp01(elapsed / _duration);
        const float eased = engine::math::clamp01(1 - (1 - t) * (1 - t));
        transform().setLocalPosition(_startLocalPosition +
                                     (_targetLocalPosition - _startLocalPosition) * eased);
        if (_textMesh) {
            engine::Color color = startColor;
            color.a = startColor.a * (1 - t);
            _textMesh->color = color;
        }
        // Counted after the frame is shown, so the first frame is at t = 0.
        elapsed += world().time().deltaTime;
        co_await engine::NextFrame{};
    }
    transform().setLocalPosition(_targetLocalPosition);
    if (_textMesh) {
        engine::Color color = startColor;
        color.a = 0;
        _textMesh->color = color;
    }
    // Releasing deactivates this object, which ends this routine once it returns.
    if (MovementTextPool* pool = MovementTextPool::Instance(world())) {
        pool->Release(&gameObject());
    } else {
        world().destroy(gameObject());
    }
}

void FloatingBillboardText::CacheMainCamera() {
    if (!_mainCamera) _mainCamera = engine::render::Camera::main(world());
}

void FloatingBillboardText::LateUpdate() {
    CacheMainCamera();
    if (!_mainCamera) return;
    const engine::Vec3 away = transform().position() - _mainCamera->transform().position();
    transform().setRotation(engine::math::lookRotation(away, engine::math::kUp));
}

}  // namespace game

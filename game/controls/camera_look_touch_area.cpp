#include "game/controls/camera_look_touch_area.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace game {

using engine::Vec2;

void CameraLookTouchArea::OnPointerDown(engine::ui::PointerEventData& eventData) {
    if (UIInputRegistry::Of(world()).IsClaimed(eventData.pointerId)) return;
    if (_pointerId != NO_POINTER)
        UIInputRegistry::Of(world()).Release(_pointerId);  // the new finger takes over
    UIInputRegistry::Of(world()).Claim(eventData.pointerId);
    _pointerId = eventData.pointerId;
    _lastPointerPosition = eventData.position;
    _draggedThisFrame = false;
    _smoothedLook = Vec2{0};
    WriteLook(Vec2{0});
}

void CameraLookTouchArea::OnDrag(engine::ui::PointerEventData& eventData) {
    if (eventData.pointerId != _pointerId || _pointerId == NO_POINTER) return;
    const Vec2 delta = eventData.position - _lastPointerPosition;
    _lastPointerPosition = eventData.position;

    const float scale =
        ReferenceScreenHeight / std::max(ScreenHeight(), 1.0f) * sensitivity * InternalScale;
    Vec2 target = delta * scale;
    if (invertX) target.x = -target.x;
    if (invertY) target.y = -target.y;

    if (smoothSpeed > 0) {
        const float t = std::clamp(world().time().deltaTime * smoothSpeed, 0.0f, 1.0f);
        _smoothedLook = _smoothedLook + (target - _smoothedLook) * t;
    } else {
        _smoothedLook = target;
    }
    _draggedThisFrame = true;
    WriteLook(_smoothedLook);
}

void CameraLookTouchArea::OnPointerUp(engine::ui::PointerEventData& eventData) {
    if (eventData.pointerId != _pointerId || _pointerId == NO_POINTER) return;
    ReleasePointer();
}

void CameraLookTouchArea::LateUpdate() {
    // The smoothed value is kept, so the next drag continues from it rather than from zero.
    if (_pointerId != NO_POINTER && !_draggedThisFrame) WriteLook(Vec2{0});
    _draggedThisFrame = false;
}

void CameraLookTouchArea::OnDisable() {
    if (_pointerId != NO_POINTER) ReleasePointer();
}

void CameraLookTouchArea::ReleasePointer() {
    UIInputRegistry::Of(world()).Release(_pointerId);
    _draggedThisFrame = false;
    _pointerId = NO_POINTER;
    _smoothedLook = Vec2{0};
    WriteLook(Vec2{0});
}

void CameraLookTouchArea::WriteLook(Vec2 value) {
    if (pacekitInputs) pacekitInputs->look = value;
}

float CameraLookTouchArea::ScreenHeight() const {
    if (const auto* input = world().system<engine::input::InputSystem>())
        return input->screenSize().y;
    return ReferenceScreenHeight;
}

}  // namespace game

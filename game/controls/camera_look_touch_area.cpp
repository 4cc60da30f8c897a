#include "game/controls/camera_look_touch_area.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/input/player_input.h"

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
    _dragThisFrame = Vec2{0};
    _smoothedLook = Vec2{0};
    WriteLook(Vec2{0});
}

void CameraLookTouchArea::OnDrag(engine::ui::PointerEventData& eventData) {
    if (eventData.pointerId != _pointerId || _pointerId == NO_POINTER) return;
    // A pointer may report many positions in a frame (mice do ~1000 a second, touch screens
    // ~240): the frame's movement is their sum, turned into look once, in LateUpdate.
    _dragThisFrame += eventData.position - _lastPointerPosition;
    _lastPointerPosition = eventData.position;
    _draggedThisFrame = true;
}

void CameraLookTouchArea::OnPointerUp(engine::ui::PointerEventData& eventData) {
    if (eventData.pointerId != _pointerId || _pointerId == NO_POINTER) return;
    ReleasePointer();
}

void CameraLookTouchArea::LateUpdate() {
    if (_pointerId != NO_POINTER) {
        if (_draggedThisFrame)
            Look(_dragThisFrame);
        else
            WriteLook(Vec2{0});  // the smoothed value is kept: the next drag continues from it
    }
    _draggedThisFrame = false;
    _dragThisFrame = Vec2{0};
}

void CameraLookTouchArea::Look(Vec2 delta) {
    const float scale =
        ReferenceScreenHeight / std::max(ScreenHeight(), 1.0f) * sensitivity * InternalScale;
    Vec2 target = delta * scale;
    if (invertX) target.x = -target.x;
    if (invertY) target.y = -target.y;

    if (smoothSpeed > 0) {
        // This step makes the camera trail a steady drag by 1 / smoothSpeed seconds of its
        // movement at every frame rate; it never goes the whole way, so slow frames smooth too.
        const float rate = world().time().deltaTime * smoothSpeed;
        _smoothedLook = _smoothedLook + (target - _smoothedLook) * (rate / (1 + rate));
    } else {
        _smoothedLook = target;
    }
    WriteLook(_smoothedLook);
}

void CameraLookTouchArea::OnDisable() {
    if (_pointerId != NO_POINTER) ReleasePointer();
}

void CameraLookTouchArea::ReleasePointer() {
    UIInputRegistry::Of(world()).Release(_pointerId);
    _draggedThisFrame = false;
    _dragThisFrame = Vec2{0};
    _pointerId = NO_POINTER;
    _smoothedLook = Vec2{0};
    WriteLook(Vec2{0});
}

void CameraLookTouchArea::WriteLook(Vec2 amount) {
    if (!pacekitInputs) return;
    // A drag is a turn by so many degrees this frame, whatever the pointer; the input state holds
    // look per second under every scheme but the mouse's, and the motor multiplies it back by
    // the same frame time.
    if (Pacekit::LookIsPerFrame(pacekitInputs->getComponent<engine::input::PlayerInput>())) {
        pacekitInputs->look = amount;
    } else {
        const float frame = world().time().deltaTime;
        pacekitInputs->look = frame > 0 ? amount / frame : Vec2{0};
    }
}

float CameraLookTouchArea::ScreenHeight() const {
    if (const auto* input = world().system<engine::input::InputSystem>())
        return input->screenSize().y;
    return ReferenceScreenHeight;
}

}  // namespace game

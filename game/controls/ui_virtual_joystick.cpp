#include "game/controls/ui_virtual_joystick.h"

#include "engine/math/math.h"

namespace Pacekit {

using engine::Vec2;
using game::UIInputRegistry;

void UIVirtualJoystick::Start() {
    SetupHandle();
}

void UIVirtualJoystick::SetupHandle() {
    if (handleRect) UpdateHandleRectPosition(Vec2{0});
}

void UIVirtualJoystick::OnDisable() {
    // The finger goes back to the pool; no final value, so the input keeps the last vector.
    UIInputRegistry::Of(world()).GiveBack(activePointerId);
}

void UIVirtualJoystick::OnPointerDown(engine::ui::PointerEventData& eventData) {
    if (!UIInputRegistry::Of(world()).TakePress(activePointerId, eventData.pointerId)) return;
    DragStep(eventData);
}

void UIVirtualJoystick::OnDrag(engine::ui::PointerEventData& eventData) {
    if (eventData.pointerId != activePointerId) return;
    DragStep(eventData);
}

void UIVirtualJoystick::OnPointerUp(engine::ui::PointerEventData& eventData) {
    if (eventData.pointerId != activePointerId) return;
    UIInputRegistry::Of(world()).GiveBack(activePointerId);
    OutputPointerEventValue(Vec2{0});
    if (handleRect) UpdateHandleRectPosition(Vec2{0});
}

void UIVirtualJoystick::DragStep(const engine::ui::PointerEventData& eventData) {
    const Vec2 normalised = ApplySizeDelta(game::stick::localPoint(containerRect, eventData));
    const Vec2 knob = ClampValuesToMagnitude(normalised);
    // The output comes from the unclamped value: it passes 1 beyond 0.4 of the container size.
    OutputPointerEventValue(ApplyInversionFilter(normalised) * magnitudeMultiplier);
    if (handleRect) UpdateHandleRectPosition(knob * joystickRange);
}

void UIVirtualJoystick::UpdateHandleRectPosition(Vec2 newPosition) {
    if (handleRect) handleRect->anchoredPosition = newPosition;
}

void UIVirtualJoystick::OutputPointerEventValue(Vec2 pointerPosition) {
    joystickOutputEvent.invoke(pointerPosition);
}

Vec2 UIVirtualJoystick::ApplySizeDelta(Vec2 position) const {
    if (!containerRect) return Vec2{0};
    // A container without width (or height) has no stick travel on that axis; dividing by it
    // would send infinities into the motor.
    const Vec2 size = containerRect->sizeDelta;
    return {size.x != 0 ? position.x / size.x * 2.5f : 0.0f,
            size.y != 0 ? position.y / size.y * 2.5f : 0.0f};
}

Vec2 UIVirtualJoystick::ClampValuesToMagnitude(Vec2 position) const {
    return game::stick::clampToUnit(position);
}

Vec2 UIVirtualJoystick::ApplyInversionFilter(Vec2 position) const {
    return game::stick::applyInversion(position, invertXOutputValue, invertYOutputValue);
}

}  // namespace Pacekit

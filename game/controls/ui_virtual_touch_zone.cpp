/*
 * Turns the movement of one claimed finger into a vector measured from its press point. The press
 * stores that point and shows the marker, drags send the limited, inverted and scaled offset, and
 * the lift sends zero and hides the marker. The claim in the world's registry decides which finger
 * counts, so a press must win it before drags or a lift have any effect.
 */
#include "game/controls/ui_virtual_touch_zone.h"

#include "engine/core/game_object.h"

namespace Pacekit {

using engine::Vec2;
using game::UIInputRegistry;

void UIVirtualTouchZone::Start() {
    SetupHandle();
}

void UIVirtualTouchZone::SetupHandle() {
    if (handleRect) SetObjectActiveState(handleRect->gameObject(), false);
}

void UIVirtualTouchZone::OnDisable() {
    // The finger goes back to the pool; nothing is sent and the marker stays where it is.
    UIInputRegistry::Of(world()).GiveBack(activePointerId);
}

void UIVirtualTouchZone::OnPointerDown(engine::ui::PointerEventData& eventData) {
    // Returning here keeps a second finger from moving the press point under the first. A
    // successful press sends no value; output starts with the first drag.
    if (!UIInputRegistry::Of(world()).TakePress(activePointerId, eventData.pointerId)) return;

    pointerDownPosition = LocalPoint(eventData);
    if (handleRect) {
        SetObjectActiveState(handleRect->gameObject(), true);
        UpdateHandleRectPosition(pointerDownPosition);
    }
}

void UIVirtualTouchZone::OnDrag(engine::ui::PointerEventData& eventData) {
    if (eventData.pointerId != activePointerId) return;
    currentPointerPosition = LocalPoint(eventData);
    const Vec2 delta = GetDeltaBetweenPositions(pointerDownPosition, currentPointerPosition);
    // The limit comes before the multiplier, so the output can be longer than 1: an offset of (3,
    // 4) becomes (0.6, 0.8), and with X inverted and a multiplier of 2 it is sent as (-1.2, 1.6).
    OutputPointerEventValue(ApplyInversionFilter(ClampValuesToMagnitude(delta)) *
                            magnitudeMultiplier);
}

void UIVirtualTouchZone::OnPointerUp(engine::ui::PointerEventData& eventData) {
    if (eventData.pointerId != activePointerId) return;
    // The claim ends before the zero is sent, so listeners already find the zone free.
    UIInputRegistry::Of(world()).GiveBack(activePointerId);

    pointerDownPosition = Vec2{0};
    currentPointerPosition = Vec2{0};
    OutputPointerEventValue(Vec2{0});
    if (handleRect) {
        SetObjectActiveState(handleRect->gameObject(), false);
        UpdateHandleRectPosition(Vec2{0});
    }
}

Vec2 UIVirtualTouchZone::LocalPoint(const engine::ui::PointerEventData& eventData) const {
    // Without a container both press and drag map to zero, so the offset stays zero however far
    // the finger moves.
    return game::stick::localPoint(containerRect, eventData);
}

void UIVirtualTouchZone::UpdateHandleRectPosition(Vec2 newPosition) {
    if (handleRect) handleRect->anchoredPosition = newPosition;
}

void UIVirtualTouchZone::OutputPointerEventValue(Vec2 pointerPosition) {
    touchZoneOutputEvent.invoke(pointerPosition);
}

Vec2 UIVirtualTouchZone::ClampValuesToMagnitude(Vec2 position) const {
    return game::stick::clampToUnit(position);
}

Vec2 UIVirtualTouchZone::ApplyInversionFilter(Vec2 position) const {
    return game::stick::applyInversion(position, invertXOutputValue, invertYOutputValue);
}

void UIVirtualTouchZone::SetObjectActiveState(engine::GameObject& targetObject, bool newState) {
    targetObject.setActive(newState);
}

}  // namespace Pacekit

#pragma once
// On-screen joystick. The finger's offset from the container's pivot, relative to the container's
// size, is the stick value; the optional knob follows the finger inside a circle.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "game/controls/stick_math.h"
#include "game/controls/ui_input_registry.h"

namespace Pacekit {

class UIVirtualJoystick : public engine::Component,
                          public engine::ui::PointerDownHandler,
                          public engine::ui::DragHandler,
                          public engine::ui::PointerUpHandler {
public:
    engine::Ref<engine::ui::RectTransform> containerRect;
    engine::Ref<engine::ui::RectTransform> handleRect;  // optional knob
    float joystickRange = 50;  // knob distance at full deflection, container units
    float magnitudeMultiplier = 1;
    bool invertXOutputValue = false;
    bool invertYOutputValue = false;
    engine::Event<engine::Vec2> joystickOutputEvent;
    int activePointerId = game::NO_POINTER;

    void Start() override;
    void OnDisable() override;
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnDrag(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;

private:
    void SetupHandle();
    void UpdateHandleRectPosition(engine::Vec2 newPosition);
    void OutputPointerEventValue(engine::Vec2 pointerPosition);
    engine::Vec2 ApplySizeDelta(engine::Vec2 position) const;
    engine::Vec2 ClampValuesToMagnitude(engine::Vec2 position) const;
    engine::Vec2 ApplyInversionFilter(engine::Vec2 position) const;
    float InvertValue(float value) const { return game::stick::invert(value); }
    void DragStep(const engine::ui::PointerEventData& eventData);
};

}  // namespace Pacekit

#pragma once
// On-screen drag area: the finger's offset from where it pressed, limited to length 1 in the
// container's units, is the zone value. The optional marker shows the press point.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "game/controls/stick_math.h"
#include "game/controls/ui_input_registry.h"

namespace engine {
class GameObject;
}

namespace Pacekit {

class UIVirtualTouchZone : public engine::Component,
                           public engine::ui::PointerDownHandler,
                           public engine::ui::DragHandler,
                           public engine::ui::PointerUpHandler {
public:
    engine::Ref<engine::ui::RectTransform> containerRect;
    engine::Ref<engine::ui::RectTransform> handleRect;  // optional press marker
    float magnitudeMultiplier = 1;
    bool invertXOutputValue = false;
    bool invertYOutputValue = false;
    engine::Vec2 pointerDownPosition{0};     // local point of the press
    engine::Vec2 currentPointerPosition{0};  // local point of the latest drag
    int activePointerId = game::NO_POINTER;
    engine::Event<engine::Vec2> touchZoneOutputEvent;

    void Start() override;
    void OnDisable() override;
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnDrag(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;

private:
    void SetupHandle();
    void UpdateHandleRectPosition(engine::Vec2 newPosition);
    void OutputPointerEventValue(engine::Vec2 pointerPosition);
    engine::Vec2 ClampValuesToMagnitude(engine::Vec2 position) const;
    engine::Vec2 ApplyInversionFilter(engine::Vec2 position) const;
    float InvertValue(float value) const { return game::stick::invert(value); }
    engine::Vec2 GetDeltaBetweenPositions(engine::Vec2 firstPosition,
                                          engine::Vec2 secondPosition) const {
        return secondPosition - firstPosition;
    }
    void SetObjectActiveState(engine::GameObject& targetObject, bool newState);
    engine::Vec2 LocalPoint(const engine::ui::PointerEventData& eventData) const;
};

}  // namespace Pacekit

#pragma once
// The value arithmetic the on-screen joystick and touch zone share: where the finger lies in the
// container, the unit-length limit and the per-axis inversion. Each control keeps its own named
// operations and delegates here.
#include "engine/core/handle.h"
#include "engine/math/math.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"

namespace game::stick {

// The finger's point in the container's local units; zero without a container or when the point
// cannot be mapped onto it.
inline engine::Vec2 localPoint(const engine::Ref<engine::ui::RectTransform>& container,
                               const engine::ui::PointerEventData& eventData) {
    engine::Vec2 local{0};
    if (container && !engine::ui::screenPointToLocalPointInRectangle(
                         *container, eventData.position, eventData.pressEventCamera, local))
        local = engine::Vec2{0};
    return local;
}

inline engine::Vec2 clampToUnit(engine::Vec2 value) {
    return engine::math::clampMagnitude(value, 1.0f);
}

inline float invert(float value) {
    return -value;
}

inline engine::Vec2 applyInversion(engine::Vec2 value, bool invertX, bool invertY) {
    if (invertX) value.x = invert(value.x);
    if (invertY) value.y = invert(value.y);
    return value;
}

}  // namespace game::stick

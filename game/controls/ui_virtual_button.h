#pragma once
// On-screen button: true while its finger is down, false when it lifts, and a click event for
// each click the UI reports (from any pointer).
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/pointer_events.h"
#include "game/controls/ui_input_registry.h"

namespace Pacekit {

class UIVirtualButton : public engine::Component,
                        public engine::ui::PointerDownHandler,
                        public engine::ui::PointerUpHandler,
                        public engine::ui::PointerClickHandler {
public:
    engine::Event<bool> buttonStateOutputEvent;
    engine::Event<> buttonClickOutputEvent;
    int activePointerId = game::NO_POINTER;

    void OnDisable() override;
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;
    void OnPointerClick(engine::ui::PointerEventData& eventData) override;

private:
    void OutputButtonStateValue(bool buttonState) { buttonStateOutputEvent.invoke(buttonState); }
    void OutputButtonClickEvent() { buttonClickOutputEvent.invoke(); }
};

}  // namespace Pacekit

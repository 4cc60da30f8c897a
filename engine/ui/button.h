#pragma once
// A clickable element: onClick runs for each click while the button and every canvas group above
// it are interactable.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/pointer_events.h"

namespace engine::ui {

class Button : public Component, public PointerClickHandler {
public:
    bool interactable = true;
    // Whether keyboard and gamepad navigation may focus it (ui/navigation.h). Off for elements
    // only a deliberate touch should press, such as an ad, whose press would be an ad click.
    bool navigable = true;
    Event<> onClick;

    // Own flag, enabled and active, and the canvas groups above.
    bool isInteractable() const;
    // Clicks the button as a pointer would (menus driven by code, autoplay); false if ignored.
    bool click();

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine::ui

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
    Event<> onClick;

    // Own flag, enabled and active, and the canvas groups above.
    bool isInteractable() const;
    // Clicks the button as a pointer would (menus driven by code, autoplay); false if ignored.
    bool click();

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine::ui

/*
 * Gives pointer clicks and clicks from code one gate: both reach click(), which fires onClick if
 * isInteractable() holds at that moment.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"

namespace engine::ui {

bool Button::isInteractable() const {
    return interactable && isActiveAndEnabled() && groupStateOf(gameObject()).interactable;
}

bool Button::click() {
    if (!isInteractable()) return false;
    onClick.invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData& /*eventData*/) {
    click();
}

}  // namespace engine::ui

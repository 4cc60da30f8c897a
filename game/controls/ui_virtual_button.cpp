#include "game/controls/ui_virtual_button.h"

namespace Pacekit {

using game::UIInputRegistry;

void UIVirtualButton::OnDisable() {
    // The finger goes back to the pool; no release is sent, so the input keeps the last state.
    UIInputRegistry::Of(world()).GiveBack(activePointerId);
}

void UIVirtualButton::OnPointerDown(engine::ui::PointerEventData& eventData) {
    if (!UIInputRegistry::Of(world()).TakePress(activePointerId, eventData.pointerId)) return;
    OutputButtonStateValue(true);
}

void UIVirtualButton::OnPointerUp(engine::ui::PointerEventData& eventData) {
    if (eventData.pointerId != activePointerId) return;
    UIInputRegistry::Of(world()).GiveBack(activePointerId);
    OutputButtonStateValue(false);
}

void UIVirtualButton::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) {
    // Clicks follow the UI's click detection, whichever pointer clicked.
    OutputButtonClickEvent();
}

}  // namespace Pacekit

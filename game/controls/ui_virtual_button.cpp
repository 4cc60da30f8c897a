#include "game/controls/ui_virtual_button.h"

namespace Pacekit {

using game::NO_POINTER;
using game::UIInputRegistry;

void UIVirtualButton::OnDisable() {
    // The finger goes back to the pool; no release is sent, so the input keeps the last state.
    if (activePointerId == NO_POINTER) return;
    UIInputRegistry::Release(activePointerId);
    activePointerId = NO_POINTER;
}

void UIVirtualButton::OnPointerDown(engine::ui::PointerEventData& eventData) {
    if (activePointerId != NO_POINTER) return;
    if (UIInputRegistry::IsClaimed(eventData.pointerId)) return;
    UIInputRegistry::Claim(eventData.pointerId);
    activePointerId = eventData.pointerId;
    OutputButtonStateValue(true);
}

void UIVirtualButton::OnPointerUp(engine::ui::PointerEventData& eventData) {
    if (eventData.pointerId != activePointerId) return;
    UIInputRegistry::Release(activePointerId);
    activePointerId = NO_POINTER;
    OutputButtonStateValue(false);
}

void UIVirtualButton::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) {
    // Clicks follow the UI's click detection, whichever pointer clicked.
    OutputButtonClickEvent();
}

}  // namespace Pacekit

#pragma once
// Click connections of scene buttons to component operations.
#include "engine/core/handle.h"
#include "engine/ui/button.h"

namespace content {

// A click on `button` calls `method` of the component while it lives.
template <class T>
void bindClick(engine::ui::Button& button, T& component, void (T::*method)()) {
    const engine::Ref<T> target = &component;
    button.onClick.addListener([target, method] {
        if (target) (target.get()->*method)();
    });
}

}  // namespace content

#pragma once
// Building UI by hand: a child object with its RectTransform laid out in one call.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// A new object under `parent` whose rectangle is anchored between anchorMin and anchorMax, turned
// about `pivot`, offset by `position` and sized `size` (canvas units; see RectTransform::set).
inline GameObject& createElement(World& world, GameObject& parent, const std::string& name,
                                 Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
                                 Vec2 size) {
    GameObject& object = world.createObject(name);
    object.transform().setParent(&parent.transform(), false);
    object.addComponent<RectTransform>().set(anchorMin, anchorMax, pivot, position, size);
    return object;
}

}  // namespace engine::ui

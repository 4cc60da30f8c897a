#pragma once
// Settings that apply to a whole UI subtree. Groups nest: alphas multiply, and a subtree is
// interactable (or blocks raycasts) only if every enabled group above it says so, up to the first
// group that ignores its parents. A disabled group has no effect.
#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// The combined effect of the groups on an object and its ancestors.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState groupStateOf(const GameObject& object);

}  // namespace engine::ui

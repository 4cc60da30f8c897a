/*
 * Works out the combined group settings for an object by walking from it up to the root.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/game_object.h"

namespace engine::ui {

GroupState groupStateOf(const GameObject& object) {
    GroupState state;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (const CanvasGroup* group : t->gameObject().getComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            state.alpha *= group->alpha;
            state.interactable = state.interactable && group->interactable;
            state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
            stop = stop || group->ignoreParentGroups;
        }
        // Tested after the inner loop, so other groups on the same object still count, whichever
        // of them ignores its parents.
        if (stop) break;
    }
    return state;
}

}  // namespace engine::ui

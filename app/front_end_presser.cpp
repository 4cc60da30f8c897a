#include "app/front_end_presser.h"

#include "app/platform_actions.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"

namespace app {

namespace {

// In the order a player meets them; the first one on the screen and able to take a click wins.
constexpr const char* kButtons[] = {"ClaimButton", "Mode1Button", "StartButton"};

const char* pressable(engine::World& world) {
    for (const char* name : kButtons) {
        engine::GameObject* object = world.find(name);
        if (!object || !object->activeInHierarchy()) continue;
        auto* button = object->getComponent<engine::ui::Button>();
        if (button && button->isInteractable()) return name;
    }
    return nullptr;
}

}  // namespace

void FrontEndPresser::platformEvents(engine::World& world) {
    const char* button = pressable(world);
    if (!button) {
        waitedFor_ = 0;
        return;
    }
    if ((waitedFor_ += world.time().unscaledDeltaTime) < kReadSeconds) return;
    waitedFor_ = 0;
    pressForPlayer(world, button);
}

}  // namespace app

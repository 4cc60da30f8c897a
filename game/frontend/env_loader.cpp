/*
 * Start pairs buttons with modes by position, and each choice ends in SelectMode, where the
 * inherited isLoading flag blocks another until the bar ends.
 */
#include "game/frontend/env_loader.h"

#include <iterator>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace game {

void EnvLoader::Start() {
    using Choice = void (EnvLoader::*)();
    constexpr Choice choices[] = {&EnvLoader::Mode1Selected, &EnvLoader::Mode2Selected,
                                  &EnvLoader::Mode3Selected};
    // The listener keeps a checked reference, so a click after the loader is gone does nothing.
    const engine::Ref<EnvLoader> self(this);
    for (std::size_t i = 0; i < std::size(choices) && i < ModeBtns.size(); ++i) {
        if (!ModeBtns[i]) continue;
        ModeBtns[i]->onClick.addListener([self, choice = choices[i]] {
            if (EnvLoader* loader = self.get()) (loader->*choice)();
        });
    }
}

void EnvLoader::SelectMode(int number) {
    if (isLoading) return;
    // Modes count from 1 here but are stored from 0.
    world().store().setInt(CurrentModeKey, number - 1);
    ShowPreGameInterstitial();
    for (const engine::Ref<engine::ui::Button>& button : ModeBtns)
        if (button) button->gameObject().setActive(false);
    StartLoading();
}

}  // namespace game

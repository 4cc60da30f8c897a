/*
 * Start hooks the button to OnStartClicked through a checked reference, so a click after the
 * loader is gone does nothing; the inherited bar does the rest.
 */
#include "game/frontend/start_game_loader.h"

#include "engine/core/game_object.h"

namespace game {

void StartGameLoader::Start() {
    if (!startButton) return;
    startButton->onClick.addListener([self = engine::Ref<StartGameLoader>(this)] {
        if (StartGameLoader* loader = self.get()) loader->OnStartClicked();
    });
}

void StartGameLoader::OnStartClicked() {
    if (isLoading) return;
    ShowPreGameInterstitial();
    if (startButton) startButton->gameObject().setActive(false);
    StartLoading();
}

}  // namespace game

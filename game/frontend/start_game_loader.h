#pragma once
// The start screen's loader: the start button asks for the pre-game interstitial, hides itself
// and starts the bar.
#include "engine/core/handle.h"
#include "engine/ui/button.h"
#include "game/frontend/scene_loader.h"

namespace game {

class StartGameLoader : public SceneLoader {
public:
    // Setting.
    engine::Ref<engine::ui::Button> startButton;

    // Ignored while the bar is running.
    void OnStartClicked();

    void Start() override;
};

}  // namespace game

#pragma once
// The mode choice: three buttons, in mode order. A choice stores the mode (0, 1 or 2), asks for
// the pre-game interstitial, hides the buttons against a second choice and starts the bar.
// Every mode continues to the same next scene.
#include <vector>

#include "engine/core/handle.h"
#include "engine/ui/button.h"
#include "game/frontend/scene_loader.h"

namespace game {

class EnvLoader : public SceneLoader {
public:
    static constexpr const char* CurrentModeKey = "CurrentMode";

    // Settings: mode 1, mode 2 and mode 3 first; further buttons are only hidden with them.
    std::vector<engine::Ref<engine::ui::Button>> ModeBtns;

    void Mode1Selected() { SelectMode(1); }
    void Mode2Selected() { SelectMode(2); }
    void Mode3Selected() { SelectMode(3); }

    void Start() override;

private:
    // Ignored while the bar is running.
    void SelectMode(int number);
};

}  // namespace game

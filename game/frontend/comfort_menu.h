#pragma once
// The main menu's comfort settings panel: it opens over the menu, shows the stored choices and
// stores each change at once (the game scene reads them when it is built). Its buttons call the
// operations below through click connections made in the scene.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"
#include "game/settings/comfort_settings.h"

namespace game {

class ComfortMenu : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;  // hidden until opened
    engine::Ref<engine::ui::Text> leftHandedText;
    engine::Ref<engine::ui::Text> sensitivityText;
    engine::Ref<engine::ui::Text> invertLookText;
    engine::Ref<engine::ui::Text> lowEndModeText;
    engine::Ref<engine::ui::Text> lowEndSuggestion;  // shown on devices under 2048 MB

    void Open();
    void Close();
    void ToggleLeftHanded();
    void SensitivityUp();
    void SensitivityDown();
    void ToggleInvertLook();
    void ToggleLowEndMode();

    const ComfortSettings& Settings() const { return _settings; }

    void Awake() override;

private:
    void Store();
    void Show();

    ComfortSettings _settings;
};

}  // namespace game

#pragma once
// The main menu's small controls: the sound switch, stored under "Sound" across runs and shown on
// its button, and the three buttons that open outside pages. Sound acts on the world's listener
// volume (1 on, 0 off); the volume itself is not stored. The store is not flushed here: it
// commits at the end of the frame.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"

namespace game {

class MainMenuManager : public engine::Component {
public:
    static constexpr const char* SoundKey = "Sound";  // int: 0 off, anything else on; 1 when absent

    // Settings. The addresses are opened only when they are web addresses.
    std::string privacyURL;
    std::string rateUsURL;
    std::string moreGamesURL;
    engine::Ref<engine::ui::Image> soundBtn;
    engine::ui::SpriteRef soundOn;
    engine::ui::SpriteRef soundOff;

    // Shows and applies the stored sound state.
    void OnEnable() override;

    void ToggleSound();
    void PrivacyPolicy();
    void RateUs();
    void MoreGames();

private:
    bool SoundIsOn() const;
    void ApplySound(bool on);
    void OpenPage(const std::string& url);
};

}  // namespace game

/*
 * The store holds the only copy of the sound state: enabling reads it, toggling writes its
 * opposite, and both go through ApplySound so that volume and button picture agree. The page
 * buttons share one opener.
 */
#include "game/frontend/main_menu_manager.h"

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/platform/url_opener.h"

namespace game {

void MainMenuManager::OnEnable() {
    ApplySound(SoundIsOn());
}

void MainMenuManager::ToggleSound() {
    // With nothing stored the sound counts as on, so the first toggle writes 0.
    const bool on = !SoundIsOn();
    world().store().setInt(SoundKey, on ? 1 : 0);
    ApplySound(on);
}

void MainMenuManager::PrivacyPolicy() {
    OpenPage(privacyURL);
}

void MainMenuManager::RateUs() {
    OpenPage(rateUsURL);
}

void MainMenuManager::MoreGames() {
    OpenPage(moreGamesURL);
}

bool MainMenuManager::SoundIsOn() const {
    return world().store().getInt(SoundKey, 1) != 0;
}

void MainMenuManager::ApplySound(bool on) {
    if (auto* audio = world().system<engine::audio::AudioSystem>())
        audio->setListenerVolume(on ? 1.0f : 0.0f);
    if (soundBtn) soundBtn->sprite = on ? soundOn : soundOff;
}

void MainMenuManager::OpenPage(const std::string& url) {
    engine::urlOpener(world()).open(url);
}

}  // namespace game

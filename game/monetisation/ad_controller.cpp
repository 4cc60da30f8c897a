/*
 * Runs an endless coroutine that waits, counts down in a nested coroutine and then freezes the
 * game behind a panel. The loop does not wait for that panel: it goes straight into its next wait,
 * which the frozen clock holds until ShowAd or other code restores the time scale.
 */
#include "game/monetisation/ad_controller.h"

#include <cstdio>

#include "engine/core/world.h"
#include "game/monetisation/mediation_handler.h"

namespace game {

std::string AdController::CountdownText(int seconds) {
    char text[16];
    // 7 gives "00:07". Even the longest int, 11 characters with its sign, fits with the prefix and
    // terminator in 15 bytes.
    std::snprintf(text, sizeof text, "00:%02d", seconds);
    return text;
}

void AdController::SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->setActive(shown);
}

void AdController::Awake() {
    // The name must match the one ShowAd passes to invoke.
    registerInvokable("HideAdPanel", [this] { HideAdPanel(); });
}

void AdController::Start() {
    SetShown(adCountdownPanel, false);
    _cycle = startRoutine(AdCycle());
}

engine::Routine AdController::AdCycle() {
    while (true) {
        _waitStartedAt = world().time().time;
        co_await engine::WaitSeconds{adInterval};
        co_await startRoutine(ShowCountdown());
        ShowAdPanel();
    }
}

engine::Routine AdController::ShowCountdown() {
    _phase = Phase::CountingDown;
    SetShown(adCountdownPanel, true);
    for (int n = CountdownFrom; n >= 1; --n) {
        _countdownRemaining = n;
        if (countdownText) countdownText->text = CountdownText(n);
        co_await engine::WaitSeconds{1.0f};
    }
    _countdownRemaining = 0;
    SetShown(adCountdownPanel, false);
    _phase = Phase::Waiting;
}

void AdController::ShowAdPanel() {
    SetShown(AdsPanel, true);
    world().time().timeScale = 0;
    // The cycle's next wait starts now; it stands still until the game is unfrozen.
    _phase = Phase::AdsPanelUp;
}

void AdController::ShowAd() {
    world().time().timeScale = 1;
    if (MediationHandler* hub = MediationHandler::Instance(world())) hub->ShowInterstitial();
    SetShown(AdsPanel, false);
    invoke("HideAdPanel", HideAdPanelDelaySeconds);
}

AdController::Phase AdController::CurrentPhase() const {
    // ShowAd leaves _phase alone, so the time scale decides whether the panel state is over.
    if (_phase == Phase::AdsPanelUp && world().time().timeScale != 0) return Phase::Waiting;
    return _phase;
}

float AdController::SecondsToCountdown() const {
    if (CurrentPhase() != Phase::Waiting) return 0;
    const double left = adInterval - (world().time().time - _waitStartedAt);
    // Clamped, because the wait may end slightly past the interval.
    return left > 0 ? static_cast<float>(left) : 0.0f;
}

void AdController::HideAdPanel() {
    SetShown(AdsPanel, false);
}

}  // namespace game

#pragma once
// The game scene's periodic interstitial. Every adInterval seconds of game time it shows a
// ten-second countdown panel ("00:10" ... "00:01"), then the ads panel, which freezes the game
// (time scale 0). The panel's control calls ShowAd: the game runs again, the hub is asked for an
// interstitial, and the panel closes. Then the cycle starts over.
//
// The waits count scaled game time, so while the ads panel is up the next interval does not come
// closer; it starts counting when something sets the time scale back to 1 (normally ShowAd, or a
// rewarded ad's reward), even with the panel still up.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"

namespace game {

class AdController : public engine::Component {
public:
    // Settings.
    float adInterval = 60;  // seconds of game time to each countdown
    engine::Ref<engine::GameObject> adCountdownPanel;
    engine::Ref<engine::ui::Text> countdownText;
    engine::Ref<engine::GameObject> AdsPanel;  // holds the control that calls ShowAd

    static constexpr int CountdownFrom = 10;
    static constexpr float HideAdPanelDelaySeconds = 0.5f;

    // "00:" and the remaining seconds with at least two digits.
    static std::string CountdownText(int seconds);

    void Awake() override;
    void Start() override;

    engine::Routine AdCycle();
    engine::Routine ShowCountdown();
    void ShowAdPanel();
    // Bound to the ads panel's control.
    void ShowAd();
    void HideAdPanel();

    // For the developer overlay and tests: what the cycle is doing. The ads panel's state ends
    // when the time scale leaves 0, whoever sets it.
    enum class Phase { Waiting, CountingDown, AdsPanelUp };
    Phase CurrentPhase() const;
    // Seconds shown on the countdown panel (0 outside the countdown).
    int CountdownRemaining() const { return _countdownRemaining; }
    // Game seconds left of the wait before the next countdown (0 outside the wait).
    float SecondsToCountdown() const;

private:
    static void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);

    Phase _phase = Phase::Waiting;
    int _countdownRemaining = 0;
    double _waitStartedAt = 0;  // game time
    engine::RoutineHandle _cycle;
};

}  // namespace game

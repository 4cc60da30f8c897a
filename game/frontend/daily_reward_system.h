#pragma once
// The daily reward: coins at most once every 24 hours, in a cycle of maxDays days where day n
// pays n x rewardIncrement. On its first frame it decides from the stored time of the last claim
// whether a reward is due and shows the panel with the due day highlighted; a claim adds the
// day's coins to the stored total, advances the cycle and stores the claim time. Missed days
// never reset the cycle: the next claim takes the next day.
//
// Times are the world's wall clock in local time, stored as text (game/frontend/reward_date.h)
// and compared on the clock face. A stored time that cannot be read counts as no previous
// claim: the reward is due, one warning names the text, the stored day is kept and the next
// claim stores a readable time. Nothing here flushes the store.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/single_instance.h"
#include "engine/ui/graphic.h"

namespace game {

class DailyRewardSystem : public engine::Component,
                          public engine::SingleInstance<DailyRewardSystem> {
public:
    static constexpr const char* LAST_LOGIN_KEY = "LastLoginDate";      // string, local time
    static constexpr const char* CURRENT_DAY_KEY = "CurrentRewardDay";  // int, last day claimed
    static constexpr const char* COINS_KEY = "Coins";                   // int, the coin total

    // Settings.
    engine::Ref<engine::GameObject> dailyRewardPanel;
    // One per day, index 0 for day 1: an optional canvas group and button, and a first child
    // that is the day's highlight.
    std::vector<engine::Ref<engine::GameObject>> dayItems;
    int rewardIncrement = 100;
    int maxDays = 7;
    engine::Ref<engine::ui::Text> coinsText;                  // the new total after a claim
    engine::Ref<engine::audio::AudioSource> dailyRewardOpen;  // optional
    engine::Ref<engine::audio::AudioSource> rewardClaimed;    // optional

    // Run-time state.
    int currentDayToClaim = -1;  // 1..maxDays when a reward is offered; 0 or less: nothing
    bool isRewardReady = false;  // set when a reward is offered, never cleared

    // Shows the panel with the due day, or hides it when nothing is due.
    void CheckDailyReward();
    // Works out the due day and dims every other day item.
    void PrepareReward();
    // Grants the due day's coins; does nothing when no day is due.
    void ClaimReward();
    // Stores the new total, the day and the claim time in its first step, then ends a frame later.
    engine::Routine AnimateCoins(int rewardAmount);

    void Awake() override;
    void Start() override;

private:
    engine::RoutineHandle _animateCoins;
};

}  // namespace game

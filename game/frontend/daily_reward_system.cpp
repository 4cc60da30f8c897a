/*
 * The stored claim time is checked against the wall clock once at start; the panel is then either
 * hidden or shown with one day marked. PrepareReward leaves the due day in currentDayToClaim,
 * which ClaimReward turns into an amount and AnimateCoins writes back as the last claimed day.
 * Offering a reward does not advance the stored day, so a player who leaves without claiming is
 * offered the same day again.
 */
#include "game/frontend/daily_reward_system.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "game/frontend/reward_date.h"

namespace game {

namespace {
constexpr double kHoursBetweenRewards = 24.0;
constexpr float kDimmedAlpha = 0.4f;

// Stored totals stay within the store's 32-bit integers instead of wrapping to negative.
std::int32_t saturated(std::int64_t value) {
    // Callers do their arithmetic in 64 bits and clamp last: day 5 at 1,000,000,000 coins gives
    // 5,000,000,000, which becomes 2,147,483,647.
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < lo ? lo : value > hi ? hi : value);
}
}  // namespace

void DailyRewardSystem::Awake() {
    takeOverInstance();
}

void DailyRewardSystem::Start() {
    CheckDailyReward();
}

void DailyRewardSystem::CheckDailyReward() {
    engine::KeyValueStore& store = world().store();
    const LocalTime now = LocalNow(world().wallClock());
    if (store.hasKey(LAST_LOGIN_KEY)) {
        const std::string stored = store.getString(LAST_LOGIN_KEY);
        if (const std::optional<LocalTime> last = ParseRewardDate(stored)) {
            const double hours =
                std::chrono::duration<double, std::ratio<3600>>(now - *last).count();
            // A claim at 9:00:00 PM gives about 23.9997 hours at 8:59:59 PM the next day, so
            // nothing is due; one second later it is exactly 24 and due. A clock set back before
            // the claim gives a negative number and also hides the panel.
            if (hours < kHoursBetweenRewards) {
                if (dailyRewardPanel) dailyRewardPanel->setActive(false);
                return;
            }
        } else {
            // Unreadable (a hand-edited or foreign store): a claim never made, so the player is
            // not locked out; the day is kept and the next claim writes a readable time.
            world().warnOnce("DailyRewardSystem.LastLoginDate",
                             std::string("DailyRewardSystem: the stored ") + LAST_LOGIN_KEY +
                                 " \"" + stored +
                                 "\" is not a date and time; the reward is offered as if none "
                                 "was claimed yet");
        }
    } else {
        // Day 0 makes PrepareReward offer day 1. The time is put a full day back so that a later
        // check still finds 24 hours gone if this first offer is never claimed.
        store.setInt(CURRENT_DAY_KEY, 0);
        store.setString(LAST_LOGIN_KEY, FormatRewardDate(now - std::chrono::days{1}));
    }
    PrepareReward();
    if (currentDayToClaim > 0)
        engine::log::info("Daily reward: day " + std::to_string(currentDayToClaim) + " of " +
                          std::to_string(maxDays) + " is due (" +
                          std::to_string(saturated(std::int64_t{currentDayToClaim} *
                                                   rewardIncrement)) +
                          " coins)");
    if (dailyRewardPanel) dailyRewardPanel->setActive(true);
    if (dailyRewardOpen) dailyRewardOpen->play();
}

void DailyRewardSystem::PrepareReward() {
    isRewardReady = true;
    // With maxDays at 7, a stored 6 gives day 7, and a stored 7 gives 8, which wraps to 1. The sum
    // is 64-bit so that the largest stored int cannot overflow. A negative stored day gives 0 or
    // less, which ClaimReward refuses.
    std::int64_t day = std::int64_t{world().store().getInt(CURRENT_DAY_KEY, 0)} + 1;
    if (day > maxDays) day = 1;
    currentDayToClaim = static_cast<int>(day);

    for (std::size_t i = 0; i < dayItems.size(); ++i) {
        engine::GameObject* item = dayItems[i].get();
        if (!item) continue;
        // Day 3 lights index 2. If there are fewer items than days, a later day leaves them all
        // dimmed.
        const bool current = static_cast<std::int64_t>(i) == day - 1;
        if (auto* group = item->getComponent<engine::ui::CanvasGroup>()) {
            group->alpha = current ? 1.0f : kDimmedAlpha;
            group->interactable = current;
            group->blocksRaycasts = current;
        }
        if (auto* button = item->getComponent<engine::ui::Button>()) button->interactable = current;
        const auto& children = item->transform().children();
        if (!children.empty()) children.front()->gameObject().setActive(current);
    }
}

void DailyRewardSystem::ClaimReward() {
    if (currentDayToClaim <= 0) return;
    // The routine's first step runs inside startRoutine, so the coins and the claim are stored
    // before the panel closes.
    _animateCoins =
        startRoutine(AnimateCoins(saturated(std::int64_t{currentDayToClaim} * rewardIncrement)));
    if (dailyRewardPanel) dailyRewardPanel->setActive(false);
    if (rewardClaimed) rewardClaimed->play();
}

engine::Routine DailyRewardSystem::AnimateCoins(int rewardAmount) {
    engine::KeyValueStore& store = world().store();
    const std::int32_t total = saturated(std::int64_t{store.getInt(COINS_KEY, 0)} + rewardAmount);
    store.setInt(COINS_KEY, total);
    if (coinsText) coinsText->text = std::to_string(total);
    engine::log::info("Daily reward: day " + std::to_string(currentDayToClaim) + " claimed, " +
                      std::to_string(rewardAmount) + " coins (" + std::to_string(total) +
                      " in all)");
    store.setInt(CURRENT_DAY_KEY, currentDayToClaim);
    store.setString(LAST_LOGIN_KEY, FormatRewardDate(LocalNow(world().wallClock())));
    // Every write comes before this suspension, so stopping the routine here loses nothing.
    co_await engine::WaitSeconds{0};
}

}  // namespace game

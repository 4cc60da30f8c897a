// The daily reward: when it is due (local clock-face hours against 24), which day of the cycle is
// offered and highlighted, what a claim stores, and the recovery from an unreadable stored time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "frontend_fixture.h"
#include "game/frontend/coins_text.h"
#include "game/frontend/daily_reward_system.h"
#include "game/frontend/reward_date.h"

namespace frontend_test {
namespace {

namespace chr = std::chrono;
using game::DailyRewardSystem;
using game::FormatRewardDate;
using game::LocalTime;
using Rewards = game::DailyRewardSystem;

// Local time is UTC minus five hours, so 21:57:39 on the 23rd is 02:57:39 on the 24th in UTC. The
// differing dates expose any mix-up of the two clocks.
constexpr chr::hours kLocalOffset{-5};
// 12/24/2026 2:57:39 AM in UTC; the clock face shows the evening before.
const LocalTime kNow = chr::local_days{chr::year{2026} / 12 / 23} + chr::hours{21} +
                       chr::minutes{57} + chr::seconds{39};

// The main menu's reward panel with its day items, opened at a chosen local time.
struct RewardScene {
    // The world, and the store in it, outlives each open(), so opening again acts like a later
    // visit with the saved values still there.
    engine::World world;
    // These pointers refer to objects owned by the world and are set anew by each open(); before
    // the first one they are null.
    engine::GameObject* panel = nullptr;
    std::vector<engine::GameObject*> items;
    engine::ui::Text* coins = nullptr;
    DailyRewardSystem* reward = nullptr;

    engine::KeyValueStore& store() { return world.store(); }

    // Opens the scene with the clock at `now` and runs its first frame.
    void open(LocalTime now = kNow, int maxDays = 7, int itemCount = 7) {
        world.wallClock().setLocalOffset(kLocalOffset);
        // Subtracting the negative offset adds five hours and gives the UTC reading. It is still
        // typed as local time, which does not convert to system time, so the bare count is wrapped
        // again.
        world.wallClock().startAt(chr::sys_seconds{(now - kLocalOffset).time_since_epoch()});
        // Without this a second open() would append to the items of the earlier scene, and the
        // checks would run over old pointers.
        items.clear();
        loadFrontScene(world, [&](engine::World& w) {
            panel = &w.createObject("DailyRewardPanel");
            for (int i = 0; i < itemCount; ++i) {
                engine::GameObject& item = w.createObject("Day" + std::to_string(i + 1));
                item.transform().setParent(&panel->transform(), false);
                item.addComponent<engine::ui::CanvasGroup>();
                item.addComponent<engine::ui::Button>();
                // The highlight has to be parented before the label: expectHighlighted takes child
                // 0 as the part that is switched and child 1 as the part that stays visible.
                engine::GameObject& highlight = w.createObject("Highlight");
                highlight.transform().setParent(&item.transform(), false);
                w.createObject("Label").transform().setParent(&item.transform(), false);
                items.push_back(&item);
            }
            coins = &w.createObject("Coins").addComponent<engine::ui::Text>();
            reward = &w.createObject("DailyRewardSystem")
                          .addConfiguredComponent<DailyRewardSystem>([&](DailyRewardSystem& r) {
                              r.dailyRewardPanel = panel;
                              for (engine::GameObject* item : items) r.dayItems.push_back(item);
                              r.maxDays = maxDays;
                              r.coinsText = coins;
                          });
        });
        world.step(0.25f);
    }

    // Call it before open(), as the system reads the store while the scene starts. Without a time
    // only the day is written, and the time key stays as it was.
    void seed(std::optional<LocalTime> last, int day) {
        if (last) store().setString(Rewards::LAST_LOGIN_KEY, FormatRewardDate(*last));
        store().setInt(Rewards::CURRENT_DAY_KEY, day);
    }

    // Only the due day's item (0 for none) is opaque, interactable and highlighted.
    void expectHighlighted(int dueDay) const {
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE("item " + std::to_string(i + 1));
            // Days count from 1 and items from 0, so day 4 lights item index 3. A due day of 0 or
            // below matches no index, and then every item must be dimmed.
            const bool current = static_cast<int>(i) == dueDay - 1;
            const auto* group = items[i]->getComponent<engine::ui::CanvasGroup>();
            EXPECT_EQ(group->alpha, current ? 1.0f : 0.4f);
            EXPECT_EQ(group->interactable, current);
            EXPECT_EQ(group->blocksRaycasts, current);
            EXPECT_EQ(items[i]->getComponent<engine::ui::Button>()->interactable, current);
            const auto& children = items[i]->transform().children();
            EXPECT_EQ(children[0]->gameObject().activeSelf(), current);
            EXPECT_TRUE(children[1]->gameObject().activeSelf());  // only the first child
        }
    }
};

TEST(DailyReward, ItIsDueFrom24HoursOfLocalClockTimeAfterTheLastClaim) {
    struct Case {
        const char* name;
        chr::seconds sinceLast;  // now minus the stored time
        int storedDay;
        bool panelShown;
        int dayToClaim;
    };
    // At 24 hours or more the day after the stored one is offered, 3 giving 4, however long the
    // gap. Anything shorter gives -1, and a clock set back makes the gap negative, which is also
    // too short. A stored -3 still counts as due and shows the panel, but yields day -2, which
    // cannot be claimed.
    const Case cases[] = {
        {"exactly 24 hours", chr::hours{24}, 3, true, 4},
        {"23 hours 59 minutes", chr::hours{23} + chr::minutes{59}, 3, false, -1},
        {"a second short", chr::hours{24} - chr::seconds{1}, 3, false, -1},
        {"several days away: the next day, not day 1", chr::days{5} + chr::hours{3}, 3, true, 4},
        {"clock set back behind the claim", -chr::hours{2}, 3, false, -1},
        {"clock set back by more than a day", -chr::hours{30}, 3, false, -1},
        {"a stored day below 0 offers nothing claimable", chr::hours{48}, -3, true, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewardScene scene;
        scene.seed(kNow - c.sinceLast, c.storedDay);
        // Copied after seeding and before opening, so any key that the opening adds or changes
        // shows up in the comparison.
        const auto before = scene.store().entries();
        scene.open();
        EXPECT_EQ(scene.panel->activeSelf(), c.panelShown);
        EXPECT_EQ(scene.reward->isRewardReady, c.panelShown);
        EXPECT_EQ(scene.reward->currentDayToClaim, c.dayToClaim);
        if (c.panelShown) scene.expectHighlighted(c.dayToClaim);
        EXPECT_EQ(scene.store().entries(), before);  // deciding writes nothing

        // Nothing to claim: a claim changes nothing at all.
        if (c.dayToClaim <= 0) {
            // The write count also reveals a claim that stores the same values again, which
            // comparing the entries would not.
            const long writes = scene.store().writeCount();
            scene.reward->ClaimReward();
            EXPECT_EQ(scene.store().writeCount(), writes);
            EXPECT_EQ(scene.panel->activeSelf(), c.panelShown);
            EXPECT_EQ(scene.coins->text, "");
        }
    }
}

TEST(DailyReward, AClaimAddsTheDaysCoinsAndStoresTheDayAndTheClaimTimeAtOnce) {
    struct Case {
        int storedDay, maxDays, offered, coinsBefore, coinsAfter;
    };
    // The offered day is the stored day plus 1, or 1 once that passes maxDays, and it is worth 100
    // coins times the day. So 2 of 3 offers day 3 and 50 + 300 = 350, while 9 of 3 goes back to
    // day 1. In the last row 2147483547 + 200 would overflow an int, so the total stops at
    // 2147483647.
    const Case cases[] = {
        {6, 7, 7, 0, 700},                  // the last day of the cycle
        {7, 7, 1, 2800, 2900},              // then day 1 again, worth 100
        {0, 7, 1, 0, 100},                  //
        {2, 3, 3, 50, 350},                 // a shorter cycle
        {3, 3, 1, 350, 450},                //
        {9, 3, 1, 0, 100},                  // a day beyond the cycle starts it again
        {1, 7, 2, 2147483547, 2147483647},  // the total stops at the largest stored number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored day " + std::to_string(c.storedDay) + " of " +
                     std::to_string(c.maxDays));
        RewardScene scene;
        // 25 hours is past the limit, so the reward is due in each row and just the day and the
        // coins vary.
        scene.seed(kNow - chr::hours{25}, c.storedDay);
        // A zero is left unset instead of stored, so these rows also show that a missing total
        // counts as 0.
        if (c.coinsBefore) scene.store().setInt(Rewards::COINS_KEY, c.coinsBefore);
        scene.open(kNow, c.maxDays);
        // Stops the row here if the offer is wrong, since the coin and day checks below all follow
        // from it.
        ASSERT_EQ(scene.reward->currentDayToClaim, c.offered);

        scene.reward->ClaimReward();  // no frame stepped: the routine's first step ran
        EXPECT_EQ(scene.store().getInt(Rewards::COINS_KEY), c.coinsAfter);
        EXPECT_EQ(scene.coins->text, std::to_string(c.coinsAfter));
        EXPECT_EQ(scene.store().getInt(Rewards::CURRENT_DAY_KEY), c.offered);
        EXPECT_EQ(scene.store().getString(Rewards::LAST_LOGIN_KEY), FormatRewardDate(kNow));
        EXPECT_FALSE(scene.panel->activeSelf());
        EXPECT_EQ(scene.reward->currentDayToClaim, c.offered);  // kept; the panel is gone
        // The claim writes its values but does not ask the store to flush them.
        EXPECT_EQ(scene.store().flushCount(), 0);
    }
}

TEST(DailyReward, TheFirstRunStoresDayZeroAndYesterdayAndOffersDayOne) {
    RewardScene scene;
    scene.open();
    // The fallback of -1 tells a stored 0 from a missing key. The stored time is 24 hours before
    // now, which makes the first reward due at once.
    EXPECT_EQ(scene.store().getInt(Rewards::CURRENT_DAY_KEY, -1), 0);
    // Local time: the clock in UTC already shows 12/24.
    EXPECT_EQ(scene.store().getString(Rewards::LAST_LOGIN_KEY), "12/22/2026 9:57:39 PM");
    EXPECT_TRUE(scene.panel->activeSelf());
    EXPECT_EQ(scene.reward->currentDayToClaim, 1);
    scene.expectHighlighted(1);
}

TEST(DailyReward, AThreeDayCycleOffers1231OnConsecutiveDaysWhateverTheNumberOfItems) {
    // The scene keeps its default seven items with a cycle of three, so items 4 to 7 must stay
    // dimmed throughout.
    RewardScene scene;
    int coins = 0;
    const int expected[] = {1, 2, 3, 1};
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE("day " + std::to_string(d + 1));
        // Each round claims at the same clock time one day later, so exactly 24 hours lie between
        // two claims.
        const LocalTime now = kNow + chr::days{d};
        if (d > 0) {
            // 23 hours 59 minutes after the last claim nothing is offered, and this opening must
            // not spoil the one a minute later.
            scene.open(now - chr::minutes{1}, 3);  // not yet a day after the last claim
            EXPECT_EQ(scene.reward->currentDayToClaim, -1);
        }
        scene.open(now, 3);
        ASSERT_EQ(scene.reward->currentDayToClaim, expected[d]);
        scene.expectHighlighted(expected[d]);
        scene.reward->ClaimReward();
        // Day n pays n * 100, so the four claims add up to 100 + 200 + 300 + 100 = 700.
        coins += expected[d] * 100;
        EXPECT_EQ(scene.store().getInt(Rewards::COINS_KEY), coins);
    }
    EXPECT_EQ(coins, 700);
}

TEST(DailyReward, AnUnreadableStoredTimeOffersTheNextDayOnceWarnedAndTheClaimRepairsIt) {
    // The second text is a real date, but day first, with dots and a 24-hour clock. It does not
    // fit the stored form, as in 12/22/2026 9:57:39 PM, and must be treated like the garbage.
    for (const char* stored : {"garbage", "23.12.2026 21:57:39"}) {
        SCOPED_TRACE(stored);
        // Created before the scene so that it catches lines from the first opening on.
        engine::LogCapture log;
        RewardScene scene;
        scene.store().setString(Rewards::LAST_LOGIN_KEY, stored);
        scene.store().setInt(Rewards::CURRENT_DAY_KEY, 4);
        scene.store().setInt(Rewards::COINS_KEY, 50);
        // Two openings of the same world, with no claim between them, must offer the same day and
        // together log just one warning.
        for (int opening = 0; opening < 2; ++opening) {
            scene.open();
            EXPECT_TRUE(scene.panel->activeSelf());
            EXPECT_EQ(scene.reward->currentDayToClaim, 5);  // the cycle goes on
            scene.expectHighlighted(5);
            // Nothing is written before the claim.
            EXPECT_EQ(scene.store().getString(Rewards::LAST_LOGIN_KEY), stored);
            EXPECT_EQ(scene.store().getInt(Rewards::CURRENT_DAY_KEY), 4);
        }
        const auto lines = log.lines();
        // Counts everything above or below Info first, so an extra error or a second warning with
        // another text fails too; the next check then pins the exact wording.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const engine::LogLine& line) {
                                    return line.level != engine::LogLevel::Info;
                                }),
                  1);
        EXPECT_EQ(log.count(engine::LogLevel::Warning,
                            std::string("DailyRewardSystem: the stored LastLoginDate \"") + stored +
                                "\" is not a date and time; the reward is offered as if none was "
                                "claimed yet"),
                  1);

        scene.reward->ClaimReward();
        EXPECT_EQ(scene.store().getString(Rewards::LAST_LOGIN_KEY), FormatRewardDate(kNow));
        EXPECT_EQ(scene.store().getInt(Rewards::CURRENT_DAY_KEY), 5);
        // The 50 coins from before plus 5 * 100 for day 5.
        EXPECT_EQ(scene.store().getInt(Rewards::COINS_KEY), 550);
        // The claim replaced the bad text with a readable time, so the normal rule holds again:
        // one hour later nothing is due, and 24 hours later day 6 is.
        scene.open(kNow + chr::hours{1});
        EXPECT_EQ(scene.reward->currentDayToClaim, -1);
        scene.open(kNow + chr::hours{24});
        EXPECT_EQ(scene.reward->currentDayToClaim, 6);
    }
}

TEST(CoinsText, ShowsTheStoredTotalWhenEnabled) {
    // The empty case leaves the key unset, and the text must then read 0 and not stay blank.
    for (const std::optional<int> stored : {std::optional<int>{}, std::optional<int>{1200}}) {
        engine::World world;
        if (stored) world.store().setInt(Rewards::COINS_KEY, *stored);
        engine::ui::Text* text = nullptr;
        loadFrontScene(world, [&](engine::World& w) {
            engine::GameObject& o = w.createObject("Coins");
            text = &o.addComponent<engine::ui::Text>();
            // The text pointer is captured by reference and set on the line before, so it is valid
            // when this callback runs.
            o.addConfiguredComponent<game::CoinsText>([&](game::CoinsText& c) { c.text = text; });
        });
        // The test steps no frame itself after loading, so the total has to be there once the
        // scene is up.
        EXPECT_EQ(text->text, std::to_string(stored.value_or(0)));
    }
}

}  // namespace
}  // namespace frontend_test

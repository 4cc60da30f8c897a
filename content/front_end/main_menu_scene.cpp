/*
 * Describes the main menu scene as a builder that runs on a given world. It creates the visible
 * controls first, then the objects that hold the menu's logic, and hands those the images, texts
 * and buttons they work on. Build order matters twice: later elements cover earlier ones, so the
 * daily reward panel comes last on the canvas, and the logic objects need controls that already
 * exist. The coin text is shared by the coin display and the reward system.
 */
#include <string>
#include <vector>

#include "content/front_end/comfort_panel.h"
#include "content/front_end/front_end_scenes.h"
#include "content/front_end/loading_bar.h"
#include "content/front_end/menu_icons.h"
#include "content/front_end/ui_binding.h"
#include "content/monetisation_objects.h"
#include "content/ui_parts.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clips.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_element.h"
#include "game/frontend/coins_text.h"
#include "game/frontend/daily_reward_system.h"
#include "game/frontend/main_menu_manager.h"
#include "game/frontend/start_game_loader.h"

namespace content {

namespace ui = engine::ui;
using engine::GameObject;
using engine::Vec2;

namespace {

const engine::Color& kGold = kFrontEndGold;
const engine::Color kDayTint{0.18f, 0.22f, 0.35f, 1};
// Sets the number of cards and the reward system's maxDays. The card row is centred on day 4 by a
// fixed number in buildRewardPanel, so a change here means changing that offset and the box width
// too.
constexpr int kRewardDays = 7;
constexpr int kRewardIncrement = 100;
constexpr Vec2 kDaySize{190, 240};
// Seven cards take 6 * 210 + 190 = 1450 units, which leaves 55 on each side of the box 1560 wide.
constexpr float kDaySpacing = 210;
constexpr float kHighlightWidth = 10;

// A gold frame around its parent: the due day's highlight.
void buildHighlight(engine::World& world, GameObject& item, const std::string& name) {
    GameObject& highlight = fillElement(world, item, name);
    // Top, bottom, left and right bars. Each is stretched along its own side, where a size of 0
    // means the full length, and is 10 units thick across it.
    const struct {
        Vec2 anchorMin, anchorMax, size;
    } edges[] = {{{0, 1}, {1, 1}, {0, kHighlightWidth}},
                 {{0, 0}, {1, 0}, {0, kHighlightWidth}},
                 {{0, 0}, {0, 1}, {kHighlightWidth, 0}},
                 {{1, 0}, {1, 1}, {kHighlightWidth, 0}}};
    for (const auto& edge : edges) {
        // Where both anchors agree on an axis the pivot takes that value, otherwise the middle.
        // The top bar has x from 0 to 1 and y at 1, so its pivot is {0.5, 1} and it grows inwards
        // from the card's edge.
        const Vec2 pivot{edge.anchorMin.x == edge.anchorMax.x ? edge.anchorMin.x : 0.5f,
                         edge.anchorMin.y == edge.anchorMax.y ? edge.anchorMin.y : 0.5f};
        GameObject& bar = ui::createElement(world, highlight, name + "Edge", edge.anchorMin,
                                            edge.anchorMax, pivot, {0, 0}, edge.size);
        addImage(bar, kGold, nullptr, false);
    }
}

// dayItems[i] is the card for day i + 1. claimButtons holds the day cards' buttons in the same
// order and then the CLAIM button, so it is one longer.
struct RewardPanel {
    engine::Ref<GameObject> panel;
    std::vector<engine::Ref<GameObject>> dayItems;
    std::vector<engine::Ref<ui::Button>> claimButtons;
};

// Creates the panel and its cards but binds no clicks; the scene does that once the reward system
// exists.
RewardPanel buildRewardPanel(engine::World& world, GameObject& canvas) {
    RewardPanel built;
    // The menu waits under it until the claim.
    const ModalPanel modal =
        buildModalPanel(world, canvas, "DailyReward", "DAILY REWARD", {1560, 660});
    built.panel = modal.panel;
    GameObject& box = *modal.box;
    for (int day = 1; day <= kRewardDays; ++day) {
        const std::string name = "Day" + std::to_string(day);
        // Offsets run from (1 - 4) * 210 = -630 through 0 for day 4 to 630 for day 7. The 30 lifts
        // the cards to make room for the claim button.
        GameObject& item = pinnedElement(world, box, name, {0.5f, 0.5f},
                                   {(day - 4) * kDaySpacing, 30}, kDaySize);
        addImage(item, kDayTint);
        item.addComponent<ui::CanvasGroup>();
        // The whole card is the button, so a press anywhere on it counts as a claim.
        built.claimButtons.emplace_back(&item.addComponent<ui::Button>());
        // Keep this ahead of the caption, coin and amount, because moving it down would make
        // another object the first child.
        buildHighlight(world, item, name + "Highlight");  // the first child
        GameObject& caption = ui::createElement(world, item, name + "Caption", {0, 1}, {1, 1},
                                                {0.5f, 1}, {0, -16}, {0, 50});
        addLabel(caption, "DAY " + std::to_string(day), 40);
        GameObject& coin = pinnedElement(world, item, name + "Coin", {0.5f, 0.5f}, {0, 0}, {80, 80});
        addImage(coin, kGold, discSprite(), false);
        GameObject& amount = ui::createElement(world, item, name + "Amount", {0, 0}, {1, 0},
                                               {0.5f, 0}, {0, 16}, {0, 50});
        // Day 3 shows 300. The reward system is given the same increment, so a new value needs
        // changing in one place only.
        addLabel(amount, std::to_string(day * kRewardIncrement), 40, kGold);
        built.dayItems.emplace_back(&item);
    }
    // Covers 110 to 220 above the box's bottom. The cards start at 330 + 30 - 120 = 240, which
    // leaves a gap of 20.
    GameObject& claim = pinnedElement(world, box, "ClaimButton", {0.5f, 0}, {0, 110}, {420, 110});
    built.claimButtons.emplace_back(&addTextButton(world, claim, "CLAIM", {.tint = kGold}));
    return built;
}

}  // namespace

// The builder keeps its own share of the settings, so they live as long as the SceneDef does. A
// null pointer is allowed.
engine::SceneDef mainMenuScene(std::shared_ptr<const MenuSettings> settings) {
    return {"MainMenu", [settings = std::move(settings)](engine::World& world) {
                buildMonetisationObjects(world);
                GameObject& canvas = buildScreen(world, "MainMenuCanvas", "PACERUN");

                GameObject& sound = ui::createElement(world, canvas, "SoundButton", {0, 1},
                                                      {0, 1}, {0, 1}, {60, -60}, {150, 150});
                // Starts with the sound-on picture. The manager gets this image and both sprites
                // below, so it can show either state.
                ui::Image& soundImage = addImage(sound, {1, 1, 1, 1}, soundOnSprite());
                ui::Button& soundButton = sound.addComponent<ui::Button>();

                GameObject& coins = ui::createElement(world, canvas, "Coins", {1, 1}, {1, 1},
                                                      {1, 1}, {-60, -70}, {360, 110});
                addImage(pinnedElement(world, coins, "CoinIcon", {0, 0.5f}, {55, 0}, {100, 100}), kGold,
                         discSprite(), false);
                // Stretched over the coin area from 125 units in. The width of -125 is taken off
                // the parent's: 360 - 125 = 235, which ends the text at the area's right edge.
                GameObject& coinsLabel = ui::createElement(world, coins, "CoinsTotal", {0, 0},
                                                           {1, 1}, {0, 0.5f}, {125, 0}, {-125, 0});
                ui::Text& coinsText = addLabel(coinsLabel, "0", 72, kGold);
                coinsLabel.addConfiguredComponent<game::CoinsText>(
                    [&](game::CoinsText& shown) { shown.text = &coinsText; });

                GameObject& start =
                    pinnedElement(world, canvas, "StartButton", {0.5f, 0.5f}, {0, 40}, {560, 200});
                ui::Button& startButton =
                    addTextButton(world, start, "PLAY", {.tint = kGold, .fontSize = 96});

                const TextButtonStyle linkStyle{
                    .tint = kFrontEndButtonTint, .captionColor = {1, 1, 1, 1}, .fontSize = 44};
                // Ties each link's object name and caption to the manager method it opens. The
                // first loop makes the buttons and a later one binds them, since the manager
                // doesn't exist yet; both go by index, so linkButtons[i] belongs to links[i].
                const struct {
                    const char* name;
                    const char* caption;
                    void (game::MainMenuManager::*open)();
                } links[] = {{"PrivacyButton", "PRIVACY", &game::MainMenuManager::PrivacyPolicy},
                             {"RateUsButton", "RATE US", &game::MainMenuManager::RateUs},
                             {"MoreGamesButton", "MORE GAMES", &game::MainMenuManager::MoreGames}};

                std::vector<engine::Ref<ui::Button>> linkButtons;
                for (std::size_t i = 0; i < std::size(links); ++i) {
                    // Gives x positions of -420, 0 and 420, with 40 units between buttons 380
                    // wide. The index is cast before the subtraction because it is unsigned, and 0
                    // - 1 would wrap round to a huge number.
                    GameObject& object =
                        pinnedElement(world, canvas, links[i].name, {0.5f, 0},
                                {(static_cast<float>(i) - 1) * 420, 260}, {380, 100});
                    linkButtons.emplace_back(
                        &addTextButton(world, object, links[i].caption, linkStyle));
                }

                const LoadingBar bar = buildLoadingBar(world, canvas);
                buildComfortPanel(world, canvas);
                // Last, so it lies over the whole menu until the claim.
                const RewardPanel reward = buildRewardPanel(world, canvas);

                GameObject& menuObject = world.createObject("MainMenuManager");
                auto& menu = menuObject.addConfiguredComponent<game::MainMenuManager>(
                    [&](game::MainMenuManager& m) {
                        // Without settings the component keeps whatever page addresses it starts
                        // with.
                        if (settings) {
                            m.privacyURL = settings->privacyURL;
                            m.rateUsURL = settings->rateUsURL;
                            m.moreGamesURL = settings->moreGamesURL;
                        }
                        m.soundBtn = &soundImage;
                        m.soundOn = soundOnSprite();
                        m.soundOff = soundOffSprite();
                    });
                bindClick(soundButton, menu, &game::MainMenuManager::ToggleSound);
                for (std::size_t i = 0; i < std::size(links); ++i)
                    bindClick(*linkButtons[i], menu, links[i].open);

                // PLAY has no bindClick here: the loader is handed the button itself, along with
                // the bar's fill and its hidden container.
                world.createObject("StartGameLoader")
                    .addConfiguredComponent<game::StartGameLoader>(
                        [&](game::StartGameLoader& loader) {
                            loader.loadingBar = bar.fill;
                            loader.loadingParent = bar.container;
                            loader.startButton = &startButton;
                        });

                GameObject& rewardObject = world.createObject("DailyRewardSystem");
                // Two sources on one object, each with its own clip, so the panel's opening and
                // the claim have separate sounds.
                auto& opened = rewardObject.addComponent<engine::audio::AudioSource>();
                opened.clip = engine::audio::clips::uiClick();
                auto& claimed = rewardObject.addComponent<engine::audio::AudioSource>();
                claimed.clip = engine::audio::clips::uiConfirm();
                auto& rewardSystem = rewardObject.addConfiguredComponent<game::DailyRewardSystem>(
                    [&](game::DailyRewardSystem& system) {
                        system.dailyRewardPanel = reward.panel;
                        system.dayItems = reward.dayItems;
                        // The same constants that drew the cards, which keeps the amounts and day
                        // count on screen in step with the ones the system uses.
                        system.rewardIncrement = kRewardIncrement;
                        system.maxDays = kRewardDays;
                        system.coinsText = &coinsText;
                        system.dailyRewardOpen = &opened;
                        system.rewardClaimed = &claimed;
                    });
                // All the day cards and the CLAIM button lead to the same method. The binding
                // passes no day, so which day is claimed cannot depend on the button pressed.
                for (const engine::Ref<ui::Button>& button : reward.claimButtons)
                    bindClick(*button, rewardSystem, &game::DailyRewardSystem::ClaimReward);
            }};
}

}  // namespace content

#include "content/ad_panels.h"

#include <string>

#include "content/ui_parts.h"
#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_element.h"
#include "game/monetisation/mediation_handler.h"
#include "game/monetisation/mrec_ad_manager.h"

namespace content {

using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

namespace {

// Layout in the canvas's reference units (1920x1080).
constexpr Vec2 kCountdownSize{360, 150};
constexpr float kCountdownTop = -190;  // below the level panel
constexpr Vec2 kAdsBoxSize{980, 420};
constexpr Vec2 kButtonSize{420, 120};

const engine::Color kPanelTint{0.05f, 0.07f, 0.12f, 0.7f};
const engine::Color kDimTint{0, 0, 0, 0.6f};
const engine::Color kBoxTint{0.1f, 0.12f, 0.2f, 0.95f};
const engine::Color kButtonTint{0.95f, 0.65f, 0.1f, 1};
const engine::Color kRewardedTint{0.25f, 0.55f, 0.95f, 1};
const engine::Color kCountdownColor{1, 0.85f, 0.3f, 1};

}  // namespace

AdPanels buildAdPanels(engine::World& world, GameObject& canvas) {
    AdPanels built;

    // Display only: the game runs on under it, so it never takes a press.
    GameObject& countdown =
        ui::createElement(world, canvas, "AdCountdownPanel", {0.5f, 1}, {0.5f, 1}, {0.5f, 1},
                          {0, kCountdownTop}, kCountdownSize);
    addImage(countdown, kPanelTint, nullptr, false);
    GameObject& caption = ui::createElement(world, countdown, "AdCountdownCaption", {0, 1}, {1, 1},
                                            {0.5f, 1}, {0, -8}, {0, 44});
    addLabel(caption, "NEXT AD IN", 36, {1, 1, 1, 1});
    GameObject& textObject = ui::createElement(world, countdown, "CountdownText", {0, 0}, {1, 0},
                                               {0.5f, 0}, {0, 10}, {0, 90});
    built.countdownPanel = &countdown;
    built.countdownText = &addLabel(textObject, "00:10", 80, kCountdownColor);

    // The game is frozen under it: the dimmed screen takes every press, so only the button acts.
    GameObject& ads = fillElement(world, canvas, "AdsPanel");
    addImage(ads, kDimTint);
    GameObject& box = ui::createElement(world, ads, "AdsPanelBox", {0.5f, 0.5f}, {0.5f, 0.5f},
                                        {0.5f, 0.5f}, {0, 0}, kAdsBoxSize);
    addImage(box, kBoxTint);
    GameObject& title = ui::createElement(world, box, "AdsPanelTitle", {0, 1}, {1, 1}, {0.5f, 1},
                                          {0, -40}, {0, 80});
    addLabel(title, "AD BREAK", 64, {1, 1, 1, 1});
    GameObject& note = ui::createElement(world, box, "AdsPanelNote", {0, 1}, {1, 1}, {0.5f, 1},
                                         {0, -130}, {0, 50});
    addLabel(note, "The game goes on after the ad", 36, {0.8f, 0.85f, 0.95f, 1});
    GameObject& buttonObject = ui::createElement(world, box, "ShowAdButton", {0.5f, 0}, {0.5f, 0},
                                                 {1, 0}, {-20, 50}, kButtonSize);
    auto& button = addTextButton(world, buttonObject, "WATCH AD", {.tint = kButtonTint});
    built.showAdButton = &button;
    built.adsPanel = &ads;
    // The medium rectangle shows in the corner while the break is on screen.
    ads.addComponent<game::RectAd>();

    // Beside it, a rewarded ad instead: the hub unfreezes the game when the reward is earned; the
    // panel stays until WATCH AD is pressed.
    GameObject& rewardedObject = ui::createElement(world, box, "RewardedButton", {0.5f, 0},
                                                   {0.5f, 0}, {0, 0}, {20, 50}, kButtonSize);
    auto& rewarded = addTextButton(world, rewardedObject, "BONUS AD",
                                   {.tint = kRewardedTint, .captionColor = {1, 1, 1, 1}});
    rewarded.onClick.addListener([&world] {
        if (game::MediationHandler* hub = game::MediationHandler::Instance(world))
            hub->ShowRewardedVideo([] { engine::log::info("Ads panel: reward granted"); });
    });
    built.rewardedButton = &rewarded;

    GameObject& controllerObject = world.createObject("AdController");
    controllerObject.transform().setParent(&canvas.transform(), false);
    auto& controller =
        controllerObject.addConfiguredComponent<game::AdController>([&](game::AdController& c) {
            c.adCountdownPanel = &countdown;
            c.countdownText = built.countdownText;
            c.AdsPanel = &ads;
        });
    built.controller = &controller;
    const engine::Ref<game::AdController> target = &controller;
    button.onClick.addListener([target] {
        if (target) target->ShowAd();
    });

    // Hidden until the cycle shows it; the countdown panel is hidden by the controller's start.
    ads.setActive(false);
    return built;
}

}  // namespace content

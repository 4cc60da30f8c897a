/*
 * Draws simulated ads as UI objects in the game's world: one full-screen ad at a time, and any
 * number of banners told apart by key. present() builds the panel and stops game time, update()
 * must then run regularly to move the countdown, make the scripted click and open the close
 * button, and closeNow() removes the panel and restores the time scale. The press methods go
 * through the same buttons as a player's tap, so both run the same listeners.
 */
#include "services/sim/ad_screen.h"

#include <cmath>
#include <cstdio>

#include "engine/render/font.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_element.h"

namespace services::sim {

namespace {

using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

constexpr int kSortingOrder = 30000;   // above every canvas of the game
constexpr Vec2 kBannerSize{640, 100};  // 320x50 points at two pixels each, in reference units
const engine::Color kPanelTint{0.04f, 0.05f, 0.09f, 0.97f};
const engine::Color kCardTint{0.16f, 0.36f, 0.72f, 1};
const engine::Color kBannerTint{0.95f, 0.78f, 0.2f, 0.95f};
const engine::Color kCloseTint{0.9f, 0.9f, 0.9f, 1};
const engine::Color kCloseWaitingTint{0.45f, 0.45f, 0.45f, 0.6f};
const engine::Color kTextTint{1, 1, 1, 1};
const engine::Color kDarkTextTint{0.08f, 0.08f, 0.1f, 1};

ui::Image& fill(GameObject& object, engine::Color color) {
    auto& image = object.addComponent<ui::Image>();
    image.color = color;
    return image;
}

// Stretches the text over its whole parent and centres it there.
ui::Text& label(engine::World& world, GameObject& parent, const std::string& name, std::string text,
                int fontSize, engine::Color color) {
    GameObject& object =
        ui::createElement(world, parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& t = object.addComponent<ui::Text>();
    t.text = std::move(text);
    t.font = engine::render::boldFont();
    t.fontSize = fontSize;
    t.alignment = ui::TextAnchor::MiddleCenter;
    t.color = color;
    // The text lies over a button, so it must not catch the taps meant for it.
    t.raycastTarget = false;
    return t;
}

// Anchor (and pivot) of each banner position on the screen.
Vec2 anchorOf(BannerPosition position) {
    switch (position) {
        case BannerPosition::TopLeft:
            return {0, 1};
        case BannerPosition::TopCenter:
            return {0.5f, 1};
        case BannerPosition::TopRight:
            return {1, 1};
        case BannerPosition::Centered:
            return {0.5f, 0.5f};
        case BannerPosition::CenterLeft:
            return {0, 0.5f};
        case BannerPosition::CenterRight:
            return {1, 0.5f};
        case BannerPosition::BottomLeft:
            return {0, 0};
        case BannerPosition::BottomCenter:
            return {0.5f, 0};
        case BannerPosition::BottomRight:
            return {1, 0};
    }
    // Reached only by a value outside the enum, which is placed at the top centre.
    return {0.5f, 1};
}

std::string countdownText(double secondsLeft) {
    if (secondsLeft <= 0) return "Close  X";
    char text[32];
    // Rounds up so the text never reads "Close in 0": 2.1 seconds left gives 3, and 0.2 gives 1.
    std::snprintf(text, sizeof text, "Close in %d", static_cast<int>(std::ceil(secondsLeft)));
    return text;
}

}  // namespace

AdScreen::AdScreen(engine::World& world) : world_(world) {}

// The canvas and what is on it belong to the world and go with it.
AdScreen::~AdScreen() = default;

// Creates the canvas on first use, and again if the handle no longer leads to an object.
GameObject& AdScreen::canvas() {
    if (GameObject* object = canvas_.get()) return *object;
    GameObject& object = world_.createObject("SimulatedAdCanvas");
    auto& c = object.addComponent<ui::Canvas>();
    c.referenceResolution = {1920, 1080};
    c.matchWidthOrHeight = 0.5f;
    c.sortingOrder = kSortingOrder;
    // Keeps the canvas, and an ad on it, through a scene change.
    world_.dontDestroyOnLoad(object);
    canvas_ = object;
    return object;
}

// Returns false while another ad is up; the new ad is then dropped and neither of its callbacks
// runs.
bool AdScreen::present(FullScreenAd ad) {
    if (current_) return false;
    GameObject& root = canvas();
    GameObject& panel = ui::createElement(world_, root, "SimulatedFullScreenAd", {0, 0}, {1, 1},
                                          {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill(panel, kPanelTint);
    // The ad itself: a card that is a click when tapped.
    GameObject& card = ui::createElement(world_, panel, "Ad", {0.5f, 0.5f}, {0.5f, 0.5f},
                                         {0.5f, 0.5f}, {0, 0}, {1100, 620});
    fill(card, kCardTint);
    auto& body = card.addComponent<ui::Button>();
    body.navigable = false;  // a click on the ad is a finger's choice, never a focused button's
    label(world_, card, "Network", ad.network, 110, kTextTint);
    GameObject& formatLine =
        ui::createElement(world_, card, "FormatLine", {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {0, 80});
    label(world_, formatLine, "Format", ad.format + " ad (simulated)", 48, kTextTint);
    // The close control: a countdown until it is active.
    GameObject& closeObject =
        ui::createElement(world_, panel, "Close", {1, 1}, {1, 1}, {1, 1}, {-40, -40}, {360, 110});
    fill(closeObject, kCloseWaitingTint);
    auto& close = closeObject.addComponent<ui::Button>();
    close.interactable = false;
    ui::Text& countdown = label(world_, closeObject, "Countdown",
                                countdownText(ad.closeAfterSeconds), 52, kDarkTextTint);

    Current shown;
    // The labels above read from ad, so it may be moved only now.
    shown.ad = std::move(ad);
    shown.shownAt = world_.time().unscaledTime;
    // Must be read before the scale is set to 0 below, or closing the ad would leave the game
    // frozen.
    shown.savedTimeScale = world_.time().timeScale;
    shown.panel = panel;
    shown.countdown = countdown;
    shown.close = close;
    shown.body = body;
    current_ = std::move(shown);
    body.onClick.addListener([this] {
        if (current_) {
            // Set before the callback so that update() does not add the scripted click to one the
            // player has already made.
            current_->clicked = true;
            if (current_->ad.onClick) current_->ad.onClick();
        }
    });
    close.onClick.addListener([this] { closeNow(); });

    world_.time().timeScale = 0;
    // Sent last, so whoever reacts to the pause finds the ad in place and time stopped.
    if (pausesApplication) world_.sendApplicationPause(true);
    return true;
}

// Uses unscaled time, because game time stands still during the ad. An ad with a 5-second
// countdown shown at 100 has 1.8 left at 103.2; past the end the result stays 0.
double AdScreen::secondsLeft() const {
    if (!current_) return 0;
    const double left =
        current_->ad.closeAfterSeconds - (world_.time().unscaledTime - current_->shownAt);
    return left > 0 ? left : 0;
}

bool AdScreen::pressClose() {
    if (!current_ || !current_->close) return false;
    return current_->close->click();
}

bool AdScreen::pressAd() {
    if (!current_ || !current_->body) return false;
    return current_->body->click();
}

// Closes at once, whatever the countdown says; a second call finds no ad and does nothing.
void AdScreen::closeNow() {
    if (!current_) return;
    // The ad is moved out and current_ cleared before any callback, so onClose can present the
    // next ad. The time scale is back by then too, so that ad saves the game's scale and not 0.
    Current closing = std::move(*current_);
    current_.reset();
    if (GameObject* panel = closing.panel.get()) world_.destroy(*panel);
    world_.time().timeScale = closing.savedTimeScale;
    // Pairs with the pause sent by present(), so pausesApplication must not change while an ad is
    // up.
    if (pausesApplication) world_.sendApplicationPause(false);
    if (closing.ad.onClose) closing.ad.onClose();
}

void AdScreen::update() {
    if (!current_) return;
    const double elapsed = world_.time().unscaledTime - current_->shownAt;
    // Tested before the countdown, so a long frame that passes both times still clicks first and
    // closes after.
    if (current_->ad.clickAfter && !current_->clicked && elapsed >= *current_->ad.clickAfter)
        pressAd();
    // The click's callback may have closed the ad.
    if (!current_) return;
    const double left = secondsLeft();
    if (ui::Text* countdown = current_->countdown.get()) countdown->text = countdownText(left);
    if (left > 0) return;
    // Enables and recolours the button once; later updates skip this.
    if (ui::Button* close = current_->close.get(); close && !close->interactable) {
        close->interactable = true;
        if (auto* image = close->gameObject().getComponent<ui::Image>()) image->color = kCloseTint;
    }
    // Goes through the button, which the step above has just enabled, so onClose follows as after
    // a tap.
    if (autoClose) pressClose();
}

void AdScreen::showBanner(const std::string& key, BannerPosition position,
                          const std::string& network, std::function<void()> onClick) {
    // A key has at most one banner, so showing it again replaces the old one, position and
    // callback included.
    hideBanner(key);
    // Serves as both anchor and pivot, which puts the banner flush with its edge: BottomRight {1,
    // 0} pins its lower right corner to the screen's.
    const Vec2 anchor = anchorOf(position);
    GameObject& object = ui::createElement(world_, canvas(), "SimulatedBanner", anchor, anchor,
                                           anchor, {0, 0}, kBannerSize);
    fill(object, kBannerTint);
    label(world_, object, "Network", network + " banner", 40, kDarkTextTint);
    auto& button = object.addComponent<ui::Button>();
    button.navigable = false;
    button.onClick.addListener(std::move(onClick));
    banners_[key] = {object, button};
}

// An unknown key is ignored, which lets showBanner() call this unconditionally.
void AdScreen::hideBanner(const std::string& key) {
    const auto found = banners_.find(key);
    if (found == banners_.end()) return;
    if (GameObject* object = found->second.object.get()) world_.destroy(*object);
    banners_.erase(found);
}

// False for an unknown key or a button that is gone; otherwise the result of the button's own
// click.
bool AdScreen::pressBanner(const std::string& key) {
    const auto found = banners_.find(key);
    if (found == banners_.end() || !found->second.button) return false;
    return found->second.button->click();
}

}  // namespace services::sim

/*
 * Mirrors the ad simulator's list of on-screen ads into UI objects. Each platformEvents call takes
 * the current list, destroys the objects of ads that have left it, builds objects for ids not yet
 * in shown_, and rewrites the countdowns. Presses travel the other way: a button calls the
 * simulator with the ad's id and leaves the objects alone, so a closed ad disappears on a later
 * pass, once the simulator stops listing it. An ad's texts, size and position are read only when
 * its objects are built.
 */
#include "app/ad_network_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/font.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_element.h"

namespace app {
namespace {

using engine::GameObject;
using engine::Vec2;
using ScreenAd = services::sim::AdNetworkSim::ScreenAd;
namespace ui = engine::ui;

// Around the mediated ads' screen (services/sim/ad_screen.cpp, 30000): a full-screen ad covers
// everything, banners included; its banners lie under a mediated full-screen ad.
constexpr int kFullScreenOrder = 30001;
constexpr int kBannerOrder = 29999;
const engine::Color kPanelTint{0.08f, 0.09f, 0.13f, 0.97f};
const engine::Color kBannerTint{0.93f, 0.93f, 0.88f, 1};
const engine::Color kCloseTint{0.25f, 0.27f, 0.33f, 1};
const engine::Color kTextTint{1, 1, 1, 1};
const engine::Color kBannerTextTint{0.15f, 0.15f, 0.2f, 1};

// Returns the component so a caller can keep it and change the text later. The text is no raycast
// target, so a tap on the words goes to the button behind them.
ui::Text& label(GameObject& object, std::string text, int fontSize, engine::Color color) {
    auto& t = object.addComponent<ui::Text>();
    t.text = std::move(text);
    t.font = engine::render::boldFont();
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = ui::TextAnchor::MiddleCenter;
    t.raycastTarget = false;
    return t;
}

// The anchor (and pivot) of a banner position.
Vec2 corner(services::AdPosition position) {
    switch (position) {
        case services::AdPosition::Top:
            return {0.5f, 1};
        case services::AdPosition::Bottom:
            return {0.5f, 0};
        case services::AdPosition::TopLeft:
            return {0, 1};
        case services::AdPosition::TopRight:
            return {1, 1};
        case services::AdPosition::BottomLeft:
            return {0, 0};
        case services::AdPosition::BottomRight:
            return {1, 0};
        case services::AdPosition::Center:
            return {0.5f, 0.5f};
    }
    // Reached only for a value outside the enumerators, which is then placed at the centre.
    return {0.5f, 0.5f};
}

// The last return also takes any kind it does not recognise, an empty string included.
std::string kindName(const std::string& kind) {
    if (kind == "appOpen") return "App open ad";
    if (kind == "interstitial") return "Interstitial";
    return "Medium rectangle";
}

std::string countdownText(double seconds) {
    // Rounding up means 4.2 seconds left reads as 5, and 0 appears only once the closing time is
    // reached. The max holds the text at 0 if the ad stays up after that.
    const int whole = static_cast<int>(std::ceil(std::max(0.0, seconds)));
    return "Closes in " + std::to_string(whole) + " s";
}

}  // namespace

// Makes each of the two canvases on first use, and makes it again if the stored Ref no longer
// yields an object.
GameObject& AdNetworkView::canvas(engine::World& world, bool fullScreen) {
    engine::Ref<GameObject>& slot = fullScreen ? fullScreenCanvas_ : bannerCanvas_;
    if (GameObject* existing = slot.get()) return *existing;
    GameObject& object =
        world.createObject(fullScreen ? "AdNetworkFullScreenCanvas" : "AdNetworkBannerCanvas");
    // The ads under the canvas have to survive a scene load with it: shown_ would still list their
    // ids, so platformEvents would not build them again.
    world.dontDestroyOnLoad(object);
    auto& canvas = object.addComponent<ui::Canvas>();
    canvas.referenceResolution = {kScreenWidthDp, kScreenHeightDp};
    canvas.matchWidthOrHeight = 1;
    canvas.sortingOrder = fullScreen ? kFullScreenOrder : kBannerOrder;
    slot = &object;
    return object;
}

AdNetworkView::Shown AdNetworkView::showFullScreen(engine::World& world, const ScreenAd& ad) {
    GameObject& panel = ui::createElement(world, canvas(world, true), "AdNetworkFullScreen", {0, 0},
                                          {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    panel.addComponent<ui::Image>().color = kPanelTint;
    auto& tap = panel.addComponent<ui::Button>();
    tap.navigable = false;  // an ad click is a finger's choice; the close control is navigable
    // The listeners outlive this call, while `ad` refers to an element of platformEvents' local
    // list. They therefore capture a copy of the id, and a pointer to the simulator, which must
    // live as long as the buttons do.
    const std::uint64_t id = ad.id;
    services::sim::AdNetworkSim* network = &network_;
    tap.onClick.addListener([network, id] { network->click(id); });

    GameObject& name = ui::createElement(world, panel, "AdNetworkName", {0.5f, 0.5f}, {0.5f, 0.5f},
                                         {0.5f, 0.5f}, {0, 40}, {600, 50});
    label(name, "Ad network (simulated) - " + kindName(ad.kind), 22, kTextTint);
    GameObject& hint = ui::createElement(world, panel, "AdNetworkTapHint", {0.5f, 0.5f},
                                         {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {600, 30});
    label(hint, "Tap the ad to visit the advertiser", 16, kTextTint);
    GameObject& count = ui::createElement(world, panel, "AdNetworkCountdown", {0.5f, 0.5f},
                                          {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {400, 34});
    Shown shown;
    shown.object = &panel;
    // platformEvents rewrites this text through the Ref kept here. closesAt is copied once and
    // measured against world.time().time, so both must be on the same clock.
    shown.countdown = &label(count, countdownText(ad.closesAt - world.time().time), 22, kTextTint);
    shown.closesAt = ad.closesAt;

    // The close control is there from the start, during the countdown too; what an early press
    // does is decided by AdNetworkSim::close.
    GameObject& close = ui::createElement(world, panel, "AdNetworkClose", {1, 1}, {1, 1}, {1, 1},
                                          {-12, -12}, {44, 44});
    close.addComponent<ui::Image>().color = kCloseTint;
    close.addComponent<ui::Button>().onClick.addListener([network, id] { network->close(id); });
    GameObject& cross = ui::createElement(world, close, "AdNetworkCloseLabel", {0, 0}, {1, 1},
                                          {0.5f, 0.5f}, {0, 0}, {0, 0});
    label(cross, "X", 24, kTextTint);
    return shown;
}

AdNetworkView::Shown AdNetworkView::showBanner(engine::World& world, const ScreenAd& ad) {
    const Vec2 at = corner(ad.position);
    // One point serves as both anchors and as the pivot, so the banner's own corner lies on the
    // matching canvas corner and the whole banner stays inside. At the 780 x 360 reference size, a
    // 300 x 250 banner at BottomRight covers x 480 to 780 and y 0 to 250.
    GameObject& banner =
        ui::createElement(world, canvas(world, false), "AdNetworkBanner", at, at, at, {0, 0},
                          {static_cast<float>(ad.size.width), static_cast<float>(ad.size.height)});
    banner.addComponent<ui::Image>().color = kBannerTint;
    services::sim::AdNetworkSim* network = &network_;
    const std::uint64_t id = ad.id;
    auto& tapBanner = banner.addComponent<ui::Button>();
    tapBanner.navigable = false;
    tapBanner.onClick.addListener([network, id] { network->click(id); });
    // Stretched over the banner and 20 units smaller each way, which leaves a margin of 10 on
    // every side.
    GameObject& text = ui::createElement(world, banner, "AdNetworkBannerLabel", {0, 0}, {1, 1},
                                         {0.5f, 0.5f}, {0, 0}, {-20, -20});
    label(text,
          "Ad network (simulated)\n" + kindName(ad.kind) + " " + std::to_string(ad.size.width) +
              " x " + std::to_string(ad.size.height),
          18, kBannerTextTint);
    // The countdown Ref stays empty, which is how platformEvents knows to skip the text update for
    // a banner.
    Shown shown;
    shown.object = &banner;
    return shown;
}

void AdNetworkView::platformEvents(engine::World& world) {
    const std::vector<ScreenAd> screen = network_.onScreen();
    // erase returns the next iterator, so the loop advances by hand and only steps forward for an
    // entry it keeps.
    for (auto it = shown_.begin(); it != shown_.end();) {
        const bool still = std::any_of(screen.begin(), screen.end(),
                                       [&](const ScreenAd& ad) { return ad.id == it->first; });
        if (still) {
            ++it;
            continue;
        }
        // The object may already be gone. The entry is erased either way, so an id that is listed
        // again gets new objects.
        if (GameObject* object = it->second.object.get()) world.destroy(*object);
        it = shown_.erase(it);
    }
    for (const ScreenAd& ad : screen) {
        // The lookup must come before emplace, whose arguments are evaluated first: calling it for
        // a known id would build a second set of objects before the duplicate key was noticed.
        auto found = shown_.find(ad.id);
        if (found == shown_.end())
            found = shown_
                        .emplace(ad.id,
                                 ad.fullScreen ? showFullScreen(world, ad) : showBanner(world, ad))
                        .first;
        if (ui::Text* countdown = found->second.countdown.get())
            countdown->text = countdownText(found->second.closesAt - world.time().time);
    }
}

}  // namespace app

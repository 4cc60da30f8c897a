#pragma once
// What the simulated ad SDKs put on screen, drawn with the engine's UI on a canvas above the
// game: a full-screen ad (a panel with the network's name, a countdown and a close control that
// becomes active when the countdown ends) and banners at their screen positions. Tapping an ad
// (finger or mouse, through the UI's event system) is a click; the close control ends the ad.
//
// A full-screen ad pauses the game as a real ad activity does: the world's time scale is 0 and
// the game hears OnApplicationPause(true) while it is up, and both come back when it closes. The
// countdown runs in real (unscaled) time. With autoClose (autoplay and headless runs) the close
// control is pressed as soon as it is active; `clickAfter` presses the ad itself once, as a
// scripted user would.
//
// Main thread only. The objects survive scene loads and are destroyed with the screen.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "services/ad_mediation.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace services::sim {

class AdScreen {
public:
    struct FullScreenAd {
        std::string network;               // shown large in the panel
        std::string format;                // "Interstitial", "Rewarded", "App open" ...
        double closeAfterSeconds = 5;      // the countdown, in real seconds
        std::optional<double> clickAfter;  // a scripted tap on the ad, real seconds in
        std::function<void()> onClick;     // every tap on the ad
        std::function<void()> onClose;     // once, after the game was resumed
    };

    explicit AdScreen(engine::World& world);
    ~AdScreen();
    AdScreen(const AdScreen&) = delete;
    AdScreen& operator=(const AdScreen&) = delete;

    bool autoClose = false;
    bool pausesApplication = true;  // send OnApplicationPause around a full-screen ad

    // Puts a full-screen ad up; false (and nothing shown) while another is up.
    bool present(FullScreenAd ad);
    bool showingFullScreen() const { return current_.has_value(); }
    // Seconds left on the countdown; 0 once the close control is active.
    double secondsLeft() const;
    // Presses the close control as a pointer would; false while the countdown runs.
    bool pressClose();
    // Taps the ad (what a finger on the panel does).
    bool pressAd();

    // A banner on screen at `position` until hidden; a tap runs onClick.
    void showBanner(const std::string& key, BannerPosition position, const std::string& network,
                    std::function<void()> onClick);
    void hideBanner(const std::string& key);
    bool bannerShown(const std::string& key) const { return banners_.count(key) > 0; }
    // Taps a shown banner; false when it is not on screen.
    bool pressBanner(const std::string& key);

    // Each frame (the simulators' end of frame): the countdown, the scripted taps, autoClose.
    void update();

private:
    struct Current {
        FullScreenAd ad;
        double shownAt = 0;  // unscaled time
        bool clicked = false;
        float savedTimeScale = 1;
        engine::Ref<engine::GameObject> panel;
        engine::Ref<engine::ui::Text> countdown;
        engine::Ref<engine::ui::Button> close;
        engine::Ref<engine::ui::Button> body;
    };
    struct Banner {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::ui::Button> button;
    };
    engine::GameObject& canvas();
    void closeNow();

    engine::World& world_;
    engine::Ref<engine::GameObject> canvas_;
    std::optional<Current> current_;
    std::map<std::string, Banner> banners_;
};

}  // namespace services::sim

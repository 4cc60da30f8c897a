// The ads the mediation simulator draws over the game scene, rendered offscreen at 1280x720:
// a full-screen interstitial (panel, network card, countdown) and a banner at its position.
// The pictures are kept under the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/display.h"
#include "app/session.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"
#include "services/sim/simulators.h"
#include "tests/app/screen_tests/offscreen.h"
#include "tests/support/gl_presence.h"

namespace {

using screen_test::kHeight;
using screen_test::kWidth;
using screen_test::outputDir;

using engine::Color;
using engine::render::Image;

// Screen pixels are y up; image rows run top down.
Color at(const Image& image, engine::Vec2 point) {
    return image.pixel(static_cast<int>(point.x), image.height - 1 - static_cast<int>(point.y));
}
bool near(Color a, Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) < 0.06f;
}

class SimulatedAdScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setStderrEnabled(false);
        options = screen_test::offscreenOptions("simulated_interstitial.png", true);
        SCREEN_TEST_OPEN_OFFSCREEN(display, options);
        world = std::make_unique<engine::World>(options.seed);
        engine::device(*world).setSystemMemoryMB(4096);
        services::sim::SimulatorOptions simulatorOptions;
        simulatorOptions.drawAds = true;
        sims = &services::sim::Simulators::install(*world, std::move(simulatorOptions));
        app::prepareWorld(*world, options, display);
        renderer = world->system<engine::render::RenderSystem>();
        world->run(1.0f);
    }
    void TearDown() override {
        if (sims) sims->shutdown();
        world.reset();  // before the display: the renderer needs its GL context
        engine::log::setStderrEnabled(true);
    }
    Image capture(const std::string& name) {
        auto image = renderer->capture(*world);
        EXPECT_TRUE(image);
        if (!image) return {};
        EXPECT_TRUE(engine::render::writePng(outputDir() / (name + ".png"), *image));
        return *image;
    }
    engine::ui::Rect rectOf(const std::string& name) {
        engine::GameObject* object = world->find(name);
        EXPECT_TRUE(object) << name;
        return object ? object->getComponent<engine::ui::RectTransform>()->screenRect()
                      : engine::ui::Rect{};
    }

    app::RunOptions options;
    app::Display display;  // declared before the world, destroyed after it
    std::unique_ptr<engine::World> world;
    services::sim::Simulators* sims = nullptr;
    engine::render::RenderSystem* renderer = nullptr;
};

TEST_F(SimulatedAdScreenshot, AnInterstitialCoversTheGameAndABannerSitsAtItsPosition) {
    services::sim::AdScreen& screen = *sims->screen();
    screen.showBanner("banner", services::BannerPosition::BottomCenter, "AppLovin", [] {});
    services::sim::AdScreen::FullScreenAd ad;
    ad.network = "Google AdMob";
    ad.format = "Interstitial";
    ad.closeAfterSeconds = 5;
    ASSERT_TRUE(screen.present(ad));
    world->step(1.0f / 60.0f);
    const Image picture = capture("simulated_interstitial");
    ASSERT_FALSE(picture.empty());

    // The game is hidden behind the panel; the card is in the middle, the close control waits in
    // the top-right corner.
    const engine::ui::Rect card = rectOf("Ad");
    const engine::ui::Rect close = rectOf("Close");
    EXPECT_NEAR(card.center().x, kWidth / 2.0f, 1.0f);
    EXPECT_TRUE(near(at(picture, card.min() + engine::Vec2(8, 8)), {0.16f, 0.36f, 0.72f, 1}));
    EXPECT_TRUE(near(at(picture, {20, kHeight / 2.0f}), {0.04f, 0.05f, 0.09f, 1}));
    EXPECT_GT(close.min().x, kWidth * 0.6f);
    EXPECT_GT(close.min().y, kHeight * 0.7f);

    // Closed: the game comes back, the banner stays at the bottom centre.
    EXPECT_FALSE(screen.pressClose());
    screen.autoClose = true;
    for (int i = 0; i < 60 * 5 + 2 && screen.showingFullScreen(); ++i) world->step(1.0f / 60.0f);
    EXPECT_FALSE(screen.showingFullScreen());
    world->step(1.0f / 60.0f);
    const Image after = capture("simulated_banner");
    const engine::ui::Rect banner = rectOf("SimulatedBanner");
    EXPECT_NEAR(banner.center().x, kWidth / 2.0f, 1.0f);
    EXPECT_NEAR(banner.min().y, 0.0f, 1.0f);
    EXPECT_TRUE(near(at(after, banner.min() + engine::Vec2(6, 6)), {0.95f, 0.78f, 0.2f, 1}));
    EXPECT_FALSE(near(at(after, {20, kHeight / 2.0f}), {0.04f, 0.05f, 0.09f, 1}));
}

}  // namespace

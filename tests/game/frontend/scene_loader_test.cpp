// The loaders' bar and scene change, and what the mode and start buttons do.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/world.h"
#include "frontend_fixture.h"
#include "game/frontend/env_loader.h"
#include "game/frontend/splash_loader.h"
#include "game/frontend/start_game_loader.h"

namespace frontend_test {
namespace {

using game::EnvLoader;
using game::SplashLoader;
using game::StartGameLoader;

struct BarCase {
    const char* name;
    float loadDuration;
    std::vector<float> frames;  // real frame times, all of them stepped
    int loadFrame;              // 1-based frame at whose end the next scene is active; 0: never
    std::vector<float> fills;   // the bar in each frame before the load
};

// The splash loader starts without a click. The bar shows elapsed time over duration, capped at 1:
// in "an eighth short" four frames give 0.875, and the fifth brings 1.125, shown as 1. "quarters"
// steps one frame more than it expects fills, because the probe goes away with the first scene.
TEST(SceneLoader, TheSplashBarFillsWithScaledTimeAndLoadsTheFrameItReachesItsDuration) {
    const BarCase cases[] = {
        {"quarters", 1, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, 4, {0.25f, 0.5f, 0.75f, 1}},
        {"uneven frames", 1, {0.125f, 0.3125f, 0.3125f, 0.25f}, 4, {0.125f, 0.4375f, 0.75f, 1}},
        {"an eighth short",
         1,
         {0.25f, 0.25f, 0.25f, 0.125f, 0.25f},
         5,
         {0.25f, 0.5f, 0.75f, 0.875f, 1}},
        {"a longer frame overshoots",
         1,
         {0.25f, 0.25f, 0.25f, 0.3125f},
         4,
         {0.25f, 0.5f, 0.75f, 1}},
        {"zero duration", 0, {0.25f, 0.25f}, 1, {1}},
        {"zero duration, zero frame", 0, {0.0f}, 1, {1}},
    };
    // With a duration of zero the bar is full in the first frame, even when that frame took no
    // time, so no 0/0 reaches it.
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        std::vector<float> fills;
        LoaderParts parts;
        loadFrontScene(world, [&](engine::World& w) {
            parts.addLoader<SplashLoader>(w, c.loadDuration, fills);
        });
        int loadedAt = 0;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            world.step(c.frames[i]);
            // Keeps the first frame that ends in the next scene, counted from 1; 0 is left to mean
            // that it never loaded.
            if (!loadedAt && world.activeSceneIndex() == 1) loadedAt = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(loadedAt, c.loadFrame);
        // Exact comparison works because the frame times are sums of sixteenths, which a float
        // holds without rounding.
        EXPECT_EQ(fills, c.fills);
    }
}

TEST(SceneLoader, TheBarStandsStillAtTimeScaleZeroAndGoesOnWhenTimeRunsAgain) {
    engine::World world;
    std::vector<float> fills;
    LoaderParts parts;
    SplashLoader* loader = nullptr;
    loadFrontScene(world,
                   [&](engine::World& w) { loader = &parts.addLoader<SplashLoader>(w, 1, fills); });
    // Set before the first step, so the timer is still exactly 0 after 2.5 s of real time.
    world.time().timeScale = 0;
    for (int i = 0; i < 10; ++i) world.step(0.25f);
    EXPECT_EQ(world.activeSceneIndex(), 0);
    EXPECT_TRUE(loader->isLoading);
    EXPECT_EQ(loader->timer, 0);
    EXPECT_TRUE(parts.parent->gameObject().activeSelf());
    EXPECT_TRUE(std::all_of(fills.begin(), fills.end(), [](float f) { return f == 0; }));

    // At scale 2 each frame of 0.25 s counts as 0.5 s, so two frames fill the duration of 1.
    world.time().timeScale = 2;
    world.step(0.25f);
    world.step(0.25f);
    EXPECT_EQ(world.activeSceneIndex(), 1);
    EXPECT_EQ(fills.back(), 1);
}

// The scene of the mode choice: three mode buttons and the loader.
struct ModeScene {
    engine::World world;
    std::vector<float> fills;
    LoaderParts parts;
    EnvLoader* loader = nullptr;
    std::vector<engine::ui::Button*> buttons;

    explicit ModeScene(float loadDuration = 1) {
        loadFrontScene(world, [&](engine::World& w) {
            // The buttons must exist before addLoader runs, since its configure step copies them
            // into ModeBtns. Their order there decides which mode each one stores.
            for (const char* name : {"Mode1", "Mode2", "Mode3"})
                buttons.push_back(&addButton(w, name));
            loader = &parts.addLoader<EnvLoader>(w, loadDuration, fills, [&](EnvLoader& l) {
                for (engine::ui::Button* b : buttons) l.ModeBtns.push_back(b);
            });
        });
        world.step(0.25f);  // the loader's first frame wires the buttons
    }
};

// The stored number is the button's index, so the third button stores 2.
TEST(EnvLoader, EachModeButtonStoresItsModeHidesTheButtonsAndStartsTheBarFromEmpty) {
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        ModeScene scene;
        EXPECT_FALSE(scene.loader->isLoading);  // idle until a choice
        EXPECT_FALSE(scene.world.store().hasKey(EnvLoader::CurrentModeKey));

        ASSERT_TRUE(scene.buttons[mode]->click());
        EXPECT_EQ(scene.world.store().getInt(EnvLoader::CurrentModeKey, -1), mode);
        // The click writes the mode but does not flush the store itself.
        EXPECT_EQ(scene.world.store().flushCount(), 0);
        for (engine::ui::Button* b : scene.buttons) EXPECT_FALSE(b->gameObject().activeSelf());
        EXPECT_TRUE(scene.parts.parent->gameObject().activeSelf());
        EXPECT_EQ(scene.parts.bar->fillAmount, 0);  // not the authored full bar
        EXPECT_TRUE(scene.loader->isLoading);

        // A second choice cannot be made: the buttons are gone.
        for (engine::ui::Button* b : scene.buttons) EXPECT_FALSE(b->click());
        // Four frames of 0.25 s make up the full duration. The frame stepped in the constructor
        // ran while the loader was idle and adds nothing.
        for (int i = 0; i < 4; ++i) scene.world.step(0.25f);
        EXPECT_EQ(scene.world.activeSceneIndex(), 1);
        EXPECT_EQ(scene.world.store().getInt(EnvLoader::CurrentModeKey, -1), mode);
    }
}

// The hidden buttons cannot be clicked, but the methods can still be called, so the loader has to
// ignore a choice while it is loading. Mode3Selected stores 2 and one frame brings the timer to
// 0.25; a restart by Mode1Selected would set the timer back and store 0.
TEST(EnvLoader, AChoiceMadeByCodeWhileLoadingNeitherRestartsTheBarNorChangesTheMode) {
    ModeScene scene;
    scene.loader->Mode3Selected();
    scene.world.step(0.25f);
    scene.loader->Mode1Selected();
    EXPECT_EQ(scene.world.store().getInt(EnvLoader::CurrentModeKey, -1), 2);
    EXPECT_EQ(scene.loader->timer, 0.25f);
    // Records one more fill after the ignored call. A restarted bar would fall back here, and the
    // fills would no longer be in rising order.
    scene.world.step(0.25f);
    EXPECT_TRUE(std::is_sorted(scene.fills.begin(), scene.fills.end()));
}

// The click only begins the loading; the scene changes in a later update. With a duration of zero
// the two are still one frame apart.
TEST(StartGameLoader, ZeroDurationLoadsInTheFirstFrameAfterTheClickAndNotDuringIt) {
    engine::World world;
    std::vector<float> fills;
    LoaderParts parts;
    engine::ui::Button* start = nullptr;
    StartGameLoader* loader = nullptr;
    loadFrontScene(world, [&](engine::World& w) {
        start = &addButton(w, "Start");
        loader = &parts.addLoader<StartGameLoader>(
            w, 0, fills, [&](StartGameLoader& l) { l.startButton = start; });
    });
    // The loader wires the start button in its first frame, so this step has to come before the
    // click.
    world.step(0.25f);
    EXPECT_FALSE(loader->isLoading);
    EXPECT_TRUE(start->click());
    EXPECT_TRUE(loader->isLoading);
    EXPECT_FALSE(start->gameObject().activeSelf());
    EXPECT_TRUE(parts.parent->gameObject().activeSelf());
    EXPECT_FALSE(
        world.store().hasKey(EnvLoader::CurrentModeKey));  // the start button stores nothing
    world.step(0.25f);
    EXPECT_EQ(world.activeSceneIndex(), 1);
    // The container was hidden in the first frame, so the probe recorded only the frame after the
    // click.
    EXPECT_EQ(fills, std::vector<float>{1});
}

}  // namespace
}  // namespace frontend_test

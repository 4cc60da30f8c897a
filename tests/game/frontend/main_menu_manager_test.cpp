// The main menu's sound switch (stored, shown on its button, applied to the listener volume) and
// its three outside pages.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/platform/url_opener.h"
#include "engine/store/sqlite_store.h"
#include "frontend_fixture.h"
#include "game/frontend/main_menu_manager.h"
#include "tests/support/temp_dir.h"

namespace frontend_test {
namespace {

using game::MainMenuManager;

// A menu in its own world with audio; `store` replaces the in-memory store when given.
struct Menu {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    engine::audio::AudioSystem& audio = world->addSystem<engine::audio::AudioSystem>();
    engine::ui::SpriteRef on = std::make_shared<engine::ui::Sprite>(engine::ui::Sprite{"SoundOn"});
    engine::ui::SpriteRef off =
        std::make_shared<engine::ui::Sprite>(engine::ui::Sprite{"SoundOff"});
    engine::ui::Image* button = nullptr;
    MainMenuManager* menu = nullptr;

    explicit Menu(std::optional<int> storedSound = std::nullopt,
                  std::unique_ptr<engine::KeyValueStore> store = nullptr) {
        if (store) world->setStore(std::move(store));
        if (storedSound) world->store().setInt(MainMenuManager::SoundKey, *storedSound);
        // Anything but 1 shows that the menu sets it, whatever the previous scene left.
        audio.setListenerVolume(0.5f);
        loadFrontScene(*world, [&](engine::World& w) {
            button = &addImage(w, "SoundButton");
            menu = &w.createObject("MainMenu")
                        .addConfiguredComponent<MainMenuManager>([&](MainMenuManager& m) {
                            m.soundBtn = button;
                            m.soundOn = on;
                            m.soundOff = off;
                            m.privacyURL = "https://example.com/privacy";
                            m.rateUsURL = "https://example.com/rate";
                            m.moreGamesURL = "https://example.com/more";
                        });
        });
    }
    // What the button shows and the volume agree on: true on, false off.
    bool showsOn() const {
        EXPECT_EQ(button->sprite, audio.listenerVolume() == 1 ? on : off);
        EXPECT_TRUE(audio.listenerVolume() == 0 || audio.listenerVolume() == 1);
        return button->sprite == on;
    }
    int stored() const { return world->store().getInt(MainMenuManager::SoundKey, -1); }
};

TEST(MainMenuSound, EnablingShowsTheStoredStateAndEachToggleFlipsIt) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool on;  // as shown when the menu is enabled
        std::vector<int> storedByToggles;
    };
    const Case cases[] = {
        {"first run", std::nullopt, true, {0, 1}},
        {"off", 0, false, {1, 0}},
        {"on", 1, true, {0, 1}},
        {"any non-zero reads on", 5, true, {0, 1}},
        {"negative reads on", -3, true, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m(c.stored);
        EXPECT_EQ(m.showsOn(), c.on);
        EXPECT_EQ(m.stored(), c.stored.value_or(-1));  // enabling stores nothing
        bool on = c.on;
        for (int expected : c.storedByToggles) {
            m.menu->ToggleSound();
            on = !on;
            EXPECT_EQ(m.stored(), expected);
            EXPECT_EQ(m.showsOn(), on);
        }
        EXPECT_EQ(m.world->store().flushCount(), 0);
    }
}

TEST(MainMenuSound, SoundSwitchedOffSurvivesARestartOnTheSameStore) {
    pacerun_test::TempDir dir("pacerun-menu");
    ASSERT_FALSE(dir.path().empty());
    {
        Menu first(std::nullopt, engine::SqliteStore::open(dir.path()));
        ASSERT_TRUE(first.showsOn());
        first.menu->ToggleSound();
        first.world->step(1.0f / 60.0f);  // the end of the frame commits the write
    }
    Menu second(std::nullopt, engine::SqliteStore::open(dir.path()));
    EXPECT_FALSE(second.showsOn());
    EXPECT_EQ(second.audio.listenerVolume(), 0);
    EXPECT_EQ(second.stored(), 0);
}

TEST(MainMenuPages, EachButtonOpensItsOwnAddress) {
    Menu m;
    m.menu->RateUs();
    m.menu->PrivacyPolicy();
    m.menu->MoreGames();
    EXPECT_EQ(engine::urlOpener(*m.world).opened(),
              (std::vector<std::string>{"https://example.com/rate", "https://example.com/privacy",
                                        "https://example.com/more"}));
}

}  // namespace
}  // namespace frontend_test

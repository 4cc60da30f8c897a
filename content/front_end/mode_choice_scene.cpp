/*
 * Builds the mode choice screen: a titled canvas, a row of three tinted cards and a loading bar.
 * The widgets are made first and then handed to an EnvLoader component, which is created last
 * because its setup needs references to all of them. No click handlers are attached here; the
 * loader receives the buttons instead.
 */
#include <array>

#include "content/front_end/front_end_scenes.h"
#include "content/front_end/loading_bar.h"
#include "content/monetisation_objects.h"
#include "content/ui_parts.h"
#include "engine/ui/ui_element.h"
#include "game/frontend/env_loader.h"

namespace content {

namespace ui = engine::ui;

namespace {

// The choice is stored for what comes later; today every mode plays the same course.
struct ModeCard {
    const char* name;
    const char* caption;
    engine::Color tint;
};
constexpr engine::Vec2 kCardSize{460, 300};
constexpr float kCardSpacing = 520;

}  // namespace

engine::SceneDef modeChoiceScene() {
    return {"ModeChoice", [](engine::World& world) {
                buildMonetisationObjects(world);
                engine::GameObject& canvas =
                    buildScreen(world, "ModeChoiceCanvas", "CHOOSE YOUR MODE");
                const std::array<ModeCard, 3> cards{{
                    {"Mode1Button", "MODE 1", {0.3f, 0.75f, 0.45f, 1}},
                    {"Mode2Button", "MODE 2", {0.95f, 0.65f, 0.1f, 1}},
                    {"Mode3Button", "MODE 3", {0.9f, 0.3f, 0.3f, 1}},
                }};
                // Filled in the order of `cards`, so index 0 in the loader's list is Mode1Button.
                std::vector<engine::Ref<ui::Button>> buttons;
                for (std::size_t i = 0; i < cards.size(); ++i) {
                    const ModeCard& card = cards[i];
                    // Subtracting the middle index centres the row: x is -520, 0 and 520, leaving
                    // 520 - 460 = 60 units between cards. A different number of cards needs a
                    // different middle index.
                    const float x = (static_cast<float>(i) - 1) * kCardSpacing;
                    engine::GameObject& object =
                        ui::createElement(world, canvas, card.name, {0.5f, 0.5f}, {0.5f, 0.5f},
                                          {0.5f, 0.5f}, {x, 0}, kCardSize);
                    buttons.emplace_back(&addTextButton(world, object, card.caption,
                                                        {.tint = card.tint, .fontSize = 72}));
                }
                const LoadingBar bar = buildLoadingBar(world, canvas);
                world.createObject("EnvLoader")
                    .addConfiguredComponent<game::EnvLoader>([&](game::EnvLoader& loader) {
                        loader.loadingBar = bar.fill;
                        loader.loadingParent = bar.container;
                        loader.ModeBtns = buttons;
                    });
            }};
}

}  // namespace content

/*
 * Builds the splash screen: a title and a tagline on an otherwise untitled canvas, with a loading
 * bar beneath a SplashLoader's control. The bar must exist before the loader object, whose setup
 * takes its fill and container.
 */
#include "content/front_end/front_end_scenes.h"
#include "content/front_end/loading_bar.h"
#include "content/monetisation_objects.h"
#include "content/ui_parts.h"
#include "engine/ui/ui_element.h"
#include "game/frontend/splash_loader.h"

namespace content {

namespace ui = engine::ui;

engine::SceneDef splashScene() {
    return {"Splash", [](engine::World& world) {
                buildMonetisationObjects(world);
                engine::GameObject& canvas = buildScreen(world, "SplashCanvas", "");
                // Title and tagline share the anchor line at half height and are offset by 80
                // either way. The title spans -30 to 190 and the tagline -115 to -45, so 15 units
                // separate them.
                engine::GameObject& title =
                    ui::createElement(world, canvas, "SplashTitle", {0, 0.5f}, {1, 0.5f},
                                      {0.5f, 0.5f}, {0, 80}, {0, 220});
                addLabel(title, "PACERUN", 200, {1, 0.85f, 0.3f, 1});
                engine::GameObject& tagline =
                    ui::createElement(world, canvas, "SplashTagline", {0, 0.5f}, {1, 0.5f},
                                      {0.5f, 0.5f}, {0, -80}, {0, 70});
                addLabel(tagline, "Run. Score. Level up.", 56, {0.85f, 0.88f, 0.95f, 1}, false);
                const LoadingBar bar = buildLoadingBar(world, canvas);
                world.createObject("SplashLoader")
                    .addConfiguredComponent<game::SplashLoader>([&](game::SplashLoader& loader) {
                        loader.loadingBar = bar.fill;
                        loader.loadingParent = bar.container;
                    });
            }};
}

}  // namespace content

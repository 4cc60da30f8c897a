#pragma once
// Front-end scenes in a headless world: a build list of the scene under test and an empty next
// scene, UI objects made by hand, and a probe that records the loading bar in every frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/frontend/scene_loader.h"

namespace frontend_test {

// Scene 0 is built by `build`; scene 1 is empty (where every loader goes next).
inline void loadFrontScene(engine::World& world, std::function<void(engine::World&)> build) {
    world.setBuildList({{"front", std::move(build)}, {"next", [](engine::World&) {}}});
    world.loadSceneNow(0);
}

inline engine::ui::Image& addImage(engine::World& world, const std::string& name,
                                   bool active = true) {
    engine::GameObject& object = world.createObject(name);
    object.setActive(active);
    return object.addComponent<engine::ui::Image>();
}

inline engine::ui::Button& addButton(engine::World& world, const std::string& name) {
    return world.createObject(name).addComponent<engine::ui::Button>();
}

// What the loader's bar showed at the end of each frame's updates (before a scene change), from
// the frame its container was shown.
class BarProbe : public engine::Component {
public:
    engine::Ref<game::SceneLoader> loader;
    std::vector<float>* fills = nullptr;
    void LateUpdate() override {
        if (loader && loader->loadingParent->gameObject().activeSelf())
            fills->push_back(loader->loadingBar->fillAmount);
    }
};

// The loading bar, its hidden container (authored full, as a designer may leave it) and a probe.
struct LoaderParts {
    engine::ui::Image* bar = nullptr;
    engine::ui::Image* parent = nullptr;

    template <class Loader>
    Loader& addLoader(engine::World& world, float loadDuration, std::vector<float>& fills,
                      std::function<void(Loader&)> configure = {}) {
        parent = &addImage(world, "LoadingParent", false);
        bar = &addImage(world, "LoadingBar");
        bar->type = engine::ui::ImageType::Filled;
        bar->fillAmount = 1;
        Loader& loader =
            world.createObject("Loader").addConfiguredComponent<Loader>([&](Loader& l) {
                l.loadingBar = bar;
                l.loadingParent = parent;
                l.loadDuration = loadDuration;
                if (configure) configure(l);
            });
        world.createObject("BarProbe").addConfiguredComponent<BarProbe>([&](BarProbe& p) {
            p.loader = &loader;
            p.fills = &fills;
        });
        return loader;
    }
};

}  // namespace frontend_test

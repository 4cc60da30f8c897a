#pragma once
// The front end's shared pieces: the backdrop and title of a screen, and the loading bar a scene
// loader fills.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"

namespace content {

struct LoadingBar {
    engine::Ref<engine::ui::Image> container;  // hidden until loading starts
    engine::Ref<engine::ui::Image> fill;       // its fill amount is the progress
};

// A screen canvas covered by the front end's backdrop, with `title` at the top (none if empty).
engine::GameObject& buildScreen(engine::World& world, const std::string& name,
                                const std::string& title);
// The bar at the bottom centre of `canvas`, hidden, empty.
LoadingBar buildLoadingBar(engine::World& world, engine::GameObject& canvas);

}  // namespace content

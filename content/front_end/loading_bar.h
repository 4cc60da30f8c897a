#pragma once
// The front end's shared pieces: the backdrop and title of a screen, and the loading bar a scene
// loader fills.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/ui/graphic.h"

namespace content {

struct LoadingBar {
    engine::Ref<engine::ui::Image> container;  // hidden until loading starts
    engine::Ref<engine::ui::Image> fill;       // its fill amount is the progress
};

// The front end's colours.
inline const engine::Color kFrontEndGold{1, 0.8f, 0.2f, 1};
inline const engine::Color kFrontEndButtonTint{0.2f, 0.25f, 0.4f, 1};

// A child of `parent` pinned at `anchor` (anchors and pivot alike), offset and sized in canvas
// units.
engine::GameObject& pinnedElement(engine::World& world, engine::GameObject& parent,
                                  const std::string& name, engine::Vec2 anchor,
                                  engine::Vec2 position, engine::Vec2 size);

// A panel over the whole of `canvas` (it dims the screen and takes every press while it is up)
// with a box of `boxSize` in the middle and a gold `title` at the top of the box; the objects
// are named `name` + "Panel", "Box" and "Title".
struct ModalPanel {
    engine::GameObject* panel = nullptr;
    engine::GameObject* box = nullptr;
};
ModalPanel buildModalPanel(engine::World& world, engine::GameObject& canvas,
                           const std::string& name, const std::string& title,
                           engine::Vec2 boxSize);

// A screen canvas covered by the front end's backdrop, with `title` at the top (none if empty).
engine::GameObject& buildScreen(engine::World& world, const std::string& name,
                                const std::string& title);
// The bar at the bottom centre of `canvas`, hidden, empty.
LoadingBar buildLoadingBar(engine::World& world, engine::GameObject& canvas);

}  // namespace content

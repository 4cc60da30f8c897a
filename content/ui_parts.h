#pragma once
// The pieces every screen of the game is built from: canvases laid out for a 1920x1080 reference
// screen, plain and sprite images, labels, captioned buttons, and the round sprites of the
// on-screen controls.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace content {

// A screen-space canvas on a root object, scaled between width and height.
engine::ui::Canvas& createScreenCanvas(engine::World& world, const std::string& name,
                                       int sortingOrder = 0);

// A child of `parent` that covers it.
engine::GameObject& fillElement(engine::World& world, engine::GameObject& parent,
                                const std::string& name);

engine::ui::Image& addImage(engine::GameObject& object, engine::Color color,
                            engine::ui::SpriteRef sprite = nullptr, bool raycastTarget = true);

// Centred display-only text: it never takes a press, so it does not shadow what lies below.
engine::ui::Text& addLabel(engine::GameObject& object, std::string text, int fontSize,
                           engine::Color color = {1, 1, 1, 1}, bool bold = true);

// A tinted rectangle with a centred caption that clicks as a whole.
struct TextButtonStyle {
    engine::Color tint{0.95f, 0.65f, 0.1f, 1};
    engine::Color captionColor{0.1f, 0.08f, 0.05f, 1};
    int fontSize = 52;
};
engine::ui::Button& addTextButton(engine::World& world, engine::GameObject& object,
                                  const std::string& caption, const TextButtonStyle& style = {});

// White sprites with soft edges, tinted by the image colour (kept for the whole run).
const engine::ui::SpriteRef& discSprite();
const engine::ui::SpriteRef& ringSprite();

}  // namespace content

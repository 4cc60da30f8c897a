#pragma once
// The main menu's pictures, drawn at start-up: the sound switch's speaker with waves (on) and
// with a cross (off). White on transparent, tinted by the image colour; made once per run.
#include "engine/ui/graphic.h"

namespace content {

const engine::ui::SpriteRef& soundOnSprite();
const engine::ui::SpriteRef& soundOffSprite();

}  // namespace content

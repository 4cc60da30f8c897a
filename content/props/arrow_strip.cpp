/*
 * Turns a course entry into a flat box with a repeating arrow texture and hands the entry's speed
 * to the component that scrolls it. Reading starts from the struct's defaults, so building gets a
 * complete prop whatever the entry leaves out.
 */
#include "content/props/arrow_strip.h"

#include "content/layers.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/json_reader.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "game/props/arrow_scroller.h"

namespace content {

ArrowStripProp readArrowStrip(const engine::data::JsonObject& entry) {
    entry.allowOnly({"type", "name", "position", "rotation", "size", "color", "speed"});
    ArrowStripProp prop;
    prop.name = entry.get("name", prop.name);
    prop.placement = readPlacement(entry, prop.placement);
    prop.speed = entry.get("speed", prop.speed);
    return prop;
}

engine::GameObject& buildArrowStrip(engine::World& world, engine::GameObject& courseRoot,
                                    const ArrowStripProp& prop) {
    engine::GameObject& strip = createPropObject(world, courseRoot, prop.name, prop.placement);
    strip.setLayer(GameLayers::Ground);
    const engine::Vec3 size = prop.placement.size;
    auto& renderer = addBox(strip, size, prop.placement.color);
    // Made on the first call and shared by the strips built after it.
    static const auto arrows = engine::render::Texture::arrowStrip();
    // A 2 by 10 strip gets the scale 10 / 2 = 5, so each repeat is as long as the strip is wide;
    // readPlacement lets no size.x of 0 through to this division.
    renderer.material->texture = arrows;
    // One row of chevrons across the strip, repeating along it.
    renderer.material->textureScale = {1.0f, size.z / size.x};
    strip.addComponent<game::ArrowScroller>().speed = prop.speed;
    return strip;
}

}  // namespace content

#include "content/props/keyboard_key.h"

#include <algorithm>
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/json_reader.h"

#include "content/layers.h"
#include "game/props/keyboard_trigger.h"

namespace content {

namespace {
// How far the volume reaches above the key's top, wherever the key is: the feet of a character
// standing on it stay inside.
constexpr float kVolumeReach = 0.5f;
}  // namespace

KeyboardKeyProp readKeyboardKey(const engine::data::JsonObject& entry) {
    entry.allowOnly(
        {"type", "name", "position", "rotation", "size", "color", "targetY", "lerpSpeed"});
    KeyboardKeyProp prop;
    prop.name = entry.get("name", prop.name);
    prop.placement = readPlacement(entry, prop.placement);
    prop.targetY = entry.get("targetY", prop.targetY);
    prop.lerpSpeed = readNonNegative(entry, "lerpSpeed", prop.lerpSpeed);
    return prop;
}

engine::GameObject& buildKeyboardKey(engine::World& world, engine::GameObject& courseRoot,
                                     const KeyboardKeyProp& prop) {
    // The holder carries the pose; the key moves inside it, the volume does not.
    engine::GameObject& holder = createPropObject(world, courseRoot, prop.name, prop.placement);
    const engine::Vec3 size = prop.placement.size;

    engine::GameObject& key = world.createObject(prop.name + "Cap");
    key.setLayer(GameLayers::Ground);
    key.transform().setParent(&holder.transform(), false);
    addBox(key, size, prop.placement.color);

    // From the lower of the two tops (at rest, pressed) to kVolumeReach above the higher one,
    // in the holder's space (targetY is a world height; the course root stands at the origin).
    const float restTop = size.y / 2;
    const float pressedTop = prop.targetY - prop.placement.position.y + size.y / 2;
    const float bottom = std::min(restTop, pressedTop);
    const float top = std::max(restTop, pressedTop) + kVolumeReach;
    engine::GameObject& volume =
        addTriggerVolume(world, holder, prop.name + "Volume", {0, (bottom + top) / 2, 0},
                         {size.x, top - bottom, size.z});
    volume.addConfiguredComponent<game::KeyboardTrigger>([&](game::KeyboardTrigger& trigger) {
        trigger.keyboardTransform = &key.transform();
        trigger.targetY = prop.targetY;
        trigger.lerpSpeed = prop.lerpSpeed;
    });
    return holder;
}

}  // namespace content

#pragma once
// Course prop "keyboardKey": a key block the character can stand on, which sinks to the world
// height targetY while the character is on it and rises back when it leaves (KeyboardTrigger on a
// trigger volume over the key, which stays put while the key moves).
//
//   {"type": "keyboardKey", "name": "Key1", "position": [0, 0.15, -8], "size": [1.2, 0.3, 1.2],
//    "color": [0.95, 0.95, 0.95], "targetY": 0.05, "lerpSpeed": 5}
#include <string>

#include "content/props/prop_fields.h"

namespace content {

struct KeyboardKeyProp {
    std::string name = "KeyboardKey";
    // The key at rest: position is its centre, size its box.
    PropPlacement placement{.size = {1.2f, 0.3f, 1.2f}, .color = {0.95f, 0.95f, 0.95f, 1}};
    float targetY = -1;   // world height of the key's centre while pressed
    float lerpSpeed = 5;  // fraction of the remaining way per second
};

KeyboardKeyProp readKeyboardKey(const engine::data::JsonObject& entry);
// An object "<name>" holding the key "<name>Cap" and its trigger volume "<name>Volume".
engine::GameObject& buildKeyboardKey(engine::World& world, engine::GameObject& courseRoot,
                                     const KeyboardKeyProp& prop);

}  // namespace content

#pragma once
// Course prop "runMachine": a treadmill belt on the ground with the run machine's trigger volume
// above it (PlayerRunMachine pays the character while it runs in there).
//
//   {"type": "runMachine", "name": "Treadmill1", "position": [0, 0.06, -3], "rotation": [0, 0, 0],
//    "size": [1.6, 0.12, 3], "color": [0.25, 0.25, 0.3], "volumeHeight": 2}
#include <string>

#include "content/props/prop_fields.h"

namespace content {

struct RunMachineProp {
    std::string name = "RunMachine";
    // The belt: position is its centre, size its box.
    PropPlacement placement{.size = {1.6f, 0.12f, 3}, .color = {0.25f, 0.25f, 0.3f, 1}};
    float volumeHeight = 2;  // how far the trigger volume reaches above the belt
};

RunMachineProp readRunMachine(const engine::data::JsonObject& entry);
engine::GameObject& buildRunMachine(engine::World& world, engine::GameObject& courseRoot,
                                    const RunMachineProp& prop);

}  // namespace content

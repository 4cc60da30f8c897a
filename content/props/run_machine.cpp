/*
 * Builds a belt that can be stood on and, as its child, a taller trigger volume that carries the
 * run machine component. The volume's height follows from the belt's thickness and the entry's
 * volumeHeight, so both move and turn with the belt's pose.
 */
#include "content/props/run_machine.h"

#include "content/layers.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/json_reader.h"
#include "game/props/player_run_machine.h"

namespace content {

RunMachineProp readRunMachine(const engine::data::JsonObject& entry) {
    entry.allowOnly({"type", "name", "position", "rotation", "size", "color", "volumeHeight"});
    RunMachineProp prop;
    prop.name = entry.get("name", prop.name);
    prop.placement = readPlacement(entry, prop.placement);
    prop.volumeHeight = entry.get("volumeHeight", prop.volumeHeight);
    // The negated test also catches NaN. The error is written before the reset, so it shows the
    // rejected number.
    if (!(prop.volumeHeight > 0)) {
        entry.error("volumeHeight",
                    "must be above 0, got " + engine::data::formatNumber(prop.volumeHeight));
        prop.volumeHeight = RunMachineProp{}.volumeHeight;
    }
    return prop;
}

engine::GameObject& buildRunMachine(engine::World& world, engine::GameObject& courseRoot,
                                    const RunMachineProp& prop) {
    engine::GameObject& belt = createPropObject(world, courseRoot, prop.name, prop.placement);
    belt.setLayer(GameLayers::Ground);
    const engine::Vec3 size = prop.placement.size;
    addBox(belt, size, prop.placement.color);
    // From the belt's bottom to volumeHeight above its top, so feet on the belt are inside.
    const float height = size.y + prop.volumeHeight;
    // With a belt 0.12 thick and volumeHeight 2, the height is 2.12 and the centre -0.06 + 1.06 =
    // 1, so the volume spans -0.06 to 2.06 around the belt's centre, 2 above its top at 0.06.
    engine::GameObject& volume =
        addTriggerVolume(world, belt, prop.name + "Volume", {0, -size.y / 2 + height / 2, 0},
                         {size.x, height, size.z});
    volume.addComponent<game::PlayerRunMachine>();
    return belt;
}

}  // namespace content

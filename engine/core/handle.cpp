/*
 * Hands out and retires the slots behind object handles, reusing freed indices under a new
 * generation.
 */
#include "engine/core/handle.h"

#include <vector>

namespace engine {

ObjectId ObjectRegistry::add(Object* object) {
    SlotMap& map = map_;
    if (map.slots.empty()) map.slots.push_back({});  // the null handle's slot
    std::uint32_t index;
    if (!map.freeList.empty()) {
        index = map.freeList.back();
        map.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(map.slots.size());
        map.slots.push_back({});
    }
    map.slots[index].object = object;
    return {index, map.slots[index].generation};
}

void ObjectRegistry::remove(ObjectId id) {
    SlotMap& map = map_;
    if (!id || id.index >= map.slots.size()) return;
    Slot& slot = map.slots[id.index];
    // An object that was retired comes here again from its destructor; without this check its
    // index would enter the free list twice and two objects would share a slot.
    if (slot.generation != id.generation) return;  // already retired
    slot.object = nullptr;
    // After {3, 1} is removed, slot 3 holds generation 2, so old handles miss and the next user
    // gets {3, 2}.
    ++slot.generation;
    map.freeList.push_back(id.index);
}

}  // namespace engine

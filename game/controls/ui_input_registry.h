#pragma once
// Which touch pointers an on-screen control owns right now. Every finger belongs to at most one
// control: a control takes a finger only if nobody claimed it, claims it on press and releases it
// on lift or when it is disabled. The set belongs to the world (UIInputRegistry::Of) and lives as
// long as it, across scene loads; a claim ends only through Release by the control that made it.
#include <cstdint>
#include <limits>
#include <set>

#include "engine/core/world.h"

namespace game {

// Marks a control that owns no pointer. Not -1: that is the left mouse button's pointer id.
inline constexpr int NO_POINTER = std::numeric_limits<std::int32_t>::min();

class UIInputRegistry {
public:
    // The claims of the controls of one world.
    static UIInputRegistry& Of(engine::World& world) { return world.state<UIInputRegistry>(); }

    std::set<int> ClaimedPointers;

    bool IsClaimed(int pointerId) const { return ClaimedPointers.count(pointerId) != 0; }
    // True if the id was free and is now claimed; false (nothing changes) if already claimed.
    bool Claim(int pointerId) { return ClaimedPointers.insert(pointerId).second; }
    // Releasing an id that is not claimed does nothing.
    void Release(int pointerId) { ClaimedPointers.erase(pointerId); }

    // The ownership rules the on-screen controls share, applied to a control's own pointer field.
    // A press is taken only by a free control and only if no control claimed the pointer.
    bool TakePress(int& ownedPointerId, int pointerId) {
        if (ownedPointerId != NO_POINTER || !Claim(pointerId)) return false;
        ownedPointerId = pointerId;
        return true;
    }
    // Gives the owned pointer back (on lift, or when the control is disabled); false if it owned
    // none.
    bool GiveBack(int& ownedPointerId) {
        if (ownedPointerId == NO_POINTER) return false;
        Release(ownedPointerId);
        ownedPointerId = NO_POINTER;
        return true;
    }
};

}  // namespace game

#pragma once
// btDbvtBroadphase::setAabb for the common case of a moving object: its new box still lies inside
// the fattened box its tree leaf keeps. Bullet then leaves the tree and the pairs alone and only
// records the box and moves the proxy to the head of the current stage's list; this does that
// bookkeeping, in Bullet's way, without the call and its tests for the other cases.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace engine::physics::detail {

// Returns false, changing nothing, when the box leaves the leaf (or the proxy sits in the tree of
// resting objects): Bullet's setAabb must move it then.
inline bool refitWithinLeaf(btDbvtBroadphase& broadphase, btBroadphaseProxy& handle,
                            const btVector3& aabbMin, const btVector3& aabbMax) {
    auto& proxy = static_cast<btDbvtProxy&>(handle);
    if (proxy.stage == btDbvtBroadphase::STAGECOUNT) return false;
    const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    const btDbvtVolume& leaf = proxy.leaf->volume;
    if (!Intersect(leaf, box) || !leaf.Contain(box)) return false;
    ++broadphase.m_updates_call;
    // Out of its stage's list...
    btDbvtProxy*& from = broadphase.m_stageRoots[proxy.stage];
    if (proxy.links[0])
        proxy.links[0]->links[1] = proxy.links[1];
    else
        from = proxy.links[1];
    if (proxy.links[1]) proxy.links[1]->links[0] = proxy.links[0];
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    // ...and first in the current one's.
    proxy.stage = broadphase.m_stageCurrent;
    btDbvtProxy*& to = broadphase.m_stageRoots[broadphase.m_stageCurrent];
    proxy.links[0] = nullptr;
    proxy.links[1] = to;
    if (to) to->links[0] = &proxy;
    to = &proxy;
    return true;
}

}  // namespace engine::physics::detail

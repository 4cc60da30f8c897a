#pragma once
// btDbvtBroadphase::setAabb, to the same tree, lists, counters and pairs, for less. A moving
// object's new box mostly still lies inside the fattened box its tree leaf keeps: Bullet then
// leaves the tree and the pairs alone, records the box and moves the proxy to the head of the
// current stage's list, which refitWithinLeaf does inline. A box that leaves its leaf is re-entered
// in the tree as Bullet does it, and the new leaf is met with both trees in Bullet's order of
// visits; that walk is one leaf against a tree, which Bullet's general tree-against-tree walk
// does at more cost a node.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <xmmintrin.h>

#include <vector>

namespace engine::physics::detail {

namespace broadphase_lists {

// Bullet's stage lists, doubly linked through the proxies' links, new ones first.
inline void unlink(btDbvtProxy& proxy, btDbvtProxy*& list) {
    if (proxy.links[0])
        proxy.links[0]->links[1] = proxy.links[1];
    else
        list = proxy.links[1];
    if (proxy.links[1]) proxy.links[1]->links[0] = proxy.links[0];
}

inline void prepend(btDbvtProxy& proxy, btDbvtProxy*& list) {
    proxy.links[0] = nullptr;
    proxy.links[1] = list;
    if (list) list->links[0] = &proxy;
    list = &proxy;
}

}  // namespace broadphase_lists

// setAabb when the box stays within the proxy's leaf; false, changing nothing, otherwise (the box
// leaves the leaf, or the proxy sits in the tree of resting objects).
inline bool refitWithinLeaf(btDbvtBroadphase& broadphase, btBroadphaseProxy& handle,
                            const btVector3& aabbMin, const btVector3& aabbMax) {
    auto& proxy = static_cast<btDbvtProxy&>(handle);
    if (proxy.stage == btDbvtBroadphase::STAGECOUNT) return false;
    // Intersect(leaf, box) and leaf.Contain(box), each axis at once (false with a NaN, as
    // Bullet's comparisons are).
    const btDbvtVolume& leaf = proxy.leaf->volume;
    const __m128 lo = _mm_loadu_ps(aabbMin.m_floats), hi = _mm_loadu_ps(aabbMax.m_floats);
    const __m128 leafLo = _mm_loadu_ps(leaf.Mins().m_floats);
    const __m128 leafHi = _mm_loadu_ps(leaf.Maxs().m_floats);
    const __m128 meets = _mm_and_ps(_mm_cmple_ps(leafLo, hi), _mm_cmpge_ps(leafHi, lo));
    const __m128 holds = _mm_and_ps(_mm_cmple_ps(leafLo, lo), _mm_cmpge_ps(leafHi, hi));
    if ((_mm_movemask_ps(_mm_and_ps(meets, holds)) & 7) != 7) return false;
    ++broadphase.m_updates_call;
    broadphase_lists::unlink(proxy, broadphase.m_stageRoots[proxy.stage]);
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    proxy.stage = broadphase.m_stageCurrent;
    broadphase_lists::prepend(proxy, broadphase.m_stageRoots[broadphase.m_stageCurrent]);
    return true;
}

// setAabb in full; `stack` is the tree walk's storage, kept by the caller from call to call.
void setAabb(btDbvtBroadphase& broadphase, btBroadphaseProxy& handle, const btVector3& aabbMin,
             const btVector3& aabbMax, std::vector<const btDbvtNode*>& stack);

}  // namespace engine::physics::detail

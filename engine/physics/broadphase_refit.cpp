// btDbvtBroadphase::setAabb for a box that leaves its leaf (see detail/broadphase_refit.h).
#include "engine/physics/detail/broadphase_refit.h"

#include <xmmintrin.h>

namespace engine::physics::detail {

namespace {

// btDbvt::collideTTpersistentStack(tree root, leaf) with btDbvtBroadphase's pair collider: the
// same nodes in the same order (the last pushed first, children first then second), each leaf
// whose box meets this one offered to the pair cache and counted as a new pair.
void collideLeaf(btDbvtBroadphase& broadphase, const btDbvtNode* root, const btDbvtNode* leaf,
                 std::vector<const btDbvtNode*>& stack) {
    if (!root) return;
    auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
    const __m128 lo = _mm_loadu_ps(leaf->volume.Mins().m_floats);
    const __m128 hi = _mm_loadu_ps(leaf->volume.Maxs().m_floats);
    // A walk holds at most one node more than the tree is deep; the storage doubles when it is
    // near full.
    if (stack.size() < 64) stack.resize(64);
    const btDbvtNode** nodes = stack.data();
    std::size_t depth = 0, room = stack.size() - 2;
    nodes[depth++] = root;
    do {
        const btDbvtNode* node = nodes[--depth];
        if (node == leaf) continue;
        // Intersect(node->volume, leaf->volume): x, y and z each overlap (false with a NaN, as
        // Bullet's comparisons are), without a branch an axis.
        const __m128 meets =
            _mm_and_ps(_mm_cmple_ps(_mm_loadu_ps(node->volume.Mins().m_floats), hi),
                       _mm_cmpge_ps(_mm_loadu_ps(node->volume.Maxs().m_floats), lo));
        if ((_mm_movemask_ps(meets) & 7) != 7) continue;
        if (node->isinternal()) {
            if (depth >= room) {
                stack.resize(stack.size() * 2);
                nodes = stack.data();
                room = stack.size() - 2;
            }
            nodes[depth++] = node->childs[0];
            nodes[depth++] = node->childs[1];
        } else {
            broadphase.m_paircache->addOverlappingPair(static_cast<btBroadphaseProxy*>(node->data),
                                                       proxy);
            ++broadphase.m_newpairs;
        }
    } while (depth);
}

}  // namespace

void setAabb(btDbvtBroadphase& broadphase, btBroadphaseProxy& handle, const btVector3& aabbMin,
             const btVector3& aabbMax, std::vector<const btDbvtNode*>& stack) {
    auto& proxy = static_cast<btDbvtProxy&>(handle);
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool collide = false;
    if (proxy.stage == btDbvtBroadphase::STAGECOUNT) {  // from the resting tree to the moving one
        broadphase.m_sets[1].remove(proxy.leaf);
        proxy.leaf = broadphase.m_sets[0].insert(box, &proxy);
        collide = true;
    } else {
        ++broadphase.m_updates_call;
        if (Intersect(proxy.leaf->volume, box)) {  // moved: refit, fattened the way it went
            const btVector3 delta = aabbMin - proxy.m_aabbMin;
            btVector3 velocity(((proxy.m_aabbMax - proxy.m_aabbMin) / 2) * broadphase.m_prediction);
            if (delta[0] < 0) velocity[0] = -velocity[0];
            if (delta[1] < 0) velocity[1] = -velocity[1];
            if (delta[2] < 0) velocity[2] = -velocity[2];
            if (broadphase.m_sets[0].update(proxy.leaf, box, velocity, gDbvtMargin)) {
                ++broadphase.m_updates_done;
                collide = true;
            }
        } else {  // jumped clear of its leaf
            broadphase.m_sets[0].update(proxy.leaf, box);
            ++broadphase.m_updates_done;
            collide = true;
        }
    }
    broadphase_lists::unlink(proxy, broadphase.m_stageRoots[proxy.stage]);
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    proxy.stage = broadphase.m_stageCurrent;
    broadphase_lists::prepend(proxy, broadphase.m_stageRoots[broadphase.m_stageCurrent]);
    if (!collide) return;
    broadphase.m_needcleanup = true;
    if (broadphase.m_deferedcollide) return;
    collideLeaf(broadphase, broadphase.m_sets[1].m_root, proxy.leaf, stack);
    collideLeaf(broadphase, broadphase.m_sets[0].m_root, proxy.leaf, stack);
}

}  // namespace engine::physics::detail

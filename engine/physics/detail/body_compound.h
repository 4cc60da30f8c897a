#pragma once
// A body's compound shape. The step refreshes every moving body's world box; this works it out as
// btCompoundShape::getAabb does, to the same bits, inline, without its virtual calls and with the
// three axes side by side.
#include <btBulletCollisionCommon.h>
#include <emmintrin.h>

namespace engine::physics::detail {

class BodyCompound final : public btCompoundShape {
public:
    explicit BodyCompound(bool dynamicAabbTree = true, int initialChildCapacity = 0)
        : btCompoundShape(dynamicAabbTree, initialChildCapacity) {
        setUserIndex(kTag);
    }

    // The shape as a BodyCompound, or null if it is another shape.
    static const BodyCompound* of(const btCollisionShape* shape) {
        return shape && shape->getUserIndex() == kTag ? static_cast<const BodyCompound*>(shape)
                                                      : nullptr;
    }

    // Bullet's sums, lane by lane: a row's dot product is (x + y) + z, so column by column it is
    // (column 0 * x + column 1 * y) + column 2 * z, to the same bits.
    void worldAabb(const btTransform& pose, btVector3& aabbMin, btVector3& aabbMax) const {
        __m128 halfExtents, center;
        if (m_children.size() == 0) {  // no parts: a point, as Bullet makes it
            halfExtents = center = _mm_setzero_ps();
        } else {
            const __m128 lo = _mm_loadu_ps(m_localAabbMin.m_floats);
            const __m128 hi = _mm_loadu_ps(m_localAabbMax.m_floats);
            const __m128 half = _mm_set1_ps(0.5f);
            halfExtents = _mm_mul_ps(half, _mm_sub_ps(hi, lo));
            center = _mm_mul_ps(half, _mm_add_ps(hi, lo));
        }
        halfExtents = _mm_add_ps(halfExtents, _mm_set1_ps(m_collisionMargin));
        const btMatrix3x3& basis = pose.getBasis();
        __m128 column0 = _mm_loadu_ps(basis[0].m_floats);
        __m128 column1 = _mm_loadu_ps(basis[1].m_floats);
        __m128 column2 = _mm_loadu_ps(basis[2].m_floats);
        __m128 column3 = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(column0, column1, column2, column3);
        const __m128 worldCenter =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(column0, lane<0>(center)),
                                             _mm_mul_ps(column1, lane<1>(center))),
                                  _mm_mul_ps(column2, lane<2>(center))),
                       _mm_loadu_ps(pose.getOrigin().m_floats));
        const __m128 noSign = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 extent =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_and_ps(column0, noSign), lane<0>(halfExtents)),
                                  _mm_mul_ps(_mm_and_ps(column1, noSign), lane<1>(halfExtents))),
                       _mm_mul_ps(_mm_and_ps(column2, noSign), lane<2>(halfExtents)));
        store(_mm_sub_ps(worldCenter, extent), aabbMin);
        store(_mm_add_ps(worldCenter, extent), aabbMax);
    }

private:
    template <int i>
    static __m128 lane(__m128 v) {
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i));
    }
    // x, y and z; the fourth float stays 0, as btVector3's arithmetic leaves it.
    static void store(__m128 v, btVector3& to) {
        _mm_storeu_ps(to.m_floats, v);
        to.m_floats[3] = 0;
    }

    static constexpr int kTag = 0x62646331;  // in the shape's user index
};

}  // namespace engine::physics::detail

#pragma once
// A body's compound shape. The step refreshes every moving body's world box; this works it out as
// btCompoundShape::getAabb does, to the same bits, inline and without its virtual calls.
#include <btBulletCollisionCommon.h>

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

    void worldAabb(const btTransform& pose, btVector3& aabbMin, btVector3& aabbMax) const {
        btVector3 halfExtents = btScalar(0.5) * (m_localAabbMax - m_localAabbMin);
        btVector3 center = btScalar(0.5) * (m_localAabbMax + m_localAabbMin);
        if (m_children.size() == 0) {  // no parts: a point, as Bullet makes it
            halfExtents.setValue(0, 0, 0);
            center.setValue(0, 0, 0);
        }
        halfExtents += btVector3(m_collisionMargin, m_collisionMargin, m_collisionMargin);
        const btMatrix3x3 absBasis = pose.getBasis().absolute();
        const btVector3 worldCenter = pose(center);
        const btVector3 extent = halfExtents.dot3(absBasis[0], absBasis[1], absBasis[2]);
        aabbMin = worldCenter - extent;
        aabbMax = worldCenter + extent;
    }

private:
    static constexpr int kTag = 0x62646331;  // in the shape's user index
};

}  // namespace engine::physics::detail

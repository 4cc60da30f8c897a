// Sure overlap answers for pairs of rounded convex shapes (see detail/shape_overlap.h).
#include "engine/physics/detail/shape_overlap.h"

#include <algorithm>
#include <cmath>

namespace engine::physics::detail {

namespace {

// How far a bound must clear the contact distance for the answer to count as sure.
constexpr float kSure = 1e-3f;

// A shape in world space: centre, up to three orthonormal axes with half lengths, and the radius
// it is grown by.
struct Rounded {
    btVector3 centre;
    btVector3 axis[3];
    float half[3] = {0, 0, 0};
    int axes = 0;
    float radius = 0;
    float bound = 0;  // radius of a sphere about the centre holding the core
};

bool describe(const btCollisionShape& shape, const btTransform& pose, Rounded& out) {
    out.centre = pose.getOrigin();
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            out.axes = 0;
            out.radius = static_cast<const btSphereShape&>(shape).getRadius();
            out.bound = 0;
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            if (capsule.getMargin() != capsule.getRadius()) return false;  // not the usual model
            out.axes = 1;
            out.axis[0] = pose.getBasis().getColumn(capsule.getUpAxis());
            out.half[0] = capsule.getHalfHeight();
            out.radius = capsule.getRadius();
            out.bound = out.half[0];
            return true;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            const btVector3& half = box.getHalfExtentsWithoutMargin();
            out.axes = 3;
            for (int i = 0; i < 3; ++i) {
                out.axis[i] = pose.getBasis().getColumn(i);
                out.half[i] = half[i];
            }
            out.radius = box.getMargin();
            out.bound = half.length();
            return true;
        }
        default:
            return false;
    }
}

// Half the length of the core's shadow on the unit axis n.
float extent(const Rounded& s, const btVector3& n) {
    float e = 0;
    for (int i = 0; i < s.axes; ++i) e += std::abs(n.dot(s.axis[i])) * s.half[i];
    return e;
}

// The point of the core nearest to p.
btVector3 nearestInCore(const Rounded& s, const btVector3& p) {
    btVector3 q = s.centre;
    const btVector3 d = p - s.centre;
    for (int i = 0; i < s.axes; ++i)
        q += s.axis[i] * std::clamp(d.dot(s.axis[i]), -s.half[i], s.half[i]);
    return q;
}

enum class Answer { Apart, Overlapping, Unsure };

Answer classify(const Rounded& a, const Rounded& b) {
    // Bullet meets two boxes with their sharp corners (btBoxBoxDetector): not this model.
    if (a.axes == 3 && b.axes == 3) return Answer::Unsure;
    const float reach = a.radius + b.radius;
    const btVector3 centres = b.centre - a.centre;
    // Spheres around the cores first: most pairs only have their padded boxes meet.
    const float far = a.bound + b.bound + reach + kSure;
    if (centres.length2() > far * far) return Answer::Apart;
    auto apartAlong = [&](const btVector3& axis) {
        const float length2 = axis.length2();
        if (!(length2 > 1e-12f)) return false;
        const btVector3 n = axis / std::sqrt(length2);
        return std::abs(centres.dot(n)) - extent(a, n) - extent(b, n) - reach > kSure;
    };
    // The shapes' own axes (a box's faces, a capsule's line) part most of the rest cheaply.
    for (int i = 0; i < a.axes; ++i)
        if (apartAlong(a.axis[i])) return Answer::Apart;
    for (int i = 0; i < b.axes; ++i)
        if (apartAlong(b.axis[i])) return Answer::Apart;
    // Alternating nearest points close in on the cores' nearest pair from above.
    btVector3 pa = nearestInCore(a, b.centre);
    btVector3 pb = nearestInCore(b, pa);
    pa = nearestInCore(a, pb);
    pb = nearestInCore(b, pa);
    const btVector3 between = pb - pa;
    if (between.length() < reach - kSure) return Answer::Overlapping;
    if (apartAlong(between)) return Answer::Apart;
    return Answer::Unsure;
}

}  // namespace

bool quickOverlaps(const btCollisionObject& probe, const btCollisionObject& other,
                   std::vector<int>& overlapping) {
    const btCollisionShape* probeShape = probe.getCollisionShape();
    const btCollisionShape* otherShape = other.getCollisionShape();
    Rounded p;
    if (!probeShape || !otherShape || !describe(*probeShape, probe.getWorldTransform(), p))
        return false;
    auto decide = [&](const btCollisionShape& shape, const btTransform& pose, int index) {
        Rounded o;
        if (!describe(shape, pose, o)) return false;
        switch (classify(p, o)) {
            case Answer::Apart:
                return true;
            case Answer::Overlapping:
                overlapping.push_back(index);
                return true;
            case Answer::Unsure:
                return false;
        }
        return false;
    };
    if (!otherShape->isCompound()) return decide(*otherShape, other.getWorldTransform(), -1);
    // Bullet sets a compound's children at the object's pose times their own.
    const auto& compound = *static_cast<const btCompoundShape*>(otherShape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (!decide(*compound.getChildShape(i),
                    other.getWorldTransform() * compound.getChildTransform(i), i))
            return false;
    return true;
}

}  // namespace engine::physics::detail

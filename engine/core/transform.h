#pragma once
// Position, rotation and scale of a GameObject relative to its parent, and the hierarchy.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Transform final : public Component {
public:
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    Transform* root();
    bool isChildOf(const Transform& ancestor) const;  // true for itself too

    // Re-parents (nullptr: to the root). worldPositionStays keeps the world pose, otherwise the
    // local values are kept and the world pose follows the new parent.
    void setParent(Transform* parent, bool worldPositionStays = true);

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        touch();
    }
    void setLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        touch();
    }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        touchScale();
    }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(math::fromEuler(e)); }

    // World pose: kept values while the stamp reads the same (inline), worked out otherwise.
    Vec3 position() const {
        if (!parent_) return localPosition_;
        const std::uint64_t stamp = worldChangeStamp();
        return stamp == worldPositionStamp_ ? worldPosition_ : workOutPosition(stamp);
    }
    Quat rotation() const { return worldRotation(); }
    Vec3 eulerAngles() const { return math::toEuler(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(const Vec3& worldPosition);
    void setRotation(const Quat& worldRotation);
    void setEulerAngles(const Vec3& e) { setRotation(math::fromEuler(e)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q) {
        setPosition(p);
        setRotation(q);
    }

    Vec3 forward() const { return math::forward(rotation()); }
    Vec3 right() const { return math::right(rotation()); }
    Vec3 up() const { return math::up(rotation()); }

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }

    // Change stamps, from one counter that only grows: every change of a transform's local pose,
    // scale or parent takes a new stamp. The world pose may have changed since a moment when
    // worldChangeStamp() read s only if it now reads more than s (cheap: no matrices).
    std::uint64_t changeStamp() const { return changeStamp_; }
    std::uint64_t worldChangeStamp() const { return newestOnTheWayUp(&Transform::changeStamp_); }
    // The same for the lossy scale alone: only a change of local scale or parent takes a new one
    // (the same stamp as changeStamp(), so it never reads more than worldChangeStamp()). Moving
    // and turning leave it be, so what depends on the scale alone is not looked at again.
    std::uint64_t worldScaleChangeStamp() const {
        return newestOnTheWayUp(&Transform::scaleChangeStamp_);
    }

private:
    // The newest of one kind of stamp on this transform and its ancestors.
    std::uint64_t newestOnTheWayUp(std::uint64_t Transform::*stamp) const {
        std::uint64_t newest = this->*stamp;
        for (const Transform* t = parent_; t; t = t->parent_)
            newest = newest < t->*stamp ? t->*stamp : newest;
        return newest;
    }
    friend class GameObject;
    friend class World;
    void detachFromParent();
    void touch();
    void touchScale() {
        touch();
        scaleChangeStamp_ = changeStamp_;
    }

    // The kept world values, worked out again first when the stamp moved on. The public
    // getters copy from these; the transform's own arithmetic reads them in place.
    const Mat4& worldMatrix() const;
    const Mat4& inverseWorldMatrix() const {
        const std::uint64_t stamp = worldChangeStamp();
        return stamp == inverseStamp_ ? inverseMatrix_ : workOutInverseMatrix(stamp);
    }
    const Quat& worldRotation() const {
        if (!parent_) return localRotation_;
        const std::uint64_t stamp = worldChangeStamp();
        return stamp == worldRotationStamp_ ? worldRotation_ : workOutRotation(stamp);
    }
    const Quat& inverseWorldRotation() const {
        const std::uint64_t stamp = worldChangeStamp();
        return stamp == inverseRotationStamp_ ? inverseRotation_ : workOutInverseRotation(stamp);
    }
    const Vec3& workOutPosition(std::uint64_t stamp) const;
    const Mat4& workOutInverseMatrix(std::uint64_t stamp) const;
    const Quat& workOutRotation(std::uint64_t stamp) const;
    const Quat& workOutInverseRotation(std::uint64_t stamp) const;

    // Forgets the world poses worked out so far (a change that takes no new stamp).
    void forgetWorldPose() const {
        worldMatrixStamp_ = inverseStamp_ = worldRotationStamp_ = inverseRotationStamp_ =
            worldPositionStamp_ = kNone;
    }

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    std::uint64_t changeStamp_ = 0;
    std::uint64_t scaleChangeStamp_ = 0;
    // The world matrix, its inverse, the world position, rotation and inverse rotation as last
    // worked out, each with the worldChangeStamp() it was worked out at: while the stamp reads
    // the same, nothing on the way to the root changed and the kept value is the one the
    // computation would give again.
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    mutable Mat4 worldMatrix_{1.0f};
    mutable Mat4 inverseMatrix_{1.0f};
    mutable Vec3 worldPosition_{0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Quat inverseRotation_{1, 0, 0, 0};
    // The local and parent rotations worldRotation_ was worked out from (the identity is the
    // identity's product, to the bit).
    mutable Quat rotationFromLocal_{1, 0, 0, 0};
    mutable Quat rotationFromParent_{1, 0, 0, 0};
    mutable std::uint64_t worldMatrixStamp_ = kNone;
    mutable std::uint64_t inverseStamp_ = kNone;
    mutable std::uint64_t worldPositionStamp_ = kNone;
    mutable std::uint64_t worldRotationStamp_ = kNone;
    mutable std::uint64_t inverseRotationStamp_ = kNone;
};

}  // namespace engine

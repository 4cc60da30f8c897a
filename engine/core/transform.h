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
        touch();
    }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(math::fromEuler(e)); }

    Vec3 position() const;
    Quat rotation() const;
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
    std::uint64_t worldChangeStamp() const;

private:
    friend class GameObject;
    friend class World;
    void detachFromParent();
    void touch();

    // Forgets the world poses worked out so far (a change that takes no new stamp).
    void forgetWorldPose() const { worldMatrixStamp_ = inverseStamp_ = worldRotationStamp_ = kNone; }

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    std::uint64_t changeStamp_ = 0;
    // The world matrix, its inverse and the world rotation as last worked out, each with the
    // worldChangeStamp() it was worked out at: while the stamp reads the same, nothing on the
    // way to the root changed and the kept value is the one the computation would give again.
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    mutable Mat4 worldMatrix_{1.0f};
    mutable Mat4 inverseMatrix_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable std::uint64_t worldMatrixStamp_ = kNone;
    mutable std::uint64_t inverseStamp_ = kNone;
    mutable std::uint64_t worldRotationStamp_ = kNone;
};

}  // namespace engine

#pragma once
// A ball-and-socket joint with swing and twist limits between this object's Rigidbody and
// `connectedBody` (none: the world), as used for ragdoll bones. The joint is live while both
// bodies are in the physics world and the joint is enabled; it re-forms when they come back.
#include <memory>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine::physics {

class Rigidbody;

namespace detail {
struct JointBackend;
}

class CharacterJoint : public engine::Component {
public:
    CharacterJoint();
    ~CharacterJoint() override;

    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0};                // in this object's local space
    Vec3 axis{1, 0, 0};            // twist axis, local
    Vec3 swingAxis{0, 1, 0};       // local; the swing limits are about it and the third axis
    float swingLimit = 40;         // degrees
    float twistLimit = 30;         // degrees, either way
    bool enableCollision = false;  // between the two joined bodies

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    detail::JointBackend& backend() const { return *backend_; }

private:
    std::unique_ptr<detail::JointBackend> backend_;
};

}  // namespace engine::physics

#include "engine/physics/character_joint.h"

#include "engine/physics/detail/simulation.h"

namespace engine::physics {

CharacterJoint::CharacterJoint() : backend_(std::make_unique<detail::JointBackend>()) {}
CharacterJoint::~CharacterJoint() = default;
void CharacterJoint::OnEnable() {}
void CharacterJoint::OnDisable() {}
void CharacterJoint::OnDestroy() {}

}  // namespace engine::physics

#pragma once
namespace engine::physics::detail {
struct ColliderBackend {};
struct BodyBackend {};
struct JointBackend {};
class Simulation {};
}  // namespace engine::physics::detail

/*
 * Stores the pose relative to the parent and derives the world pose by walking up the parents.
 * Setters write local values and call touch(); the matrix and rotation getters compare
 * worldChangeStamp() with the stamp their kept result was made at and recompute when it differs,
 * so moving a parent costs its children nothing until they are read. setParent() goes through the
 * same position and rotation setters to keep the world pose across a move.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

namespace {
std::uint64_t lastStamp = 0;  // main thread only, like the rest of the scene
}

void Transform::touch() {
    changeStamp_ = ++lastStamp;
}

// Gives the newest stamp on the way to the root: own stamp 4 under a parent at 9 reads 9.
// Re-parenting takes a fresh stamp, so the result grows even under a parent with older ones.
std::uint64_t Transform::worldChangeStamp() const {
    std::uint64_t newest = changeStamp_;
    for (const Transform* t = parent_; t; t = t->parent_)
        newest = std::max(newest, t->changeStamp_);
    return newest;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Mat4 Transform::localToWorld() const {
    const std::uint64_t stamp = worldChangeStamp();
    if (stamp == worldMatrixStamp_) return worldMatrix_;
    // Applied right to left: scale, then rotation, then translation.
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    worldMatrix_ = parent_ ? parent_->localToWorld() * local : local;
    worldMatrixStamp_ = stamp;
    return worldMatrix_;
}

Mat4 Transform::worldToLocal() const {
    const std::uint64_t stamp = worldChangeStamp();
    if (stamp == inverseStamp_) return inverseMatrix_;
    inverseMatrix_ = glm::inverse(localToWorld());
    inverseStamp_ = stamp;
    return inverseMatrix_;
}

Vec3 Transform::position() const {
    return parent_ ? Vec3(parent_->localToWorld() * Vec4(localPosition_, 1.0f)) : localPosition_;
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    const std::uint64_t stamp = worldChangeStamp();
    if (stamp == worldRotationStamp_) return worldRotation_;
    worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    worldRotationStamp_ = stamp;
    return worldRotation_;
}

// A per-axis product that ignores rotation, so under a rotated, unevenly scaled parent it is an
// approximation.
Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1.0f)) : p;
    touch();
}

// Solves parent rotation * local = q for local.
void Transform::setRotation(const Quat& q) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    touch();
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocal() * Vec4(world, 1.0f));
}

void Transform::detachFromParent() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
    gameObject().refreshActiveInHierarchy();
    touch();
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->isChildOf(*this)) return;  // would make a cycle
    GameObject& object = gameObject();
    const bool wasActive = object.activeInHierarchy();
    // Read before detaching, while the old parent still counts.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    detachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    object.refreshActiveInHierarchy();
    touch();
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        Vec3 parentScale = newParent ? newParent->lossyScale() : Vec3(1.0f);
        // Undoes the parent's scale per axis: world 6 under parent -2 gives 6 / 2 * -1 = -3, and
        // -3 * -2 is 6 again. The floor of 1e-6 avoids dividing by zero; on a zero axis sign()
        // makes the result 0.
        localScale_ =
            worldScale / glm::max(glm::abs(parentScale), Vec3(1e-6f)) * glm::sign(parentScale);
        // The scale was written without touch(), so the stamp alone would not show the change.
        forgetWorldPose();
    }
    // A child belongs to its parent's scene; a new root keeps the scene it had.
    if (newParent) {
        const int scene = newParent->gameObject().sceneId();
        auto adopt = [scene](Transform& t, auto& self) -> void {
            t.gameObject().sceneId_ = scene;
            for (Transform* c : t.children_) self(*c, self);
        };
        adopt(*this, adopt);
    }
    const bool nowActive = object.activeInHierarchy();
    // Reported last, so that what reacts to it finds parent, pose and scene settled.
    if (wasActive != nowActive) object.world().activationChanged(object, nowActive);
}

}  // namespace engine

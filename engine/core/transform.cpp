/*
 * Works out world poses from local ones on demand and keeps each result with the change stamp it
 * was computed at. A setter changes only local values and takes a new stamp through touch();
 * nothing is pushed to the children. A getter compares the newest stamp between the transform and
 * its root with the kept one, and recomputes up the parent chain only when they differ. A local
 * field written without a new stamp therefore needs forgetWorldPose().
 */
#include "engine/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

namespace {
std::uint64_t lastStamp = 0;  // main thread only, like the rest of the scene

// Vec3(m * Vec4(p, 1)) to the bit: glm sums the columns as (c0 x + c1 y) + (c2 z + c3 w), and
// c3 * 1 is c3; the fourth row, which nobody reads, is left out.
Vec3 transformedPoint(const Mat4& m, const Vec3& p) {
    return (Vec3(m[0]) * p.x + Vec3(m[1]) * p.y) + (Vec3(m[2]) * p.z + Vec3(m[3]));
}
}  // namespace

// Stamps start at 1 and grow across all transforms, so the newest change on a path to the root
// always has the highest number, whichever ancestor made it.
void Transform::touch() {
    changeStamp_ = ++lastStamp;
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

const Mat4& Transform::worldMatrix() const {
    const std::uint64_t stamp = worldChangeStamp();
    if (stamp == worldMatrixStamp_) return worldMatrix_;
    // Scale applies first, then rotation, then translation; the parent's matrix goes on the left.
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    worldMatrix_ = parent_ ? parent_->worldMatrix() * local : local;
    worldMatrixStamp_ = stamp;
    return worldMatrix_;
}

const Mat4& Transform::workOutInverseMatrix(std::uint64_t stamp) const {
    inverseMatrix_ = glm::inverse(worldMatrix());
    inverseStamp_ = stamp;
    return inverseMatrix_;
}

// Needs a parent: worldRotation() answers for roots before coming here.
const Quat& Transform::workOutRotation(std::uint64_t stamp) const {
    // A move takes a new stamp too but leaves both factors, and then the product, as they were.
    const Quat& parentRotation = parent_->worldRotation();
    if (!math::sameBits(localRotation_, rotationFromLocal_) ||
        !math::sameBits(parentRotation, rotationFromParent_)) {
        worldRotation_ = glm::normalize(parentRotation * localRotation_);
        rotationFromLocal_ = localRotation_;
        rotationFromParent_ = parentRotation;
    }
    worldRotationStamp_ = stamp;
    return worldRotation_;
}

const Quat& Transform::workOutInverseRotation(std::uint64_t stamp) const {
    inverseRotation_ = glm::inverse(worldRotation());
    inverseRotationStamp_ = stamp;
    return inverseRotation_;
}

Mat4 Transform::localToWorld() const {
    return worldMatrix();
}

Mat4 Transform::worldToLocal() const {
    return inverseWorldMatrix();
}

const Vec3& Transform::workOutPosition(std::uint64_t stamp) const {
    worldPosition_ = transformedPoint(parent_->worldMatrix(), localPosition_);
    worldPositionStamp_ = stamp;
    return worldPosition_;
}

// Multiplies axis by axis and ignores rotation: a parent of (2, 1, 1) and a local scale of (3, 1,
// 1) give (6, 1, 1).
Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? transformedPoint(parent_->inverseWorldMatrix(), p) : p;
    touch();
}

void Transform::setRotation(const Quat& q) {
    // With a parent turned 90 degrees about y, a world turn of 120 about y is stored as 30.
    localRotation_ = glm::normalize(parent_ ? parent_->inverseWorldRotation() * q : q);
    touch();
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return transformedPoint(worldMatrix(), local);
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return transformedPoint(inverseWorldMatrix(), world);
}

void Transform::detachFromParent() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
    gameObject().refreshActiveInHierarchy();
    touchScale();
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->isChildOf(*this)) return;  // would make a cycle
    GameObject& object = gameObject();
    const bool wasActive = object.activeInHierarchy();
    // The world pose must be read before detaching, while the old parent chain still defines it.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    detachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    object.refreshActiveInHierarchy();
    touchScale();
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        Vec3 parentScale = newParent ? newParent->lossyScale() : Vec3(1.0f);
        // World scale 2 under a parent scale of -4 gives 2 / 4 * -1 = -0.5. The floor avoids
        // dividing by zero; an axis where the parent's scale is 0 ends up 0.
        localScale_ =
            worldScale / glm::max(glm::abs(parentScale), Vec3(1e-6f)) * glm::sign(parentScale);
        // The scale was written after setRotation() took the last stamp.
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
    // Compared once, after pose and scene are settled, so passing through the root on the way
    // between two parents is not reported.
    const bool nowActive = object.activeInHierarchy();
    if (wasActive != nowActive) object.world().activationChanged(object, nowActive);
}

}  // namespace engine

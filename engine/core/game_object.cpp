/*
 * Updates an object's tag, active flag or component list first, then tells the world what changed.
 * Effective activity is cached on each object and pushed down the transform tree, so reading it
 * never walks the ancestors.
 */
#include "engine/core/game_object.h"

#include <utility>

#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name, int sceneId)
    : world_(&world), name_(std::move(name)), sceneId_(sceneId) {
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = this;
    transform_ = transform.get();
    // Added directly, not through attach: the transform comes first in the list, the version stays
    // 0 and componentAttached is not called.
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::exchange(tag_, std::move(tag));
    world_->tagChanged(*this, old);
}

void GameObject::refreshActiveInHierarchy() {
    const Transform* parent = transform_->parent();
    // Reads the parent's cached value, so a parent must be settled before the recursion reaches
    // its children.
    activeInHierarchy_ = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    for (Transform* child : transform_->children()) child->gameObject().refreshActiveInHierarchy();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    refreshActiveInHierarchy();
    const bool now = activeInHierarchy();
    // Under an inactive parent both values are false, so the world hears nothing.
    if (was != now && alive()) world_->activationChanged(*this, now);
}

Component* GameObject::getComponentByTypeName(std::string_view typeName) const {
    for (const auto& c : components_)
        if (c->alive() && c->typeName() == typeName) return c.get();
    return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> component,
                        const std::function<void()>& configure) {
    Component& ref = *component;
    // Set before configure runs, because configure may already use transform() or world().
    ref.gameObject_ = this;
    components_.push_back(std::move(component));
    ++componentsVersion_;
    if (configure) configure();
    world_->componentAttached(ref);
}

}  // namespace engine

/*
 * Carries out a component's requests through its world: enable changes go to the world itself,
 * routines and delayed calls to its scheduler under the component's id. That id is how
 * stopAllRoutines, cancelInvoke and isInvoking refer to them later. Named operations wait in a map
 * here until invoke looks them up.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so isActiveAndEnabled() gives the new answer while the world
    // reacts. A retired component still changes its flag, but the world is not told.
    if (alive()) world().enabledChanged(*this);
}

std::string Component::typeName() const {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(*this).name();
    // Keeps what follows the last "::", so engine::camera::CameraBrain becomes CameraBrain.
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

RoutineHandle Component::startRoutine(Routine routine) {
    // Only the object's activity counts here: a disabled component on an active object may still
    // start routines.
    if (!alive() || !gameObject_->activeInHierarchy()) {
        log::error("Cannot start a routine on inactive " + typeName() + " of '" +
                   gameObject_->name() + "'");
        return {};
    }
    return world().scheduler().start(std::move(routine), id());
}

void Component::stopRoutine(RoutineHandle& handle) {
    if (handle) world().scheduler().stop(handle);
    handle = {};
}

void Component::stopAllRoutines() {
    world().scheduler().stopOwnedBy(id());
}

void Component::registerInvokable(std::string name, std::function<void()> operation) {
    // Registering a name again replaces its operation.
    invokables_[std::move(name)] = std::move(operation);
}

void Component::invoke(std::string_view name, float seconds) {
    auto it = invokables_.find(std::string(name));
    if (it == invokables_.end()) {
        log::error("Invoke: " + typeName() + " has no operation named " + std::string(name));
        return;
    }
    world().scheduler().invoke(id(), std::string(name), it->second, seconds);
}

void Component::cancelInvoke(std::string_view name) {
    world().scheduler().cancelInvoke(id(), name);
}

bool Component::isInvoking(std::string_view name) const {
    return gameObject_->world().scheduler().isInvoking(id(), name);
}

}  // namespace engine

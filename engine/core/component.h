#pragma once
// Base of every behaviour. A component lives on one GameObject and is driven by the World:
//
//   Awake, OnEnable      when it wakes (at scene load, after every object of the scene was built;
//                        at once when added at run time), Awake only once
//   Start                once, before its first Update, only while enabled
//   Update, LateUpdate   every frame while enabled and its object is active
//   OnDisable, OnDestroy when disabled or deactivated, and when destroyed
//
// Disabling a component stops its per-frame calls but not its routines; deactivating or destroying
// its object stops both. Lifecycle methods must not throw across the engine: the world logs and
// skips a callback that does.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Unqualified class name ("GameManager"), used by lookups by type name.
    std::string typeName() const;

    template <class T>
    T* getComponent() const;

    // Routines started here belong to this component's object.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle& handle);  // clears the handle
    void stopAllRoutines();

    // Delayed calls by name: register what may be called, then invoke("Name", seconds).
    void registerInvokable(std::string name, std::function<void()> operation);
    void invoke(std::string_view name, float seconds);
    void cancelInvoke(std::string_view name = {});
    bool isInvoking(std::string_view name = {}) const;

    // Components with a higher order run later in every per-frame phase (the camera brain last).
    virtual int executionOrder() const { return 0; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base Update and LateUpdate note that the class has none of its own, so the world drops
    // the component from that phase's list after the first call (overrides never call them).
    virtual void Update() { lacksUpdate_ = true; }
    virtual void LateUpdate() { lacksLateUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

    // Engine bookkeeping (read by the world and tests).
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable ran and OnDisable has not yet
    bool lacksUpdate_ = false;      // the base Update ran: the class has none
    bool lacksLateUpdate_ = false;  // the base LateUpdate ran: the class has none
    std::unordered_map<std::string, std::function<void()>> invokables_;
};

}  // namespace engine

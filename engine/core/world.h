#pragma once
// The world: scene objects, the scene build list, clocks, the scheduler, the store, the engine
// systems, the state that belongs to this world alone, and the frame loop that drives them.
// One frame, in order:
//
//   1. platform events            (systems of SystemPhase::PlatformEvents), then the callbacks
//                                 posted to the main-thread queue since the last frame
//   2. time                       the real frame time, clamped to 1/3 s, times the time scale
//   3. physics                    fixed steps of 0.02 s of scaled time (SystemPhase::FixedStep);
//                                 contact callbacks are dispatched after each step
//   4. Start                      of components that have not started yet
//   5. UI events, input actions   (SystemPhase::Input)
//   6. Update
//   7. routines and delayed calls that are due
//   8. LateUpdate                 in execution order
//   9. render                     (SystemPhase::Render)
//  10. end of frame               destructions, a requested scene load, the store's commit
//                                 (then SystemPhase::EndFrame)
//
// Within a phase, systems run in the order they declare (System::schedule()), not the order they
// were added. The loop is deterministic for a given sequence of frame times and random seed.
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/key_value_store.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/random.h"
#include "engine/core/scheduler.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/wall_clock.h"

namespace engine {

class World;

struct SceneDef {
    std::string name;
    std::function<void(World&)> build;  // creates the scene's objects
};

class World {
public:
    static constexpr int kPersistentScene = -1;  // objects that survive scene loads

    explicit World(std::uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects
    GameObject& createObject(std::string name = "GameObject");
    // Requested at once (handles read absent from now on), carried out at the end of the frame.
    void destroy(GameObject& object);
    void destroy(Component& component);
    void dontDestroyOnLoad(GameObject& object);  // applies to the object's root

    // Searches every loaded scene, in creation order.
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (!o->alive() || (!includeInactive && !o->activeInHierarchy())) continue;
            if (T* t = o->getComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_) {
            if (!o->alive() || (!includeInactive && !o->activeInHierarchy())) continue;
            for (T* t : o->getComponents<T>()) out.push_back(t);
        }
        return out;
    }
    Component* findObjectOfTypeName(std::string_view typeName, bool includeInactive = false) const;
    GameObject* findWithTag(std::string_view tag) const;  // active objects only, from an index
    GameObject* find(std::string_view name) const;        // active objects only

    // Components of type T (or derived) that are awake and enabled on active objects, in creation
    // order, kept on enable, disable and destroy (see ComponentRegistry). The first call for a
    // type collects them; later calls cost a lookup.
    template <class T>
    const std::vector<T*>& enabledComponents() {
        if (const std::vector<T*>* list = registry_.find<T>()) return *list;
        std::vector<T*>& list = registry_.create<T>();
        for (const auto& o : objects_)
            for (const auto& c : o->components_)
                if (c->enableNotified_ && c->alive())
                    if (T* t = dynamic_cast<T*>(c.get())) list.push_back(t);
        return list;
    }

    // --- scenes
    void setBuildList(std::vector<SceneDef> scenes) { buildList_ = std::move(scenes); }
    const std::vector<SceneDef>& buildList() const { return buildList_; }
    void loadScene(int buildIndex);     // replaces the current scene at the end of the frame
    void loadSceneNow(int buildIndex);  // replaces it now (start-up, tests)
    void loadSceneNow(const SceneDef& scene);
    int activeSceneIndex() const { return activeSceneIndex_; }
    const std::string& activeSceneName() const { return activeSceneName_; }
    int activeSceneId() const { return activeSceneId_; }

    // --- services
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Scheduler& scheduler() { return scheduler_; }
    // Callbacks from other threads, run on the thread that steps this world.
    MainThreadQueue& mainThreadQueue() { return mainThreadQueue_; }
    WallClock& wallClock() { return wallClock_; }
    const WallClock& wallClock() const { return wallClock_; }
    KeyValueStore& store() { return *store_; }
    const KeyValueStore& store() const { return *store_; }
    void setStore(std::unique_ptr<KeyValueStore> store);

    // State that belongs to this world alone (pointer claims, say): one T per world, made on first
    // use, destroyed after the world's objects. T must be default-constructible.
    template <class T>
    T& state() {
        auto& slot = states_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    // The world's T if it was made; null otherwise (for readers that must not make it).
    template <class T>
    const T* findState() const {
        const auto found = states_.find(std::type_index(typeid(T)));
        return found == states_.end() ? nullptr : static_cast<const T*>(found->second.get());
    }
    // Logs the warning the first time this world meets `key`; later calls do nothing.
    void warnOnce(std::string_view key, const std::string& message);

    // Adds a system; it runs in the phases and at the place it declares.
    template <class T, class... Args>
    T& addSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        systems_.push_back(std::move(system));
        sortSystems();
        systemLookupCount_ = 0;  // what was found (or not) may differ now
        return ref;
    }
    // The first system of type T (or derived), looked for once per type and then kept (systems
    // are only ever added).
    template <class T>
    T* system() const {
        static const char key = 0;  // one address per type
        for (std::size_t i = 0; i < systemLookupCount_; ++i)
            if (systemLookups_[i].key == &key) return static_cast<T*>(systemLookups_[i].found);
        T* found = nullptr;
        for (const auto& s : systems_)
            if ((found = dynamic_cast<T*>(s.get()))) break;
        if (systemLookupCount_ < systemLookups_.size())
            systemLookups_[systemLookupCount_++] = {&key, found};
        return found;
    }

    // --- the frame
    void step(float realFrameSeconds);
    // Runs frames of a fixed length until the scaled time passed `seconds` (tests, headless runs).
    void run(float seconds, float frameSeconds = 1.0f / 60.0f);
    // Reach every component of an active object, those that have not started yet included (a
    // scene loaded this frame).
    void sendApplicationPause(bool paused);
    void sendApplicationFocus(bool focused);
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // --- used by GameObject and Component
    void componentAttached(Component& component);
    void activationChanged(GameObject& object, bool nowActive);
    void enabledChanged(Component& component);
    void tagChanged(GameObject& object, std::string_view oldTag);
    // Calls a component callback, logging and swallowing anything it throws. A template, so a
    // callback's captures never go to the heap (it runs for every component every frame).
    template <class Call>
    void safeCall(Component& component, const char* what, Call&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            logCallFailure(component, what, e.what());
        } catch (...) {
            logCallFailure(component, what, nullptr);
        }
    }
    // "Type.what failed: message" (or "with an unknown exception" without one).
    void logCallFailure(Component& component, const char* what, const char* message);

private:
    void wake(Component& component);
    void sleep(Component& component);
    void buildScene(const SceneDef& scene, int buildIndex);
    void unloadScene();
    void runStarts();
    // The phase and its flag are template arguments: each call is then a plain virtual call.
    template <void (Component::*Phase)(), bool Component::*Lacks>
    void runPhase(std::vector<Component*>& list, const char* what);
    void carryOutDestructions();
    void mergePendingBehaviours();
    std::vector<Component*> behavioursWithPending() const;
    void sortSystems();
    void runSystems(SystemPhase phase, void (System::*hook)(World&));
    void untag(GameObject& object);
    template <class F>
    void forEachInSubtree(GameObject& root, F&& visit);

    Time time_;
    Random random_;
    Scheduler scheduler_;
    WallClock wallClock_;
    MainThreadQueue mainThreadQueue_;
    std::unique_ptr<KeyValueStore> store_;
    std::vector<std::unique_ptr<System>> systems_;  // in the order they were added
    struct SystemLookup {
        const void* key = nullptr;  // of the type asked for
        void* found = nullptr;      // what system<T>() answered
    };
    mutable std::array<SystemLookup, 16> systemLookups_{};  // in place: a frame allocates nothing
    mutable std::size_t systemLookupCount_ = 0;
    std::array<std::vector<System*>, 5> phaseSystems_;  // per SystemPhase bit, sorted
    ComponentRegistry registry_;
    std::unordered_map<std::string, std::vector<GameObject*>> tagged_;  // by serial
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
    std::set<std::string, std::less<>> warned_;
    std::uint64_t nextSerial_ = 1;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> behaviours_;  // sorted by execution order, stable
    // The behaviours whose class has its own Update / LateUpdate, in the same order: a component
    // leaves its list once the base's empty one ran, so a frame walks only those that do work.
    std::vector<Component*> updaters_, lateUpdaters_;
    std::vector<Component*> pendingBehaviours_;
    std::vector<GameObject*> pendingObjectDestroys_;
    std::vector<Component*> pendingComponentDestroys_;
    std::vector<SceneDef> buildList_;
    int pendingLoad_ = -1;
    int activeSceneIndex_ = -1;
    int activeSceneId_ = 0;
    int nextSceneId_ = 1;
    std::string activeSceneName_;
    bool loading_ = false;
    bool startsPending_ = true;  // runStarts has components to look at (see there)
    // activationChanged's lists, kept so switching an object on or off allocates nothing.
    std::vector<GameObject*> activationAffected_, activationStack_;
    bool quitRequested_ = false;
    double fixedAccumulator_ = 0;
};

}  // namespace engine

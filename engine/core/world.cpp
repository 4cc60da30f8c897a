/*
 * Owns a world's objects and carries them through creation, waking, frame phases, scene changes
 * and destruction. New components wait in a pending queue and join the ordered behaviour lists
 * just before the Start pass, so the lists hold still while a phase walks them. Destruction has
 * two halves: destroy() marks things dead and drops them from the lookups at once, and
 * carryOutDestructions() later sends the last callbacks and frees memory. Flags on each component
 * (awoken, enable-notified, started) keep Awake, OnEnable, OnDisable and Start from repeating out
 * of turn, whichever path reaches wake() or sleep().
 */
#include "engine/core/world.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <typeinfo>

#include "engine/core/log.h"

namespace engine {

// The scheduler and the wall clock are built from time_, so time_ has to stay declared before them
// in the class. The default store means store() has something to dereference from the start.
World::World(std::uint64_t seed)
    : random_(seed),
      scheduler_(time_),
      wallClock_(time_),
      store_(std::make_unique<KeyValueStore>()) {}

World::~World() {
    // Tear down in creation order, roots first; callbacks still see a whole world.
    for (auto& o : objects_)
        if (o->alive()) destroy(*o);
    // The loop above only marks objects, so iterating objects_ there is stable; callbacks, which
    // may create objects, run here.
    carryOutDestructions();
    objects_.clear();
    systems_.clear();
}

// Null selects a fresh default store, so store() can dereference without a check. The previous
// store is destroyed, so references taken from store() before this call dangle.
void World::setStore(std::unique_ptr<KeyValueStore> store) {
    store_ = store ? std::move(store) : std::make_unique<KeyValueStore>();
}

// ---------------------------------------------------------------- objects

GameObject& World::createObject(std::string name) {
    // The object is stamped with the current scene id, which buildScene() sets before it calls the
    // build function. Before a first scene the id is 0, which still differs from kPersistentScene
    // (-1), so the next load removes such objects.
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), activeSceneId_));
    GameObject& object = *objects_.back();
    // Objects and components draw from one counter: in a new world the first object gets 1 and its
    // transform 2, and the next component attached gets 3. The tag index sorts by these numbers.
    object.serial_ = nextSerial_++;
    object.transform().serial_ = nextSerial_++;
    return object;
}

// The component goes to a pending list rather than straight into behaviours_, because it may be
// attached from a callback while that list is being walked. Awake and OnEnable still run
// immediately, unless a scene is being built or the object is inactive.
void World::componentAttached(Component& component) {
    component.serial_ = nextSerial_++;
    startsPending_ = true;
    pendingBehaviours_.push_back(&component);
    if (!loading_ && component.gameObject().activeInHierarchy()) wake(component);
}

void World::logCallFailure(Component& component, const char* what, const char* message) {
    if (message)
        log::error(component.typeName() + "." + what + " failed: " + message);
    else
        log::error(component.typeName() + "." + what + " failed with an unknown exception");
}

void World::wake(Component& c) {
    if (!c.started_) startsPending_ = true;  // a started component never starts again
    if (!c.alive()) return;
    if (!c.awoken_) {
        // Set before the call, so an Awake that throws, or that leads back into wake(), is not run
        // a second time.
        c.awoken_ = true;
        safeCall(c, "Awake", [&] { c.Awake(); });
    }
    // Checked after Awake because Awake may have destroyed or disabled the component or switched
    // off its object. Registration comes before OnEnable, so a call to enabledComponents() from
    // inside OnEnable already includes this component.
    if (c.alive() && c.enabled_ && !c.enableNotified_ && c.gameObject().activeInHierarchy()) {
        c.enableNotified_ = true;
        registry_.add(c);
        safeCall(c, "OnEnable", [&] { c.OnEnable(); });
    }
}

void World::sleep(Component& c) {
    // A component that never got OnEnable gets no OnDisable. There is no alive() test here on
    // purpose: carryOutDestructions() calls this for components already retired, and they still
    // need their OnDisable.
    if (!c.enableNotified_) return;
    c.enableNotified_ = false;
    registry_.remove(c);
    safeCall(c, "OnDisable", [&] { c.OnDisable(); });
}

template <class F>
void World::forEachInSubtree(GameObject& root, F&& visit) {
    // Depth first, parent before children. Children are pushed in reverse so they pop in order:
    // for children A and B, B is pushed first and A is visited first.
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        visit(*o);
        const auto& children = o->transform().children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
}

void World::activationChanged(GameObject& root, bool nowActive) {
    if (loading_) {
        startsPending_ = true;
        return;  // the scene wakes as a whole once built
    }
    // Only objects whose own flag is on change state with their ancestor. The lists' storage is
    // borrowed from the world (a call made from a callback below makes its own).
    std::vector<GameObject*> affected = std::move(activationAffected_);
    std::vector<GameObject*> stack = std::move(activationStack_);
    affected.clear();
    stack.assign(1, &root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // The root is exempt from the own-flag test because when it is being switched off its flag
        // is already false. A descendant that is off itself is skipped with its whole subtree,
        // since its state does not change.
        if (!o->alive() || (o != &root && !o->activeSelf())) continue;
        affected.push_back(o);
        const auto& children = o->transform().children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    // The subtree is collected before any callback runs, because callbacks may reparent or toggle
    // objects. The inner loop uses an index and rereads the size, as a callback may add components
    // and reallocate the vector.
    for (GameObject* o : affected) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (nowActive) {
                // Asked again for each component: an earlier callback in this loop may have
                // switched the object off.
                if (o->activeInHierarchy()) wake(c);
            } else {
                sleep(c);
                // Routines stop even for a component that was disabled, where sleep() returns
                // early. Delayed calls are not cancelled here, unlike in destroy(), and
                // enabledChanged() stops neither.
                scheduler_.stopOwnedBy(c.id());
            }
        }
    }
    affected.clear();
    activationAffected_ = std::move(affected);
    activationStack_ = std::move(stack);
}

// During a scene build or on an inactive object only the flag counts for now; buildScene() or
// activationChanged() wakes the component later.
void World::enabledChanged(Component& c) {
    if (!c.started_) startsPending_ = true;
    if (loading_ || !c.gameObject().activeInHierarchy()) return;
    if (c.enabled_)
        wake(c);
    else
        sleep(c);
}

// Marks the whole subtree but queues only its root. A later request for a descendant returns at
// the first line, because its flag is already set.
void World::destroy(GameObject& object) {
    if (object.destroyRequested_) return;
    pendingObjectDestroys_.push_back(&object);
    forEachInSubtree(object, [&](GameObject& o) {
        o.destroyRequested_ = true;
        // The index is keyed by the object's current tag, so findWithTag() stops seeing the object
        // now, not at the end of the frame.
        untag(o);
        for (auto& c : o.components_) {
            registry_.remove(*c);  // OnDisable comes at the end of the frame; the lists forget now
            scheduler_.stopOwnedBy(c->id());
            scheduler_.cancelInvoke(c->id(), {});
            c->retire();
        }
        o.retire();
    });
}

void World::destroy(Component& component) {
    if (!component.alive()) return;
    // An object cannot exist without its transform, so destroying the transform destroys the
    // object.
    if (&component == &component.transform()) {
        destroy(component.gameObject());
        return;
    }
    registry_.remove(component);
    scheduler_.stopOwnedBy(component.id());
    scheduler_.cancelInvoke(component.id(), {});
    component.retire();
    pendingComponentDestroys_.push_back(&component);
}

void World::dontDestroyOnLoad(GameObject& object) {
    // Starts from the root because unloadScene() decides by roots: marking only a child would
    // leave it to be destroyed along with its parent.
    forEachInSubtree(*object.transform().root()->gameObject_,
                     [](GameObject& o) { o.sceneId_ = kPersistentScene; });
}

void World::carryOutDestructions() {
    while (!pendingObjectDestroys_.empty() || !pendingComponentDestroys_.empty()) {
        // The lists are moved to locals before walking, because callbacks may call destroy() and
        // push into the members.
        auto components = std::move(pendingComponentDestroys_);
        pendingComponentDestroys_.clear();
        for (Component* c : components) {
            sleep(*c);
            // A component that never woke, such as one on an object that stayed inactive, gets no
            // OnDestroy.
            if (c->awoken_) safeCall(*c, "OnDestroy", [&] { c->OnDestroy(); });
        }
        auto roots = std::move(pendingObjectDestroys_);
        pendingObjectDestroys_.clear();
        for (GameObject* root : roots) {
            // OnDisable goes to the whole subtree before the first OnDestroy, so no component is
            // torn down while a relative is still enabled.
            forEachInSubtree(*root, [&](GameObject& o) {
                for (std::size_t i = 0; i < o.components_.size(); ++i) sleep(*o.components_[i]);
            });
            forEachInSubtree(*root, [&](GameObject& o) {
                for (std::size_t i = 0; i < o.components_.size(); ++i) {
                    Component& c = *o.components_[i];
                    if (c.awoken_) safeCall(c, "OnDestroy", [&] { c.OnDestroy(); });
                }
            });
            // Takes the root out of its parent's children, so a surviving parent keeps no pointer
            // to it, and a parent queued later in the same list does not visit it again.
            root->transform().detachFromParent();
        }
        // Free the memory: behaviour lists first, then components and objects.
        auto dead = [](Component* c) { return !c->alive(); };
        // These lists hold raw pointers and alive() reads the component, so they must be purged
        // while the memory still exists.
        std::erase_if(behaviours_, dead);
        std::erase_if(updaters_, dead);
        std::erase_if(lateUpdaters_, dead);
        std::erase_if(pendingBehaviours_, dead);
        // Single components go before objects_ is trimmed, because the owner is reached through
        // the component and must still exist.
        for (Component* c : components) {
            GameObject& owner = *c->gameObject_;
            std::erase_if(owner.components_,
                          [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
            ++owner.componentsVersion_;
        }
        std::erase_if(objects_,
                      [](const std::unique_ptr<GameObject>& o) { return o->destroyRequested_; });
    }
}

Component* World::findObjectOfTypeName(std::string_view typeName, bool includeInactive) const {
    for (const auto& o : objects_) {
        if (!o->alive() || (!includeInactive && !o->activeInHierarchy())) continue;
        if (Component* c = o->getComponentByTypeName(typeName)) return c;
    }
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    auto it = tagged_.find(std::string(tag));
    if (it == tagged_.end()) return nullptr;
    // The list is in serial order, so the earliest created active object wins.
    for (GameObject* o : it->second)
        if (o->alive() && o->activeInHierarchy()) return o;
    return nullptr;
}

void World::tagChanged(GameObject& object, std::string_view oldTag) {
    if (auto it = tagged_.find(std::string(oldTag)); it != tagged_.end())
        std::erase(it->second, &object);
    // Untagged objects are not indexed, so findWithTag("Untagged") finds nothing.
    if (!object.alive() || object.tag() == "Untagged") return;
    auto& list = tagged_[object.tag()];
    // Keeps the list in creation order whenever the tag was set: with serials 3 and 9 present, an
    // object with serial 5 goes between them.
    auto at = std::lower_bound(
        list.begin(), list.end(), &object,
        [](const GameObject* a, const GameObject* b) { return a->serial() < b->serial(); });
    list.insert(at, &object);
}

void World::untag(GameObject& object) {
    if (auto it = tagged_.find(object.tag()); it != tagged_.end()) std::erase(it->second, &object);
}

void World::warnOnce(std::string_view key, const std::string& message) {
    if (warned_.insert(std::string(key)).second) log::warning(message);
}

GameObject* World::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->alive() && o->name() == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

// ---------------------------------------------------------------- scenes

void World::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        log::error("Scene " + std::to_string(buildIndex) + " is not in the build list");
        return;
    }
    // A later call in the same frame replaces this request; -1 means none is waiting.
    pendingLoad_ = buildIndex;
}

void World::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        log::error("Scene " + std::to_string(buildIndex) + " is not in the build list");
        return;
    }
    unloadScene();
    buildScene(buildList_[buildIndex], buildIndex);
}

void World::loadSceneNow(const SceneDef& scene) {
    unloadScene();
    // -1 marks a scene given directly rather than by its place in the build list.
    buildScene(scene, -1);
}

void World::unloadScene() {
    // Only roots are tested, since destroy() takes the subtree along. A child created later under
    // a persistent root therefore survives too, whatever its own scene id.
    for (auto& o : objects_)
        if (o->alive() && o->sceneId() != kPersistentScene && !o->transform().parent()) destroy(*o);
    carryOutDestructions();
}

void World::buildScene(const SceneDef& scene, int buildIndex) {
    // Each build gets a new id, even when the same scene is loaded again.
    activeSceneId_ = nextSceneId_++;
    activeSceneIndex_ = buildIndex;
    activeSceneName_ = scene.name;
    const std::size_t first = objects_.size();
    // While this is set, attaching, enabling and activating components wakes nothing, so an Awake
    // can find objects that the build function created after its own.
    loading_ = true;
    try {
        if (scene.build) scene.build(*this);
    } catch (const std::exception& e) {
        // Objects made before the exception stay in the world and are woken below.
        log::error("Building scene '" + scene.name + "' failed: " + e.what());
    }
    loading_ = false;
    // Every object of the scene exists now: wake them all, object by object.
    std::vector<GameObject*> built;
    // A snapshot from the first new index: objects that an Awake creates wake on their own through
    // componentAttached(), and pushing them may reallocate objects_.
    for (std::size_t i = first; i < objects_.size(); ++i) built.push_back(objects_[i].get());
    for (GameObject* o : built) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        // Each component gets Awake and then OnEnable before the next one's Awake. The size is
        // reread because Awake may add components; those are already awake, and wake() then does
        // nothing more to them.
        for (std::size_t i = 0; i < o->components_.size() && o->alive(); ++i)
            wake(*o->components_[i]);
    }
}

// ---------------------------------------------------------------- the frame

namespace {
// After every component of the same or a lower execution order: lists that are subsequences of
// one another stay in the same relative order.
void insertByOrder(std::vector<Component*>& list, Component* c) {
    // upper_bound places equals last: inserting order 0 into -1, 0, 0, 5 lands just before the 5,
    // so ties keep the order of attachment.
    auto pos = std::upper_bound(list.begin(), list.end(), c, [](Component* a, Component* b) {
        return a->executionOrder() < b->executionOrder();
    });
    list.insert(pos, c);
}
}  // namespace

void World::mergePendingBehaviours() {
    for (Component* c : pendingBehaviours_) {
        // Transforms are left out, so they get no Start, Update or LateUpdate from these lists.
        if (!c->alive() || c == &c->transform()) continue;
        insertByOrder(behaviours_, c);
        insertByOrder(updaters_, c);
        insertByOrder(lateUpdaters_, c);
    }
    pendingBehaviours_.clear();
}

// What mergePendingBehaviours will make of the lists, without changing them.
std::vector<Component*> World::behavioursWithPending() const {
    std::vector<Component*> all = behaviours_;
    for (Component* c : pendingBehaviours_) {
        if (!c->alive() || c == &c->transform()) continue;
        auto pos = std::upper_bound(all.begin(), all.end(), c, [](Component* a, Component* b) {
            return a->executionOrder() < b->executionOrder();
        });
        all.insert(pos, c);
    }
    return all;
}

void World::runStarts() {
    mergePendingBehaviours();
    // Only a new component, or the wake, enable or activation of one not started yet, can make a
    // component startable since the last pass; other frames (a steady one, or one that only
    // shows, hides or toggles started components) skip the walk over every behaviour.
    if (!startsPending_) return;
    // Cleared before the walk, so a Start that attaches or enables something sets it again and the
    // next frame looks once more.
    startsPending_ = false;
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        // A disabled component is passed over without losing its Start: enabling it later sets
        // startsPending_. If a Start enables a component further down the list, that one starts in
        // this same pass.
        if (c->started_ || !c->awoken_ || !c->alive() || !c->isActiveAndEnabled()) continue;
        // Set before the call, so a Start that throws is not retried each frame.
        c->started_ = true;
        safeCall(*c, "Start", [&] { c->Start(); });
    }
}

template <void (Component::*Phase)(), bool Component::*Lacks>
void World::runPhase(std::vector<Component*>& list, const char* what) {
    // Nothing adds to or removes from the list during the walk (new components wait for the next
    // Start phase, destroyed ones for the end of the frame), so it is compacted as it goes.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // A component enabled during this frame's Update waits here until the next Start pass, so
        // Update never precedes Start. Disabled components keep their place in the list.
        if (c->started_ && c->alive() && c->isActiveAndEnabled()) {
            safeCall(*c, what, [&] { (c->*Phase)(); });
            // The flag is read after the call because running the base's empty method is what
            // reveals it. With A, B, C where B lacks the method, C moves to index 1 and the list
            // shrinks to two.
            if (c->*Lacks) continue;
        }
        list[kept++] = c;
    }
    list.resize(kept);
}

void World::sortSystems() {
    for (std::size_t bit = 0; bit < phaseSystems_.size(); ++bit) {
        auto& list = phaseSystems_[bit];
        list.clear();
        for (const auto& s : systems_)
            if (s->schedule().runsIn(static_cast<SystemPhase>(1u << bit))) list.push_back(s.get());
        // Ties in the declared order fall back to the type name, so the order of adding does not
        // matter. Type names depend on the compiler, so systems that rely on each other need
        // different order values.
        std::sort(list.begin(), list.end(), [](const System* a, const System* b) {
            const int oa = a->schedule().order, ob = b->schedule().order;
            if (oa != ob) return oa < ob;
            return std::string_view(typeid(*a).name()) < std::string_view(typeid(*b).name());
        });
    }
}

void World::runSystems(SystemPhase phase, void (System::*hook)(World&)) {
    // Turns the phase flag back into its list index, so 4 gives 2. The phase must be exactly one
    // bit. A hook must not add a system, since sortSystems() refills the list being walked.
    const auto bit = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(phase)));
    for (System* s : phaseSystems_[bit]) (s->*hook)(*this);
}

void World::step(float realFrameSeconds) {
    runSystems(SystemPhase::PlatformEvents, &System::platformEvents);
    mainThreadQueue_.drain();
    time_.advance(realFrameSeconds);
    // What is left over carries into the next frame: 0.05 s runs two steps and keeps 0.01 s, while
    // frames of 1/60 s run no step at first and one on the second frame.
    fixedAccumulator_ += time_.deltaTime;
    // A small tolerance keeps 0.02 s frames from dropping a step to rounding.
    while (fixedAccumulator_ >= Time::kFixedDeltaTime - 1e-6) {
        fixedAccumulator_ -= Time::kFixedDeltaTime;
        // Indexed directly because fixedStep also takes the step length; 1 has to remain the bit
        // index of the fixed-step phase.
        for (System* s : phaseSystems_[1]) s->fixedStep(*this, Time::kFixedDeltaTime);
    }
    runStarts();
    runSystems(SystemPhase::Input, &System::inputPhase);
    runPhase<&Component::Update, &Component::lacksUpdate_>(updaters_, "Update");
    scheduler_.tick();
    runPhase<&Component::LateUpdate, &Component::lacksLateUpdate_>(lateUpdaters_, "LateUpdate");
    runSystems(SystemPhase::Render, &System::render);

    carryOutDestructions();
    if (pendingLoad_ >= 0) {
        int index = pendingLoad_;
        // Reset before loading, so a loadScene() made by the new scene's Awake is kept for the end
        // of the next frame.
        pendingLoad_ = -1;
        loadSceneNow(index);
    }
    // Comes after the scene change, so what OnDestroy and Awake callbacks write to the store
    // belongs to this frame.
    store_->endFrame();
    runSystems(SystemPhase::EndFrame, &System::endFrame);
}

void World::run(float seconds, float frameSeconds) {
    // The small margin stops rounding from adding a frame: run(1.0, 0.25) from time 0 takes four
    // steps. At a time scale of 0 the scaled time stands still, and only requestQuit() ends the
    // loop.
    const double end = time_.time + seconds - 1e-9;
    while (time_.time < end && !quitRequested_) step(frameSeconds);
}

// A snapshot: a callback may add components (they miss this message) or destroy some (they read
// not alive, and their memory stays until the end of the frame).
void World::sendApplicationPause(bool paused) {
    for (Component* c : behavioursWithPending())
        if (c->alive() && c->gameObject().activeInHierarchy())
            safeCall(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

void World::sendApplicationFocus(bool focused) {
    for (Component* c : behavioursWithPending())
        if (c->alive() && c->gameObject().activeInHierarchy())
            safeCall(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
}

}  // namespace engine

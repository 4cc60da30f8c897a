#pragma once
// The one live component of a kind in a world: anyone reads it, only the kind itself sets it.
//
//   class GameManager : public engine::Component, public engine::SingleInstance<GameManager> {
//       void Awake() override {
//           if (!claimInstance()) { world().destroy(gameObject()); return; }
//           ...
//       }
//   };
//   if (GameManager* manager = GameManager::Instance(world)) manager->AddPoints(10);
//
// The place is part of the world's own state, so two worlds in one process each have their own
// instance. It holds a handle: a destroyed instance reads absent wherever it is tested, and the
// next of its kind can claim the place. `Instance` keeps the name the game's components publish
// it under.
#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace engine {

template <class T>
class SingleInstance {
public:
    // The registered instance of `world`; null before one registered and once it was destroyed.
    static T* Instance(const World& world) {
        const Place* place = world.findState<Place>();
        return place ? place->instance.get() : nullptr;
    }

protected:
    // Registers this component unless another live one holds its world's place; false then, and
    // the registered one stays.
    bool claimInstance() {
        Place& place = self().world().template state<Place>();
        if (T* current = place.instance.get(); current && current != &self()) return false;
        place.instance = &self();
        return true;
    }
    // Registers this component whatever held the place before.
    void takeOverInstance() { self().world().template state<Place>().instance = &self(); }

private:
    struct Place {
        Ref<T> instance;
    };
    T& self() { return static_cast<T&>(*this); }
};

}  // namespace engine

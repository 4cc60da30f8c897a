#pragma once
// Per-type lists of the components that are awake and enabled on active objects (OnEnable ran,
// OnDisable has not), in creation order. The world keeps them on enable, disable and destroy, so
// systems read what they serve instead of scanning the scene every frame, and a frame costs what
// is drawn or hit, not what exists.
//
// A list exists from the first time somebody asks for its type; the world fills it then. Callers
// that call out into components while walking a list copy it first: a callback may enable or
// disable components and so change the list.
#include <algorithm>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class ComponentRegistry {
public:
    // The list for T, or nullptr when nobody asked for it yet.
    template <class T>
    const std::vector<T*>* find() const {
        auto it = lists_.find(std::type_index(typeid(T)));
        return it == lists_.end() ? nullptr : &static_cast<const Typed<T>&>(*it->second).items;
    }
    // Creates the empty list for T; the caller fills it with add().
    template <class T>
    std::vector<T*>& create() {
        auto list = std::make_unique<Typed<T>>();
        auto& items = list->items;
        order_.push_back(list.get());
        lists_.emplace(std::type_index(typeid(T)), std::move(list));
        return items;
    }

    // The component joins (or leaves) every list whose type it has.
    void add(Component& component) {
        for (List* list : order_) list->add(component);
    }
    void remove(Component& component) {
        for (List* list : order_) list->remove(component);
    }

private:
    struct List {
        virtual ~List() = default;
        virtual void add(Component& c) = 0;
        virtual void remove(Component& c) = 0;
    };
    template <class T>
    struct Typed final : List {
        std::vector<T*> items;  // sorted by serial
        static bool earlier(const T* a, const T* b) { return a->serial() < b->serial(); }
        void add(Component& c) override {
            if (T* t = dynamic_cast<T*>(&c)) {
                auto at = std::lower_bound(items.begin(), items.end(), t, earlier);
                if (at == items.end() || *at != t) items.insert(at, t);
            }
        }
        void remove(Component& c) override {
            if (T* t = dynamic_cast<T*>(&c)) {
                auto at = std::lower_bound(items.begin(), items.end(), t, earlier);
                if (at != items.end() && *at == t) items.erase(at);
            }
        }
    };

    std::unordered_map<std::type_index, std::unique_ptr<List>> lists_;
    std::vector<List*> order_;
};

}  // namespace engine

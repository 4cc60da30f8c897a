#pragma once
// Handles to engine objects that read as absent once the target is destroyed.
//
// Every GameObject and Component registers in one slot map ({index, generation}; index 0 is
// null). Destroying an object bumps its slot's generation at once, so every Ref to it reads
// absent from that moment on, even though the memory itself is freed at the end of the frame.
#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const ObjectId&) const = default;
};

class Object;
class World;

// Main-thread only, like everything that touches scene objects.
class ObjectRegistry {
public:
    static ObjectId add(Object* object);
    static void remove(ObjectId id);
    // Inline: every Ref and alive() asks it, many times a frame.
    static Object* find(ObjectId id) {
        if (!id || id.index >= map_.slots.size()) return nullptr;
        const Slot& slot = map_.slots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    struct SlotMap {
        std::vector<Slot> slots;  // slot 0, the null handle, comes with the first add
        std::vector<std::uint32_t> freeList;
    };
    // Constant-initialised: a find reads it without the guard of a function's static, and it
    // outlives every object destroyed at exit.
    static constinit inline SlotMap map_{};
};

// Base of everything a Ref can point at. Not copyable: objects have identity.
class Object {
public:
    Object() : id_(ObjectRegistry::add(this)) {}
    virtual ~Object() { ObjectRegistry::remove(id_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    // False from the moment destruction was requested (what the registry says of its id, kept
    // on the object: asked of every component in every phase).
    bool alive() const { return !retired_; }
    // Creation number within its world (1, 2, ...). Ids come from one process-wide slot map and
    // are reused, so anything that orders objects (contacts, registries) orders by this instead:
    // a world then runs the same in a test process as in a fresh one.
    std::uint64_t serial() const { return serial_; }

protected:
    // Makes every handle read absent; the memory stays until its owner frees it.
    void retire() {
        ObjectRegistry::remove(id_);
        retired_ = true;
    }

private:
    friend class World;
    ObjectId id_;
    bool retired_ = false;
    std::uint64_t serial_ = 0;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    // The target, or nullptr once it has been destroyed (or was never set).
    T* get() const {
        Object* object = ObjectRegistry::find(id_);
        return object ? static_cast<T*>(object) : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* target = get();
        assert(target && "dereferenced an absent handle");
        return target;
    }
    T& operator*() const { return *operator->(); }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    bool operator==(const Ref& other) const { return id_ == other.id_; }
    bool operator==(const T* other) const { return get() == other; }

private:
    ObjectId id_;
};

}  // namespace engine

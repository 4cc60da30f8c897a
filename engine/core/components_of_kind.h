#pragma once
// The components of one object that are of a kind (a component type, or an interface mixed in
// beside Component such as physics::ContactReceiver), kept from call to call and looked for again
// only when the object's components changed: components are only ever added (with a serial newer
// than any before) or removed, so their count and the sum of their serials tell. Up to kKept of
// them are kept in place (no heap: a steady frame allocates nothing); an object with more is
// looked through at every call.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

template <class Kind>
class ComponentsOfKind {
public:
    // Appends `object`'s components of the kind to `out`, in component order; those destroyed
    // since read absent.
    void appendTo(const GameObject& object, std::vector<Ref<Component>>& out) {
        if (current(object) && found_ <= kKept) {
            for (std::size_t i = 0; i < found_; ++i) out.push_back(kept_[i].component);
            return;
        }
        look(object, &out);
    }

    // The first of them not destroyed, as `object.getComponent<Kind>()` finds it, or nullptr.
    Kind* first(const GameObject& object) {
        if (!current(object)) look(object, nullptr);
        for (std::size_t i = 0; i < found_ && i < kKept; ++i)
            if (kept_[i].component) return kept_[i].kind;
        if (found_ <= kKept) return nullptr;
        for (const auto& c : object.components())
            if (auto* kind = dynamic_cast<Kind*>(c.get()); kind && c->alive()) return kind;
        return nullptr;
    }

private:
    static constexpr std::size_t kKept = 4;
    struct Entry {
        Ref<Component> component;
        Kind* kind = nullptr;
    };

    bool current(const GameObject& object) {
        const auto& components = object.components();
        std::uint64_t serials = 0;
        for (const auto& c : components) serials += c->serial();
        if (&object == object_ && components.size() == count_ && serials == serials_) return true;
        object_ = &object;
        count_ = components.size();
        serials_ = serials;
        found_ = 0;
        return false;
    }
    void look(const GameObject& object, std::vector<Ref<Component>>* out) {
        found_ = 0;
        for (const auto& c : object.components()) {
            auto* kind = dynamic_cast<Kind*>(c.get());
            if (!kind || !c->alive()) continue;
            if (out) out->emplace_back(c.get());
            if (found_ < kKept) kept_[found_] = {c.get(), kind};
            ++found_;
        }
    }

    const GameObject* object_ = nullptr;
    std::size_t count_ = 0;
    std::uint64_t serials_ = 0;
    std::size_t found_ = 0;  // how many the object has (only kKept are kept)
    std::array<Entry, kKept> kept_;
};

}  // namespace engine

#pragma once
// The components of one object that are of an interface kind (a mixin beside Component, such as
// physics::ContactReceiver), kept from call to call and looked for again only when the object's
// components changed: components are only ever added (with a serial newer than any before) or
// removed, so their count and the sum of their serials tell. Up to kKept of them are kept in
// place (no heap: a steady frame allocates nothing); an object with more is looked through at
// every call.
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
        const auto& components = object.components();
        std::uint64_t serials = 0;
        for (const auto& c : components) serials += c->serial();
        if (&object == object_ && components.size() == count_ && serials == serials_ &&
            found_ <= kKept) {
            out.insert(out.end(), kept_.begin(), kept_.begin() + found_);
            return;
        }
        object_ = &object;
        count_ = components.size();
        serials_ = serials;
        found_ = 0;
        for (const auto& c : components) {
            if (!c->alive() || !dynamic_cast<Kind*>(c.get())) continue;
            out.emplace_back(c.get());
            if (found_ < kKept) kept_[found_] = c.get();
            ++found_;
        }
    }

private:
    static constexpr std::size_t kKept = 4;
    const GameObject* object_ = nullptr;
    std::size_t count_ = 0;
    std::uint64_t serials_ = 0;
    std::size_t found_ = 0;  // how many the object has (only kKept are kept)
    std::array<Ref<Component>, kKept> kept_;
};

}  // namespace engine

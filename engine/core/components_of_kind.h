#pragma once
// The components of one object that are of a kind (a component type, or an interface mixed in
// beside Component such as physics::ContactReceiver), kept from call to call and looked for again
// only when the object's components changed (its componentsVersion). Up to kKept of them are kept
// in place (no heap: a steady frame allocates nothing); an object with more is looked through at
// every call.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

template <class Kind>
class ComponentsOfKind {
public:
    struct Found {
        Ref<Component> component;  // reads absent once destroyed
        Kind* kind = nullptr;
    };

    // Appends `object`'s components of the kind to `out`, in component order; those destroyed
    // since read absent.
    void appendTo(const GameObject& object, std::vector<Found>& out) {
        if (current(object) && found_ <= kKept) {
            out.insert(out.end(), kept_.begin(), kept_.begin() + static_cast<long>(found_));
            return;
        }
        look(object, &out);
    }

    // The first of them not destroyed, as `object.getComponent<Kind>()` finds it, or nullptr.
    Kind* first(const GameObject& object) {
        if (!current(object)) look(object, nullptr);
        for (std::size_t i = 0; i < found_ && i < kKept; ++i)
            if (kept_[i].component) return kept_[i].kind;
        return found_ <= kKept ? nullptr : object.getComponent<Kind>();
    }

private:
    static constexpr std::size_t kKept = 4;

    bool current(const GameObject& object) {
        if (object.id() == object_ && object.componentsVersion() == version_) return true;
        object_ = object.id();
        version_ = object.componentsVersion();
        found_ = 0;
        return false;
    }
    void look(const GameObject& object, std::vector<Found>* out) {
        found_ = 0;
        for (const auto& c : object.components()) {
            auto* kind = dynamic_cast<Kind*>(c.get());
            if (!kind || !c->alive()) continue;
            if (out) out->push_back({c.get(), kind});
            if (found_ < kKept) kept_[found_] = {c.get(), kind};
            ++found_;
        }
    }

    ObjectId object_;
    std::uint32_t version_ = 0;
    std::size_t found_ = 0;  // how many the object has (only kKept are kept)
    std::array<Found, kKept> kept_;
};

}  // namespace engine

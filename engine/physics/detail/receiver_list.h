#pragma once
// The ContactReceivers among one object's components, kept from call to call and looked for again
// only when the object's components changed: components are only ever added (with a serial newer
// than any before) or removed, so their count and the sum of their serials tell. The list is kept
// in place (no heap: a steady frame allocates nothing); an object with more receivers than it
// holds is looked through at every call.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/contact_receiver.h"

namespace engine::physics::detail {

class ReceiverList {
public:
    // Appends the receivers of `object`'s components to `out`, in component order. Destroyed ones
    // read absent.
    void appendTo(const GameObject& object, std::vector<Ref<Component>>& out) {
        const auto& components = object.components();
        std::uint64_t serials = 0;
        for (const auto& c : components) serials += c->serial();
        if (&object == object_ && components.size() == count_ && serials == serials_ &&
            kept_ <= kKept) {
            out.insert(out.end(), receivers_.begin(), receivers_.begin() + kept_);
            return;
        }
        object_ = &object;
        count_ = components.size();
        serials_ = serials;
        kept_ = 0;
        for (const auto& c : components) {
            if (!c->alive() || !dynamic_cast<ContactReceiver*>(c.get())) continue;
            out.emplace_back(c.get());
            if (kept_ < kKept) receivers_[kept_] = c.get();
            ++kept_;
        }
    }

private:
    static constexpr std::size_t kKept = 4;
    const GameObject* object_ = nullptr;
    std::size_t count_ = 0;
    std::uint64_t serials_ = 0;
    std::size_t kept_ = 0;  // how many receivers the object has (only kKept are kept)
    std::array<Ref<Component>, kKept> receivers_;
};

}  // namespace engine::physics::detail

#pragma once
// The ContactReceivers among one object's components, kept from call to call and looked for again
// only when the object's components changed: components are only ever added (with a serial newer
// than any before) or removed, so their count and the sum of their serials tell.
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/contact_receiver.h"

namespace engine::physics::detail {

class ReceiverList {
public:
    // The receivers of `object`'s components, in component order. Destroyed ones read absent.
    const std::vector<Ref<Component>>& of(const GameObject& object) {
        const auto& components = object.components();
        std::uint64_t serials = 0;
        for (const auto& c : components) serials += c->serial();
        if (&object != object_ || components.size() != count_ || serials != serials_) {
            object_ = &object;
            count_ = components.size();
            serials_ = serials;
            receivers_.clear();
            for (const auto& c : components)
                if (c->alive() && dynamic_cast<ContactReceiver*>(c.get()))
                    receivers_.emplace_back(c.get());
        }
        return receivers_;
    }

private:
    const GameObject* object_ = nullptr;
    std::size_t count_ = 0;
    std::uint64_t serials_ = 0;
    std::vector<Ref<Component>> receivers_;
};

}  // namespace engine::physics::detail

#pragma once
// A scene-wired event: listeners added in the scene builder (or by code) are called in the order
// they were added. An event with no listeners does nothing.
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    void addListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    void invoke(Args... args) const {
        // Copy: a listener may add or remove listeners while the event runs.
        auto snapshot = listeners_;
        for (const auto& l : snapshot) l(args...);
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace engine

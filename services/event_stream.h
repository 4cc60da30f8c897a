#pragma once
// One kind of event of an outside SDK (an interstitial loaded, a banner clicked), with handlers
// added and removed one subscription at a time, the way the SDKs' own event fields work.
//
// A handler is subscribed under a key: the object it belongs to and its name. The same key may
// be subscribed several times and then runs once per subscription; remove() takes away one
// subscription of that key (the one added last), so a handler that should act once per showing
// removes itself when it runs:
//
//   events.clicked.add({this, "OnInterstitialAdClickedEvent"},
//                      [this](const std::string& unit, const AdInfo& info) { ... });
//   events.clicked.remove({this, "OnInterstitialAdClickedEvent"});
//
// emit() runs the handlers subscribed when it starts, in subscription order; adding or removing
// inside a handler changes the next emit, not the running one. Add, remove and emit are safe from
// any thread; handlers run on the thread that emits (each SDK says which thread that is).
#include <algorithm>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

struct HandlerKey {
    const void* owner = nullptr;  // the subscribing object; null for free handlers
    std::string_view name;        // the handler's name, unique within its owner
    friend bool operator==(const HandlerKey& a, const HandlerKey& b) {
        return a.owner == b.owner && a.name == b.name;
    }
};

template <class... Args>
class EventStream {
public:
    using Handler = std::function<void(Args...)>;

    EventStream() = default;
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    void add(HandlerKey key, Handler handler) {
        std::lock_guard lock(mutex_);
        subscriptions_.push_back({key.owner, std::string(key.name), std::move(handler)});
    }

    // Removes the last subscription of `key`; false (and nothing changed) when it has none.
    bool remove(HandlerKey key) {
        std::lock_guard lock(mutex_);
        const auto found = std::find_if(subscriptions_.rbegin(), subscriptions_.rend(),
                                        [&](const Subscription& s) { return s.matches(key); });
        if (found == subscriptions_.rend()) return false;
        subscriptions_.erase(std::next(found).base());
        return true;
    }

    std::size_t count(HandlerKey key) const {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(
            std::count_if(subscriptions_.begin(), subscriptions_.end(),
                          [&](const Subscription& s) { return s.matches(key); }));
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return subscriptions_.size();
    }

    // Runs every handler subscribed now; returns how many ran.
    std::size_t emit(Args... args) const {
        std::vector<Handler> handlers;
        {
            std::lock_guard lock(mutex_);
            handlers.reserve(subscriptions_.size());
            for (const Subscription& s : subscriptions_) handlers.push_back(s.handler);
        }
        for (const Handler& handler : handlers)
            if (handler) handler(args...);
        return handlers.size();
    }

private:
    struct Subscription {
        const void* owner;
        std::string name;
        Handler handler;
        bool matches(const HandlerKey& key) const { return owner == key.owner && name == key.name; }
    };
    mutable std::mutex mutex_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace services

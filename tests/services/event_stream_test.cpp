/*
 * Checks the rules for handlers on an event stream, where a key made of an owner's address and a
 * name identifies a subscription. The same key may be added several times, and handlers may add or
 * remove subscriptions while emit() is running.
 */
#include "services/event_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using services::EventStream;
using services::HandlerKey;

struct Journal {
    std::vector<std::string> calls;
};

TEST(EventStream, SubscriptionsOfOneKeyRunOncePerSubscriptionAndAreRemovedOneAtATime) {
    EventStream<int> stream;
    Journal journal;
    int owner = 0;
    const HandlerKey click{&owner, "OnClicked"};
    auto handler = [&](int value) { journal.calls.push_back("click " + std::to_string(value)); };
    stream.add(click, handler);
    stream.add(click, handler);
    stream.add({&owner, "OnOther"}, [&](int) { journal.calls.push_back("other"); });

    // emit() returns the number of handlers it ran: two for `click` and one for the other key.
    EXPECT_EQ(stream.emit(7), 3u);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"click 7", "click 7", "other"}));

    EXPECT_TRUE(stream.remove(click));
    EXPECT_EQ(stream.count(click), 1u);
    EXPECT_TRUE(stream.remove(click));
    EXPECT_FALSE(stream.remove(click));  // nothing left of that key: nothing else is touched
    EXPECT_EQ(stream.size(), 1u);
}

TEST(EventStream, KeysOfOtherOwnersAreNotRemoved) {
    EventStream<> stream;
    int first = 0;
    int second = 0;
    stream.add({&first, "OnLoaded"}, [] {});
    stream.add({&second, "OnLoaded"}, [] {});
    // Both keys have the same name, so only the owner's address tells them apart.
    EXPECT_TRUE(stream.remove({&first, "OnLoaded"}));
    EXPECT_FALSE(stream.remove({&first, "OnLoaded"}));
    EXPECT_EQ(stream.count({&second, "OnLoaded"}), 1u);
}

TEST(EventStream, AHandlerThatRemovesItselfStillLetsTheRunningEmitFinish) {
    EventStream<> stream;
    int owner = 0;
    const HandlerKey key{&owner, "OnHidden"};
    int runs = 0;
    // The first run removes one of the two subscriptions, yet the second still runs, because an
    // emit goes through the handlers present at its start. Each run removes one, so none are left.
    auto once = [&] {
        ++runs;
        stream.remove(key);
    };
    stream.add(key, once);
    stream.add(key, once);
    stream.emit();  // both subscriptions were there when it started
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(stream.size(), 0u);
    stream.emit();
    EXPECT_EQ(runs, 2);
}

TEST(EventStream, AHandlerAddedDuringAnEmitRunsFromTheNextOne) {
    EventStream<> stream;
    int added = 0;
    stream.add({nullptr, "adder"}, [&] { stream.add({nullptr, "late"}, [&] { ++added; }); });
    stream.emit();
    EXPECT_EQ(added, 0);
    // The adder runs again and adds a second "late" handler, but only the one from the first emit
    // is called, so the count is 1 and not 2.
    stream.emit();
    EXPECT_EQ(added, 1);
}

}  // namespace

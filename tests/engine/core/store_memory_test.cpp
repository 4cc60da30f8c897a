/*
 * Checks that a KeyValueStore returns typed values or a fallback, and that it counts a commit when
 * flush or endFrame finds pending changes.
 */
#include <gtest/gtest.h>

#include "engine/core/key_value_store.h"

namespace {

TEST(MemoryStore, TypedEntriesHasKeyDeleteAndCommitCounting) {
    engine::KeyValueStore store;
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(store.getInt("a", 7), 7);
    store.setInt("a", 3);
    store.setFloat("b", 1.5f);
    store.setString("c", "text");
    EXPECT_EQ(store.getInt("a"), 3);
    EXPECT_FLOAT_EQ(store.getFloat("b"), 1.5f);
    EXPECT_EQ(store.getString("c"), "text");
    EXPECT_EQ(store.getFloat("a", -1), -1);  // another type reads as the fallback
    EXPECT_TRUE(store.hasPendingWrites());
    store.flush();
    EXPECT_FALSE(store.hasPendingWrites());
    // Three sets and one flush make a single commit.
    EXPECT_EQ(store.commitCount(), 1);
    store.endFrame();  // nothing written: no commit
    EXPECT_EQ(store.commitCount(), 1);
    store.deleteKey("a");
    EXPECT_FALSE(store.hasKey("a"));
    // A deletion is a pending write too, so this commits.
    store.endFrame();
    EXPECT_EQ(store.commitCount(), 2);
}

}  // namespace

// The in-memory credential store that stands in for the desktop's in tests
// of the login records.
#include "MemoryCredentialStore.h"

#include <gtest/gtest.h>

TEST(MemoryCredentialStore, KeepsPasswordsPerAccountAndTheLastLoginApart)
{
    MemoryCredentialStore store;
    EXPECT_TRUE(store.isAvailable());
    // A marker value, to show that a failed lookup leaves the caller's string as it was.
    QString found = "untouched";
    EXPECT_FALSE(store.password("alice", &found));
    EXPECT_FALSE(store.lastLoginPassword(&found));
    EXPECT_EQ("untouched", found);

    EXPECT_TRUE(store.setPassword("alice", "a1"));
    EXPECT_TRUE(store.setPassword("bob", ""));
    // The second write for the same account replaces "a1", and the spaces around the text must
    // come back untrimmed.
    EXPECT_TRUE(store.setPassword("alice", " a2 "));
    EXPECT_TRUE(store.setLastLoginPassword("last"));
    EXPECT_TRUE(store.password("alice", &found));
    EXPECT_EQ(" a2 ", found);
    EXPECT_TRUE(store.password("bob", &found));
    EXPECT_EQ("", found) << "an empty password is still an entry";
    EXPECT_FALSE(store.password("Alice", &found)) << "names are exact";

    EXPECT_TRUE(store.removePassword("alice"));
    // Removal answers whether the store is available, not whether an entry was there, so repeating
    // it succeeds.
    EXPECT_TRUE(store.removePassword("alice")) << "nothing left either way";
    EXPECT_FALSE(store.password("alice", &found));
    // Removing alice must leave both bob's entry and the last login in place.
    EXPECT_TRUE(store.password("bob", &found));
    EXPECT_TRUE(store.lastLoginPassword(&found));
    EXPECT_EQ("last", found);
}

TEST(MemoryCredentialStore, UnavailableRemembersNothing)
{
    MemoryCredentialStore store(false);
    EXPECT_FALSE(store.isAvailable());
    EXPECT_FALSE(store.setPassword("alice", "a1"));
    EXPECT_FALSE(store.setLastLoginPassword("last"));
    // Fails even though there is nothing to remove: availability is checked before the map is
    // touched.
    EXPECT_FALSE(store.removePassword("alice"));
    QString found = "untouched";
    // The reads fail because the refused writes above stored nothing.
    EXPECT_FALSE(store.password("alice", &found));
    EXPECT_FALSE(store.lastLoginPassword(&found));
    EXPECT_EQ("untouched", found);
}

/*
 * Exercises message pieces that are allocated on their own, filled in place and then linked into a
 * libevent buffer or a queue. The checks centre on ownership: a buffer that accepts a piece takes
 * it over, one that refuses leaves it with the caller, and a piece taken out belongs to whoever
 * took it.
 */
#include <gtest/gtest.h>

#include <event2/buffer.h>

#include <cstring>
#include <string>

#include "buffer_extend.h"

namespace {

TEST(Chain, SizesRoundToPowersOfTwo)
{
    struct Case {
        // Room is the next power of two less 48: 976 + 48 fills 1024, while 977 + 48 = 1025 moves
        // up to 2048 and leaves 2000.
        size_t asked;
        size_t room;
    } cases[] = {{0, 976}, {976, 976}, {977, 2000}, {1984, 2000}, {2001, 4048}, {100000, 131024}};
    for (const Case& c : cases) {
        evbuffer_chain* chain = evbuffer_chain_new(c.asked);
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(evbuffer_chain_get_size(chain), c.room) << c.asked;
        EXPECT_EQ(evbuffer_chain_get_off_len(chain), 0u);
        evbuffer_chain_free(chain);
    }
    // This size plus 48 is exactly 2^63; the test wants a refusal there, not a wrapped or tiny
    // piece.
    EXPECT_EQ(evbuffer_chain_new(0x7fffffffffffffd0ull), nullptr);
}

TEST(Chain, EntersABufferWithoutACopy)
{
    evbuffer* buffer = evbuffer_new();
    evbuffer_add(buffer, "head:", 5);
    evbuffer_chain* chain = evbuffer_chain_new(1984);
    unsigned char* bytes = evbuffer_chain_get_ptr(chain);
    memcpy(bytes, "payload-bytes", 13);
    evbuffer_chain_set_off_len(chain, 13);
    ASSERT_EQ(evbuffer_add_chain(buffer, chain), 0);
    EXPECT_EQ(evbuffer_get_length(buffer), 18u);

    evbuffer_iovec pieces[4];
    int n = evbuffer_peek(buffer, -1, nullptr, pieces, 4);
    ASSERT_EQ(n, 2);
    // The same address shows the piece was linked in; equal bytes alone would also pass after a
    // copy.
    EXPECT_EQ(pieces[1].iov_base, bytes);
    EXPECT_EQ(pieces[1].iov_len, 13u);

    char out[32];
    ASSERT_EQ(evbuffer_remove(buffer, out, sizeof out), 18);
    EXPECT_EQ(std::string(out, 18), "head:payload-bytes");

    // An empty chain is taken and freed without entering the buffer.
    EXPECT_EQ(evbuffer_add_chain(buffer, evbuffer_chain_new(10)), 0);
    EXPECT_EQ(evbuffer_get_length(buffer), 0u);

    // A frozen end refuses and leaves the chain to the caller.
    evbuffer_chain* refused = evbuffer_chain_new(10);
    evbuffer_chain_set_off_len(refused, 3);
    evbuffer_freeze(buffer, 0);
    EXPECT_EQ(evbuffer_add_chain(buffer, refused), -1);
    evbuffer_unfreeze(buffer, 0);
    evbuffer_chain_free(refused);
    evbuffer_free(buffer);
}

TEST(Chain, FirstPieceLeavesTheBufferDetached)
{
    evbuffer* buffer = evbuffer_new();
    EXPECT_EQ(evbuffer_drain_first_chain(buffer), nullptr);
    evbuffer_add(buffer, "abc", 3);
    evbuffer_chain* first = evbuffer_drain_first_chain(buffer);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(evbuffer_chain_get_ptr(first)), evbuffer_chain_get_off_len(first)),
              "abc");
    EXPECT_EQ(evbuffer_get_length(buffer), 0u);
    // Detaching the only piece must leave the buffer's own links valid, so a later add has to
    // work.
    evbuffer_add(buffer, "x", 1);
    EXPECT_EQ(evbuffer_get_length(buffer), 1u);
    evbuffer_chain_free(first);
    evbuffer_free(buffer);
}

TEST(ChainQueue, KeepsMessagesWholeAndInOrder)
{
    ChainQueue* q = ChainQueueNew();
    for (int i = 1; i <= 3; ++i) {
        evbuffer_chain* c = evbuffer_chain_new(static_cast<size_t>(i * 100));
        evbuffer_chain_set_off_len(c, static_cast<size_t>(i * 100));
        ChainQueueAppend(q, c);
    }
    EXPECT_EQ(ChainQueueLength(q), 600u);
    EXPECT_EQ(q->count, 3);
    evbuffer_chain* c = ChainQueuePopFront(q);
    EXPECT_EQ(evbuffer_chain_get_off_len(c), 100u);
    // A popped piece must not still point at the two left in the queue.
    EXPECT_EQ(c->next, nullptr);
    evbuffer_chain_free(c);
    EXPECT_EQ(ChainQueueLength(q), 500u);
    EXPECT_EQ(evbuffer_chain_get_off_len(ChainQueueFront(q)), 200u);
    ChainQueueFree(q);  // frees the two left
}

}  // namespace

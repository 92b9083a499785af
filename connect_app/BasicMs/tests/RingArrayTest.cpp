// The ring array's window rules, with plain keys and with sequence keys
// across the wrap from 0x7FFFFFFF to 0.
#include <gtest/gtest.h>

#include <cstdint>

#include "RingArrayMs.h"

namespace {

// Packs a number into a pointer so a lookup can be matched to its key. The tests compare these
// values and never follow them.
void* tag(intptr_t v) { return reinterpret_cast<void*>(v); }

TEST(RingAry, WindowOfEight)
{
    RingAry* ra = RingAryCreate(nullptr, 8);
    for (int k = 10; k <= 12; ++k)
        ASSERT_EQ(RingAryAdd(ra, k, tag(k)), 1);
    EXPECT_EQ(RingAryAdd(ra, 18, tag(18)), 0);  // 18 - 10 >= 8
    EXPECT_EQ(RingAryAdd(ra, 11, tag(99)), 0);  // already stored
    // 17 - 10 = 7 is the widest span a window of eight takes, so 17 goes in although 13 to 16 are
    // missing.
    EXPECT_EQ(RingAryAdd(ra, 17, tag(17)), 1);
    EXPECT_EQ(RingAryAdd(ra, 9, tag(9)), 0);    // 17 - 9 >= 8
    EXPECT_EQ(RingAryGetData(ra, 11), tag(11));
    EXPECT_EQ(RingAryGetData(ra, 14), nullptr);
    // Removing the minimum moves the window's low end to 11. That is what lets 18 in below, since
    // 18 - 11 = 7.
    EXPECT_EQ(RingAryDelete(ra, 10), tag(10));
    EXPECT_EQ(RingAryMin(ra), 11);
    EXPECT_EQ(RingAryAdd(ra, 18, tag(18)), 1);
    EXPECT_EQ(RingAryMax(ra), 18);
    EXPECT_EQ(RingAryBigger(ra, 18), -1);
    // The search skips the empty keys 13 to 16.
    EXPECT_EQ(RingAryBigger(ra, 12), 17);
    // A key below the window gives the minimum, not -1.
    EXPECT_EQ(RingAryBigger(ra, 3), 11);
    EXPECT_EQ(RingArySmaller(ra, 17), 12);
    EXPECT_EQ(RingArySmaller(ra, 11), -1);
    EXPECT_EQ(RingArySize(ra), 4);
    // The pop takes the end with the smallest key, so 11's value comes out and 12 becomes the
    // minimum.
    EXPECT_EQ(RingAryPopBack(ra), tag(11));
    EXPECT_EQ(RingAryMin(ra), 12);
    RingAryDestroy(ra);
}

TEST(RingAry, DeleteOfAnAbsentKeyLeavesTheSlotOwner)
{
    RingAry* ra = RingAryCreate(nullptr, 4);
    RingAryAdd(ra, 100, tag(100));
    RingAryAdd(ra, 101, tag(101));
    // 104 and 96 map onto the slots of 100 and 101 modulo 4.
    EXPECT_EQ(RingAryDelete(ra, 104), nullptr);
    // 97 and 101 both leave 1 modulo 4, so the slot is occupied, but by another key. A delete must
    // compare keys before it empties the slot.
    EXPECT_EQ(RingAryDelete(ra, 97), nullptr);
    EXPECT_EQ(RingAryDelete(ra, 102), nullptr);
    EXPECT_EQ(RingArySize(ra), 2);
    EXPECT_EQ(RingAryGetData(ra, 100), tag(100));
    EXPECT_EQ(RingAryGetData(ra, 101), tag(101));
    RingAryDestroy(ra);
}

TEST(RingAry, HeadAndTailMoveOverGaps)
{
    RingAry* ra = RingAryCreate(nullptr, 8);
    for (int k : {20, 22, 25})
        RingAryAdd(ra, k, tag(k));
    // The new maximum is found by stepping down over the gaps 24 and 23.
    EXPECT_EQ(RingAryDelete(ra, 25), tag(25));
    EXPECT_EQ(RingAryMax(ra), 22);
    EXPECT_EQ(RingAryDelete(ra, 20), tag(20));
    EXPECT_EQ(RingAryMin(ra), 22);
    EXPECT_EQ(RingAryMax(ra), 22);
    EXPECT_EQ(RingAryDelete(ra, 22), tag(22));
    EXPECT_EQ(RingArySize(ra), 0);
    EXPECT_EQ(RingAryMax(ra), -1);
    EXPECT_EQ(RingAryPopBack(ra), nullptr);
    // Empty again: any key starts a new window.
    EXPECT_EQ(RingAryAdd(ra, 1000, tag(1)), 1);
    EXPECT_EQ(RingAryMin(ra), 1000);
    RingAryDestroy(ra);
}

TEST(RingAry, SequenceKeysAcrossTheWrap)
{
    const int top = 0x7FFFFFFF;
    RingAry* ra = RingAryCreateSeq(nullptr, 8);
    ASSERT_EQ(RingAryAdd(ra, top - 1, tag(1)), 1);
    ASSERT_EQ(RingAryAdd(ra, top, tag(2)), 1);
    ASSERT_EQ(RingAryAdd(ra, 0, tag(3)), 1);
    ASSERT_EQ(RingAryAdd(ra, 2, tag(5)), 1);
    EXPECT_EQ(RingAryMin(ra), top - 1);
    EXPECT_EQ(RingAryMax(ra), 2);
    // Counted across the wrap, top is 1 past the minimum, 0 is 2 past it and 6 is 8 past it, one
    // too many.
    EXPECT_EQ(RingAryAdd(ra, 6, tag(9)), 0);         // 8 past top - 1
    EXPECT_EQ(RingAryAdd(ra, 5, tag(8)), 1);
    EXPECT_EQ(RingAryAdd(ra, top - 2, tag(0)), 0);   // 5 is 8 past it
    EXPECT_EQ(RingAryBigger(ra, top), 0);
    EXPECT_EQ(RingAryBigger(ra, 0), 2);
    EXPECT_EQ(RingArySmaller(ra, 2), 0);
    EXPECT_EQ(RingArySmaller(ra, 0), top);
    EXPECT_EQ(RingAryGetData(ra, 1), nullptr);
    EXPECT_EQ(RingAryPopBack(ra), tag(1));
    EXPECT_EQ(RingAryPopBack(ra), tag(2));
    // With top - 1 and top gone the window starts at 0, so 7 now fits.
    EXPECT_EQ(RingAryMin(ra), 0);
    EXPECT_EQ(RingAryAdd(ra, 7, tag(10)), 1);
    RingAryDestroy(ra);
}

int g_freed = 0;
void countFree(void*) { g_freed++; }

TEST(RingAry, ClearReleasesEveryValue)
{
    g_freed = 0;
    RingAry* ra = RingAryCreate(countFree, 16);
    // Five keys are stored: 0, 2, 4, 6 and 8. The + 1 keeps key 0's value from being a null
    // pointer.
    for (int k = 0; k < 10; k += 2)
        RingAryAdd(ra, k, tag(k + 1));
    RingAryClear(ra);
    EXPECT_EQ(g_freed, 5);
    EXPECT_EQ(RingArySize(ra), 0);
    // A cleared array can be filled again, and the destroy releases this last value, making six.
    RingAryAdd(ra, 3, tag(3));
    RingAryDestroy(ra);
    EXPECT_EQ(g_freed, 6);
}

}  // namespace

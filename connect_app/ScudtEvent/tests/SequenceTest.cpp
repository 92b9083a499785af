// Sequence arithmetic near the wrap and at the ends of the 32-bit range:
// the results of the wrap rules, with no signed overflow on the way.
#include <gtest/gtest.h>

#include "common_scudt.h"
#include "nak_scudt.h"

namespace {

const int kTop = 0x7FFFFFFF;

TEST(Sequence, ArithmeticAcrossTheWrap)
{
    struct Case {
        int a;
        int b;
        int order;  // sign of SeqCmp
        int off;
    } cases[] = {
        {5, 9, -1, 4},           {9, 5, 1, -4},
        {kTop, 0, -1, 1},        // 0 follows the top
        {kTop - 2, 3, -1, 6},    {3, kTop - 2, 1, -6},
        {0, kTop, 1, -1},        {100, 100, 0, 0},
        {0, 0x3FFFFFFE, -1, 0x3FFFFFFE},
    };
    for (const Case& c : cases) {
        int cmp = SeqCmp(c.a, c.b);
        EXPECT_EQ((cmp > 0) - (cmp < 0), c.order) << c.a << " " << c.b;
        EXPECT_EQ(SeqOff(c.a, c.b), c.off) << c.a << " " << c.b;
    }
    EXPECT_EQ(SeqLen(kTop - 1, 1), 4);
    EXPECT_EQ(SeqLen(7, 7), 1);
    EXPECT_EQ(SeqLen(0, kTop), static_cast<int>(0x80000000u));  // the whole space, as 32 bits
    EXPECT_EQ(SeqInc(kTop), 0);
    EXPECT_EQ(SeqDec(0), kTop);
    EXPECT_EQ(SeqIncN(kTop - 1, 5), 3);
    EXPECT_EQ(SeqIncN(kTop, kTop), kTop - 1);
    EXPECT_EQ(SeqIncN(10, -11), kTop);
    EXPECT_EQ(MsgInc(0x1FFFFFFF), 0);
    EXPECT_EQ(MsgOff(0x1FFFFFFE, 1), 3);
    EXPECT_EQ(MsgLen(0x1FFFFFFF, 0), 2);
    EXPECT_GT(MsgCmp(0, 0x1FFFFFFF), 0);
    EXPECT_EQ(AckInc(kTop), 0);
    // Words a peer may send carry any 32 bits; the rules still give a number.
    EXPECT_NE(SeqCmp(INT32_MIN, kTop), 0);
    EXPECT_EQ(SeqOff(INT32_MIN, INT32_MIN), 0);
    (void)SeqLen(INT32_MIN, kTop);
}

std::vector<std::pair<int, int>> ranges(const NakSnd* l)
{
    std::vector<std::pair<int, int>> out;
    for (int i = l->head; i != -1; i = l->entries[i].next)
        out.emplace_back(l->entries[i].first, l->entries[i].last == -1 ? l->entries[i].first : l->entries[i].last);
    return out;
}

TEST(NakSnd, MergesAndCounts)
{
    using R = std::vector<std::pair<int, int>>;
    struct Step {
        int first;
        int last;
        int added;
        R after;
    } steps[] = {
        {100, 100, 1, R{{100, 100}}},
        {105, 107, 3, R{{100, 100}, {105, 107}}},
        {101, 101, 1, R{{100, 101}, {105, 107}}},      // extends the one before
        {103, 103, 1, R{{100, 101}, {103, 103}, {105, 107}}},
        {104, 104, 1, R{{100, 101}, {103, 107}}},      // absorbs the one after
        {105, 110, 3, R{{100, 101}, {103, 110}}},      // overlaps: only 108-110 are new
        {95, 99, 5, R{{95, 101}, {103, 110}}},         // before the first, touching it
        {90, 92, 3, R{{90, 92}, {95, 101}, {103, 110}}},
        {90, 120, 31 - 3 - 7 - 8, R{{90, 120}}},       // covers everything
        {95, 96, 0, R{{90, 120}}},
        {90, 125, 5, R{{90, 125}}},                    // same start, reaches further
    };
    NakSnd* l = NakSndInit(64);
    int total = 0;
    for (const Step& s : steps) {
        int added = NakSndInsert(l, s.first, s.last);
        total += added;
        EXPECT_EQ(added, s.added) << s.first << "-" << s.last;
        EXPECT_EQ(ranges(l), s.after) << s.first << "-" << s.last;
        EXPECT_EQ(NakSndSize(l), total);
    }
    EXPECT_EQ(NakSndGet(l), 90);
    EXPECT_EQ(NakSndGet(l), 91);
    EXPECT_EQ(ranges(l), (R{{92, 125}}));
    EXPECT_EQ(NakSndSize(l), total - 2);
    NakSndRemove(l, 124);
    EXPECT_EQ(NakSndGet(l), 125);
    EXPECT_EQ(NakSndGet(l), -1);
    EXPECT_EQ(NakSndSize(l), 0);
    NakSndDestroy(l);
}

TEST(NakSnd, HandsOutInOrderAcrossTheWrap)
{
    NakSnd* l = NakSndInit(64);
    NakSndInsert(l, 2, 3);
    NakSndInsert(l, kTop - 1, kTop);
    NakSndInsert(l, 0, 0);
    EXPECT_EQ(ranges(l), (std::vector<std::pair<int, int>>{{kTop - 1, 0}, {2, 3}}));
    std::vector<int> got;
    for (int s = NakSndGet(l); s != -1; s = NakSndGet(l))
        got.push_back(s);
    EXPECT_EQ(got, (std::vector<int>{kTop - 1, kTop, 0, 2, 3}));
    NakSndDestroy(l);
}

TEST(NakSnd, TableOfTheQueueSizeHoldsAWholeWindowOfLosses)
{
    // The largest windows allow 3325 packets in flight: the first and last
    // of them must both be held, in order, and not share an entry.
    NakSnd* l = NakSndInit(8192);
    NakSndInsert(l, 1000, 1000);
    NakSndInsert(l, 1000 + 2048, 1000 + 2048);
    NakSndInsert(l, 1000 + 3324, 1000 + 3324);
    EXPECT_EQ(NakSndSize(l), 3);
    EXPECT_EQ(NakSndGet(l), 1000);
    EXPECT_EQ(NakSndGet(l), 3048);
    EXPECT_EQ(NakSndGet(l), 4324);
    NakSndDestroy(l);
}

}  // namespace

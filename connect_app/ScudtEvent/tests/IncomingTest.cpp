/*
 * Checks how the receiving side acknowledges, reports losses, limits its window and measures the
 * link. Packets are fed by sequence number, and the control packets sent in reply are read back
 * from g_control. Time is the variable g_now, so a test reaches a timer by setting it to
 * timerDueNs and calling IncomingTimerFire, which makes the expected waits exact.
 */
#include "SidesHarness.h"

namespace sides_test {
namespace {

int64_t dueInUs(const Incoming* in) { return (in->timerDueNs - g_now) / 1000; }

// Searches from the newest; null when no packet of that type was sent, so check before reading
// through it.
const SentControl* lastOf(int type)
{
    for (auto it = g_control.rbegin(); it != g_control.rend(); ++it)
        if (it->type == type)
            return &*it;
    return nullptr;
}

TEST_F(SidesHarness, AGapIsReportedAtOnceAndTheMissingPacketClosesIt)
{
    makeIncoming(10);
    feed(10);
    feed(11);
    EXPECT_TRUE(g_control.empty());
    EXPECT_EQ(in->pending, INCOMING_STEP_ACK);
    EXPECT_EQ(dueInUs(in), 200000);
    feed(13);
    ASSERT_EQ(g_control.size(), 1u);
    EXPECT_EQ(g_control[0].type, SCT_CTRL_NAK);
    EXPECT_EQ(g_control[0].words, std::vector<uint32_t>{12});
    EXPECT_EQ(in->nakMark, 13);
    EXPECT_EQ(in->curSeq, 11);
    EXPECT_EQ(in->pending, INCOMING_STEP_NAK);
    // The starting round trip of 100000 us plus one step of 300000; the back-off test below shows
    // the further steps.
    EXPECT_EQ(dueInUs(in), 100000 + 300000);
    // Filling 12 also releases the 13 already held, so the current sequence jumps to 13 and the
    // ACK names 14, the next one expected.
    feed(12);
    EXPECT_EQ(in->curSeq, 13);
    EXPECT_EQ(in->nakMark, -1);
    ASSERT_EQ(g_control.size(), 2u);
    EXPECT_EQ(g_control[1].type, SCT_CTRL_ACK);
    EXPECT_EQ(g_control[1].words[0], 14u);
    EXPECT_EQ(in->pending, INCOMING_STEP_ACK);
    EXPECT_EQ(dueInUs(in), 200000);
    EXPECT_EQ(g_dataAvailable, 3);  // 10, 11 and 12 (with 13) moved the current sequence
}

TEST_F(SidesHarness, SixInOrderPacketsAreAcknowledgedAtOnce)
{
    makeIncoming(10);
    for (int s = 10; s <= 14; ++s)
        feed(s);
    EXPECT_EQ(lastOf(SCT_CTRL_ACK), nullptr);
    feed(15);
    const SentControl* a = lastOf(SCT_CTRL_ACK);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->addInfo, 1u);  // the first ACK
    ASSERT_EQ(a->words.size(), 6u);
    EXPECT_EQ(a->words[0], 16u);
    EXPECT_EQ(a->words[1], 100000u);
    EXPECT_EQ(a->words[3], 46u - 7u);  // six waiting plus one
    // Integer division shows: 1000000000 / (16 * 1000000 + 1) is 62, and 62 * 16 = 992.
    EXPECT_EQ(a->words[5], 992u);      // capacity from the initial 1 ms probes
}

TEST_F(SidesHarness, WindowRepeatsAndOldPacketsAreDropped)
{
    makeIncoming(10, 8);
    EXPECT_FALSE(feed(17));  // 8 past the current sequence: beyond the free 7
    EXPECT_NE(g_output.find("Full of packets"), std::string::npos);
    EXPECT_EQ(RingArySize(in->ring), 0);
    EXPECT_TRUE(feed(16));
    g_output.clear();
    EXPECT_FALSE(feed(16));
    EXPECT_NE(g_output.find("Repeated!"), std::string::npos);
    g_output.clear();
    // Older than the first expected sequence: dropped without a message, unlike a repeat.
    EXPECT_FALSE(feed(9));
    EXPECT_EQ(g_output, "");
    for (int s = 10; s <= 15; ++s)
        feed(s);
    EXPECT_EQ(in->curSeq, 16);
    // Nothing delivered: the free window is gone, the ACK still offers 2.
    const SentControl* a = lastOf(SCT_CTRL_ACK);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->words[3], 2u);
    deliver();
    // Seven packets, 10 to 16, of 100 bytes each.
    EXPECT_EQ(evbuffer_get_length(input), 700u);
    EXPECT_EQ(in->deliveredSeq, 16);
    EXPECT_EQ(in->deliveredMessages, 7);
}

TEST_F(SidesHarness, Ack2MeasuresTheRoundTrip)
{
    makeIncoming(10);
    for (int s = 10; s <= 15; ++s)
        feed(s);
    ASSERT_NE(lastOf(SCT_CTRL_ACK), nullptr);
    g_now += 20000000;  // 20 ms
    // No ACK numbered 77 went out, so the round trip must stay as it was.
    ack2(77);
    EXPECT_EQ(in->rttUs, 100000);
    EXPECT_NE(g_output.find("nAck:77"), std::string::npos);
    ack2(1);
    // One eighth of the new sample: (700000 + 20000) / 8 = 90000.
    EXPECT_EQ(in->rttUs, (100000 * 7 + 20000) >> 3);
    EXPECT_EQ(in->lastAckAckSeq, 16);
    // Fully confirmed and nothing new: the connection goes quiet.
    EXPECT_EQ(in->pending, INCOMING_STEP_NONE);
    ack2(1);  // no longer in the history
    EXPECT_EQ(in->rttUs, (100000 * 7 + 20000) >> 3);
}

// With no ACK2 arriving, the k-th repeat waits (k + 2) * (rtt + k * 1000) us: 303000, 408000 and
// so on to 735000 at k = 5. Then the cycle restarts at 2 * rtt.
TEST_F(SidesHarness, RepeatedAcksOfOneSequenceSpaceOut)
{
    makeIncoming(10);
    for (int s = 10; s <= 15; ++s)
        feed(s);
    std::vector<int64_t> gaps;
    for (int i = 0; i < 7; ++i) {
        g_now = in->timerDueNs;
        IncomingTimerFire(in);
        gaps.push_back(dueInUs(in));
        EXPECT_EQ(lastOf(SCT_CTRL_ACK)->words[0], 16u);
    }
    const int64_t rtt = 100000;
    EXPECT_EQ(gaps, (std::vector<int64_t>{3 * (rtt + 1000), 4 * (rtt + 2000), 5 * (rtt + 3000), 6 * (rtt + 4000),
                                          7 * (rtt + 5000), 2 * rtt, 3 * (rtt + 1000)}));
}

TEST_F(SidesHarness, NakStepReportsEveryGapAndBacksOff)
{
    makeIncoming(10);
    feed(10);
    feed(12);
    feed(15);
    ASSERT_EQ(g_control.size(), 2u);
    // The immediate NAK names just the newly found gap; the timer's NAK below lists every open
    // one, 11 included.
    EXPECT_EQ(g_control[1].words, (std::vector<uint32_t>{13u | 0x80000000u, 14u}));
    EXPECT_EQ(in->nakMark, 15);
    std::vector<int64_t> gaps;
    for (int i = 0; i < 5; ++i) {
        g_now = in->timerDueNs;
        IncomingTimerFire(in);
        gaps.push_back(dueInUs(in));
        ASSERT_EQ(g_control.back().type, SCT_CTRL_NAK);
        EXPECT_EQ(g_control.back().words, (std::vector<uint32_t>{11u, 13u | 0x80000000u, 14u}));
    }
    // Each wait is 100000 + n * 300000 us. The first NAK used n = 1, so these run from n = 2 and
    // stop growing at n = 5.
    EXPECT_EQ(gaps, (std::vector<int64_t>{700000, 1000000, 1300000, 1600000, 1600000}));
    feed(11);
    feed(13);
    feed(14);
    EXPECT_EQ(in->curSeq, 15);
    EXPECT_EQ(g_control.back().type, SCT_CTRL_ACK);
    EXPECT_EQ(g_control.back().words[0], 16u);
}

TEST_F(SidesHarness, ProbePairsGiveTheLinkCapacity)
{
    makeIncoming(1);
    // Pairs (16k, 16k + 1) 100 us apart; the packets between 1 ms apart.
    for (int s = 1; s <= 16 * 17; ++s) {
        // Sequences 17, 33 and so on follow their predecessor by 100 us. Delivering after each
        // packet keeps the window from filling.
        g_now += (s % 16 == 1) ? 100000 : 1000000;
        feed(s);
        deliver();
    }
    const SentControl* a = lastOf(SCT_CTRL_ACK);
    ASSERT_NE(a, nullptr);
    // 1000000000 / 1600001 is 624, times 16 gives 9984 packets a second.
    EXPECT_EQ(a->words[5], (1000000000u / (16u * 100000u + 1u)) * 16u);
    // The mean spacing is (15 * 1000 + 100) / 16, about 944 us, or some 1060 packets a second.
    EXPECT_GT(a->words[4], 800u);  // about a packet per millisecond arrived
    EXPECT_LT(a->words[4], 1200u);
}

}  // namespace
}  // namespace sides_test

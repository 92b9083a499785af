#include <algorithm>

#include "SidesHarness.h"

namespace sides_test {
namespace {

const int64_t kInterval = 2500000;

TEST_F(SidesHarness, MessagesAreCutIntoMssSlicesOfOneMessageNumber)
{
    makeOutgoing(100, 46, 200);
    queueMessage(3000);
    queueMessage(2800);
    ASSERT_EQ(RingArySize(out->queue), 5);
    struct Want {
        int seq;
        int size;
        uint32_t flags;
        uint32_t msg;
    } want[] = {{100, 1400, 0x80000000u, 1}, {101, 1400, 0, 1}, {102, 200, 0x40000000u, 1},
                {103, 1400, 0x80000000u, 2}, {104, 1400, 0x40000000u, 2}};
    for (const Want& w : want) {
        SctPacket* p = static_cast<SctPacket*>(RingAryGetData(out->queue, w.seq));
        ASSERT_NE(p, nullptr) << w.seq;
        EXPECT_EQ(SctPktBodySize(p), w.size) << w.seq;
        EXPECT_EQ(p->header[1] & 0xC0000000u, w.flags) << w.seq;
        EXPECT_EQ(SctPktMsgNo(p), w.msg) << w.seq;
        EXPECT_EQ(SctPktPeerID(p), 77u);
    }
    // The slices point into the message's bytes: nothing was copied.
    SctPacket* second = static_cast<SctPacket*>(RingAryGetData(out->queue, 101));
    EXPECT_EQ(static_cast<unsigned char*>(SctPktBody(second)), evbuffer_chain_get_ptr(out->storage->head) + 1400);
}

TEST_F(SidesHarness, AtMostTheFlowWindowLessOneIsInFlight)
{
    makeOutgoing(500, 46, 200);
    for (int i = 0; i < 10; ++i)
        queueMessage(14000);
    runWhile(OUTGOING_STEP_ADVANCE);
    EXPECT_EQ(g_data.size(), 45u);
    EXPECT_EQ(g_data.back().seq, 544);
    EXPECT_EQ(out->pending, OUTGOING_STEP_IDLE);
    // An ACK of 5 opens the window by 5; the idle step takes it up.
    ack(505, 1);
    EXPECT_EQ(out->pending, OUTGOING_STEP_IDLE);
    runWhile(OUTGOING_STEP_IDLE, 1);
    runWhile(OUTGOING_STEP_ADVANCE);
    EXPECT_EQ(g_data.back().seq, 549);
}

TEST_F(SidesHarness, PacingKeepsProbePairsBackToBack)
{
    makeOutgoing(30, 46, 200);
    queueMessage(20 * 1400);
    runWhile(OUTGOING_STEP_ADVANCE);
    ASSERT_GE(g_data.size(), 19u);
    auto at = [](int seq) {
        for (const SentData& d : g_data)
            if (d.seq == seq)
                return d.at;
        return int64_t(-1);
    };
    EXPECT_EQ(at(31) - at(30), kInterval);
    EXPECT_EQ(at(32) - at(31), 2 * kInterval);  // after 15 modulo 16 the pause doubles
    EXPECT_EQ(at(33), at(32));                  // a multiple of 16 and its successor
    EXPECT_EQ(at(34) - at(33), kInterval);
    EXPECT_EQ(at(48) - at(47), 2 * kInterval);
    EXPECT_EQ(at(49), at(48));
}

TEST_F(SidesHarness, PacketsDueTogetherLeaveInOneHandOver)
{
    makeOutgoing(33, 46, 200);
    out->intervalNs = 200000;
    queueMessage(30 * 1400);
    const int64_t start = g_now;
    // Each turn sends what is due within 500 us of it, in one hand-over; the
    // due times run on by the interval (twice it after 15 modulo 16, none
    // after a multiple of 16), so a late turn catches up without a burst
    // beyond them.
    struct Turn {
        int64_t atUs;
        int first;
        int last;
        int64_t nextDueUs;
    } turns[] = {{0, 33, 35, 600}, {2000, 36, 45, 2600}, {2600, 46, 47, 3200}, {3200, 48, 51, 3800}};
    size_t seen = 0;
    size_t handOvers = 0;
    for (const Turn& t : turns) {
        g_now = start + t.atUs * 1000;
        OutgoingSendFire(out);
        ASSERT_EQ(g_batches.size(), ++handOvers) << t.atUs;
        ASSERT_EQ(g_data.size() - seen, static_cast<size_t>(t.last - t.first + 1)) << t.atUs;
        EXPECT_EQ(g_data[seen].seq, t.first) << t.atUs;
        EXPECT_EQ(g_data.back().seq, t.last) << t.atUs;
        EXPECT_EQ(out->sendDueNs, start + t.nextDueUs * 1000) << t.atUs;
        seen = g_data.size();
    }
}

// Fires the send event and the ACK time-out in time order until the queue
// has been sent; the number of time-outs that fell between two packets.
int runBothTimers(Outgoing* out)
{
    int between = 0;
    for (int i = 0; i < 1000 && out->pending == OUTGOING_STEP_ADVANCE; ++i) {
        bool timeout = evtimer_pending(out->ackTimeout, nullptr) != 0;
        if (timeout && out->ackDueNs < out->sendDueNs) {
            g_now = std::max(g_now, out->ackDueNs);
            OutgoingAckTimeoutFire(out);
            between++;
            continue;
        }
        g_now = std::max(g_now, out->sendDueNs);
        OutgoingSendFire(out);
    }
    return between;
}

TEST_F(SidesHarness, AckTimeOutCountsFromTheNextPacketsDueTime)
{
    makeOutgoing(1000);
    queueMessage(12 * 1400);
    OutgoingSendFire(out);
    // RTT 50 us: 5 x RTT + 1 ms is 1.25 ms, half the interval of 2.5 ms.
    // The peer has seen 300 packets per second.
    ack(1001, 1, 46, 50, 40, 300);
    ASSERT_EQ(out->intervalNs, kInterval);
    EXPECT_EQ(runBothTimers(out), 0);
    ASSERT_EQ(g_data.back().seq, 1011);
    for (size_t i = 1; i < g_data.size(); ++i) {
        // The pacing's own gaps: none after a multiple of 16, twice the interval after 15 modulo 16.
        int64_t gap = g_data[i].at - g_data[i - 1].at;
        int64_t want = g_data[i - 1].seq % 16 == 0 ? 0 : g_data[i - 1].seq % 16 == 15 ? 2 * kInterval : kInterval;
        EXPECT_EQ(gap, want) << g_data[i].seq;
    }
    // After the last packet the ACKs are late once 5 x RTT + 1 ms has passed:
    // the interval follows the peer's arrival rate.
    EXPECT_EQ(out->ackDueNs, g_data.back().at + 1250000);
    g_now = out->ackDueNs;
    OutgoingAckTimeoutFire(out);
    EXPECT_EQ(out->intervalNs, 1000000000LL / 300);
}

TEST_F(SidesHarness, PartialAckReArmsTheTimeOutFromTheNextDueTime)
{
    makeOutgoing(1000);
    queueMessage(6 * 1400);
    OutgoingSendFire(out);
    ack(1001, 1, 46, 50);
    g_now = out->sendDueNs;
    OutgoingSendFire(out);
    g_now = out->sendDueNs;
    OutgoingSendFire(out);
    ASSERT_EQ(out->lastSentSeq, 1002);
    g_now += 100000;
    ack(1002, 2, 46, 50);
    EXPECT_EQ(out->ackDueNs, out->sendDueNs + 1250000);
}

TEST_F(SidesHarness, NaksNamingUnsentNumbersAreRejected)
{
    makeOutgoing(1000);
    queueMessage(10 * 1400);
    runWhile(OUTGOING_STEP_ADVANCE);
    ASSERT_EQ(out->lastSentSeq, 1009);
    EXPECT_FALSE(nak({1010}));
    EXPECT_FALSE(nak({1005u | 0x80000000u, 1012}));
    EXPECT_FALSE(nak({1006u | 0x80000000u, 1004}));
    EXPECT_FALSE(nak({1001, 1002, 1020}));  // the good words before the bad one stay
    EXPECT_EQ(NakSndSize(out->loss), 2);
    EXPECT_TRUE(nak({1003u | 0x80000000u}));  // a range opener without its end names nothing
    EXPECT_EQ(NakSndSize(out->loss), 2);
}

TEST_F(SidesHarness, RateFallsOncePerLossEpochAndRestartsWhenAllIsAcknowledged)
{
    makeOutgoing(1000);
    queueMessage(10 * 1400);
    runWhile(OUTGOING_STEP_ADVANCE);
    ASSERT_EQ(out->intervalNs, kInterval);
    EXPECT_TRUE(nak({1002}));
    EXPECT_EQ(out->intervalNs, kInterval + kInterval / 4);
    EXPECT_EQ(out->pending, OUTGOING_STEP_LOSS);
    runWhile(OUTGOING_STEP_LOSS);
    EXPECT_EQ(g_data.back().seq, 1002);  // resent
    g_now += 50000000;
    EXPECT_TRUE(nak({1003}));
    EXPECT_EQ(out->intervalNs, kInterval + kInterval / 4);  // within interval x 16 + RTT + 100 ms
    g_now += 16 * out->intervalNs + out->rttNs + 100000000;
    EXPECT_TRUE(nak({1004}));
    int64_t lowered = kInterval + kInterval / 4;
    EXPECT_EQ(out->intervalNs, lowered + lowered / 4);
    // Acknowledged numbers add nothing and lower nothing.
    ack(1006, 1);
    int64_t now = out->intervalNs;
    int held = NakSndSize(out->loss);
    g_now += 1000000000;
    EXPECT_TRUE(nak({1001, 1005u | 0x80000000u, 1005}));
    EXPECT_EQ(NakSndSize(out->loss), held);
    EXPECT_EQ(out->intervalNs, now);
    ack(1010, 2);
    EXPECT_EQ(out->intervalNs, kInterval);
    EXPECT_EQ(out->linkCapacity, 400);
    EXPECT_EQ(RingArySize(out->queue), 0);
    EXPECT_EQ(g_released, 1);  // the one message, once its last packet is acknowledged
}

TEST_F(SidesHarness, ShortOrOutOfRangeAcksChangeNothing)
{
    makeOutgoing(1000);
    queueMessage(10 * 1400);
    runWhile(OUTGOING_STEP_ADVANCE);
    ack(1005, 1, 3, 100000, 36);
    EXPECT_EQ(out->lastAckSeq, 1000);
    EXPECT_EQ(out->peerFlowWin, 46);
    ack(1015, 1, 3);
    EXPECT_EQ(out->lastAckSeq, 1000);
    EXPECT_EQ(out->peerFlowWin, 46);
    EXPECT_NE(g_output.find("It maybe an attack action!"), std::string::npos);
    ack(1005, 1, 30);
    EXPECT_EQ(out->lastAckSeq, 1005);
    EXPECT_EQ(out->peerFlowWin, 30);
    ack(1003, 2, 3);  // behind the last ACK
    EXPECT_EQ(out->lastAckSeq, 1005);
    EXPECT_EQ(out->peerFlowWin, 30);
}

TEST_F(SidesHarness, AcksOfTheStartCountAsRepeatsAndGetNoAck2)
{
    makeOutgoing(1000);
    queueMessage(10 * 1400);
    runWhile(OUTGOING_STEP_ADVANCE);
    g_now += 200000000;
    for (uint32_t n = 1; n <= 3; ++n)
        ack(1000, n);
    EXPECT_NE(out->pending, OUTGOING_STEP_REPEAT);
    ack(1000, 4);
    EXPECT_EQ(out->pending, OUTGOING_STEP_REPEAT);
    EXPECT_NE(g_output.find("Repeat ack recieved! 4"), std::string::npos);
    for (const SentControl& c : g_control)
        EXPECT_NE(c.type, SCT_CTRL_ACK2);
    // A real ACK is answered (10 ms after the last answer); one right after
    // with another number is not.
    g_now += 11000000;
    ack(1004, 5);
    ASSERT_FALSE(g_control.empty());
    EXPECT_EQ(g_control.back().type, SCT_CTRL_ACK2);
    EXPECT_EQ(g_control.back().addInfo, 5u);
    size_t answered = g_control.size();
    g_now += 1000000;
    ack(1005, 6);
    EXPECT_EQ(g_control.size(), answered);
}

TEST_F(SidesHarness, SilenceStartsAGoBackRoundOverTheWholeQueue)
{
    makeOutgoing(1000);
    queueMessage(6 * 1400);
    runWhile(OUTGOING_STEP_ADVANCE);
    ASSERT_EQ(g_data.size(), 6u);
    ASSERT_EQ(out->pending, OUTGOING_STEP_IDLE);
    g_data.clear();
    // No ACK: the idle step waits 5 x RTT, then resends from the start.
    g_now += 5 * out->rttNs + 1;
    OutgoingSendFire(out);
    EXPECT_EQ(out->pending, OUTGOING_STEP_REPEAT);
    runWhile(OUTGOING_STEP_REPEAT, 7);
    ASSERT_GE(g_data.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g_data[i].seq, 1000 + i);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(g_data[i].at - g_data[i - 1].at, out->intervalNs + 10000000);
    // An ACK past the resent part ends the round.
    ack(1003, 1);
    EXPECT_NE(out->pending, OUTGOING_STEP_REPEAT);
}

TEST_F(SidesHarness, AnAckThatEndsAGoBackRoundLetsNewDataGoAtOnce)
{
    makeOutgoing(1000);
    queueMessage(6 * 1400);
    runWhile(OUTGOING_STEP_ADVANCE);
    g_now += 5 * out->rttNs + 1;
    OutgoingSendFire(out);
    ASSERT_EQ(out->pending, OUTGOING_STEP_REPEAT);
    OutgoingSendFire(out);  // resends 1000; the next resend waits interval + 10 ms
    ASSERT_EQ(g_data.back().seq, 1000);
    queueMessage(1400);
    // The ACK shows the peer has what was resent: the round ends, and the
    // new packet is not held back by the spacing of resends.
    ack(1003, 1);
    ASSERT_EQ(out->pending, OUTGOING_STEP_ADVANCE);
    OutgoingSendFire(out);
    EXPECT_EQ(g_data.back().seq, 1006);
    EXPECT_EQ(g_data.back().at, g_now);
}

}  // namespace
}  // namespace sides_test

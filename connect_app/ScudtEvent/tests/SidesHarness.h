// The receiving and sending sides alone, on an event base nobody runs, with
// a clock the test moves: timers are fired by hand and every control and
// data packet the side sends is recorded.
#pragma once

#include <event2/buffer.h>
#include <event2/event.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DebugMs.h"
#include "common_scudt.h"
#include "incoming_scudt.h"
#include "outgoing_scudt.h"

namespace sides_test {

// Copy of one control packet a side hands to its send callback. The body is copied into words, so
// a test can read it after the call has returned.
struct SentControl {
    int type;
    uint32_t addInfo;
    std::vector<uint32_t> words;
};

// One data packet as sent. The time is the test clock in nanoseconds, and msgWord is the raw
// second header word: flag bits on top, message number below.
struct SentData {
    int seq;
    int64_t at;
    int size;
    uint32_t msgWord;
};

// Nanoseconds, moved only by the tests and the helpers here. The send callbacks are plain
// functions that get no pointer to the fixture, so what they record lives in globals that SetUp
// resets.
inline int64_t g_now = 0;
inline std::vector<SentControl> g_control;
inline std::vector<SentData> g_data;
inline std::vector<int> g_batches;  // packets per hand-over
inline int g_dataAvailable = 0;
inline int g_released = 0;
inline std::string g_output;

inline int64_t fakeNow() { return g_now; }

inline void recordControl(SctSocket*, int type, uint32_t addInfo, uint32_t* body, int words)
{
    g_control.push_back(SentControl{type, addInfo, std::vector<uint32_t>(body, body + words)});
}

// Adds one g_batches entry per call, however many packets it carries. Packets of one call share
// the same time, which is how tests tell a joint hand-over from paced sends.
inline void recordData(SctSocket*, SctPacket** packets, int count)
{
    g_batches.push_back(count);
    for (int i = 0; i < count; ++i) {
        const SctPacket* p = packets[i];
        g_data.push_back(SentData{static_cast<int>(SctPktSeqNo(p)), g_now, SctPktBodySize(p), p->header[1]});
    }
}

inline void noteDataAvailable(SctSocket*) { g_dataAvailable++; }
inline void noteReleased(SctSocket*) { g_released++; }
inline void captureOutput(const char* text, void*) { g_output += text; }

class SidesHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 1000000000000LL;
        g_control.clear();
        g_data.clear();
        g_batches.clear();
        g_dataAvailable = 0;
        g_released = 0;
        g_output.clear();
        SctSetClock(fakeNow);
        MsDebugSetHook(captureOutput, nullptr);
        base = event_base_new();
        input = evbuffer_new();
    }

    void TearDown() override
    {
        // A test that makes only one side leaves the other pointer null, and it is passed on here
        // as it is. Both sides go before the event base they were created on.
        IncomingDestroy(in);
        OutgoingDestroy(out);
        evbuffer_free(input);
        event_base_free(base);
        MsDebugSetHook(nullptr, nullptr);
        SctSetClock(nullptr);
    }

    void makeIncoming(int isn, int window = 46)
    {
        in = IncomingInit(nullptr, base, isn, 1400, window, 0, recordControl, noteDataAvailable);
    }

    // Peer id 77 is what the tests expect in each packet. With the default flow window of 46, at
    // most 45 packets are in flight.
    void makeOutgoing(int isn, int flowWindow = 46, int sendWindow = 46)
    {
        out = OutgoingInit(1, nullptr, base, isn, 1400, flowWindow, sendWindow, 77, recordControl, recordData, noteReleased);
    }

    // A data packet as the port hands it on (host order, body in its chain).
    bool feed(int seq, int bytes = 100, bool last = true)
    {
        SctPacket* p = SctNewPacket(SCT_RECV_BODY);
        p->header[0] = static_cast<uint32_t>(seq);
        // The top bit marks the first packet of a message and the next one the last, so 0xC0000000
        // is a whole message in one packet. With last false the message stays open. The message
        // number is 1 in both cases.
        p->header[1] = (last ? 0xC0000000u : 0x80000000u) | 1u;
        p->header[2] = static_cast<uint32_t>(g_now / 1000000);
        p->header[3] = 1;
        p->length = SCT_HEADER_SIZE + bytes;
        evbuffer_chain_set_off_len(p->chain, static_cast<size_t>(bytes));
        // A false return leaves the packet with the caller, so it is freed here; a kept one
        // belongs to the receiving side.
        bool kept = IncomingOnData(in, p);
        if (!kept)
            SctPacketFree(p);
        return kept;
    }

    void deliver() { IncomingGetBuffer(in, input, 1u << 30); }

    void ack2(uint32_t ackNo)
    {
        uint32_t zero = 0;
        SctPacket p;
        SctPackCtrlPkt(&p, SCT_CTRL_ACK2, ackNo, 0, 1, &zero, 4);
        p.length = 20;
        IncomingOnAck2(in, &p);
    }

    void queueMessage(size_t bytes)
    {
        // One queue serves all calls of a test. Each call appends one chain, and each chain
        // becomes one message: 3000 and then 2800 bytes give message numbers 1 and 2.
        if (messages == nullptr)
            messages = ChainQueueNew();
        evbuffer_chain* c = evbuffer_chain_new(bytes);
        for (size_t i = 0; i < bytes; ++i)
            evbuffer_chain_get_ptr(c)[i] = static_cast<unsigned char>(i);
        evbuffer_chain_set_off_len(c, bytes);
        ChainQueueAppend(messages, c);
        OutgoingInsert(out, messages);
    }

    // The sequence number is the first one not yet acknowledged: with 1000 to 1009 sent, 1010
    // acknowledges them all.
    void ack(int seq, uint32_t ackNo, uint32_t window = 46, uint32_t rttUs = 100000, int length = 40,
             uint32_t arrivalRate = 0)
    {
        uint32_t words[6] = {static_cast<uint32_t>(seq), rttUs, 50, window, arrivalRate, 0};
        SctPacket p;
        SctPackCtrlPkt(&p, SCT_CTRL_ACK, ackNo, 0, 1, words, 24);
        // Replaces the packed length. The default 40 is the 16-byte header and six words; a test
        // passes 36 to make the ACK look short while the words stay in place.
        p.length = length;
        OutgoingOnAck(out, &p);
    }

    // A word with the top bit set opens a range that the next word closes, so {1005 | 0x80000000,
    // 1012} names 1005 to 1012.
    bool nak(std::vector<uint32_t> words)
    {
        SctPacket p;
        SctPackCtrlPkt(&p, SCT_CTRL_NAK, 0, 0, 1, words.data(), static_cast<int>(words.size() * 4));
        p.length = SCT_HEADER_SIZE + static_cast<int>(words.size() * 4);
        return OutgoingOnNak(out, &p);
    }

    // Runs the send event at its due times until the given step is left.
    void runWhile(int step, int limit = 100000)
    {
        // The clock only moves forward: when the due time has already passed, the event fires at
        // the current time. The limit ends the loop for steps that would otherwise repeat without
        // end.
        for (int i = 0; i < limit && out->pending == step; ++i) {
            if (out->sendDueNs > g_now)
                g_now = out->sendDueNs;
            OutgoingSendFire(out);
        }
    }

    // Runs after TearDown, so the sending side, whose packets point into message bytes, is gone
    // before the queue is freed.
    ~SidesHarness() override { ChainQueueFree(messages); }

    struct event_base* base = nullptr;
    struct evbuffer* input = nullptr;
    Incoming* in = nullptr;
    Outgoing* out = nullptr;
    ChainQueue* messages = nullptr;
};

}  // namespace sides_test

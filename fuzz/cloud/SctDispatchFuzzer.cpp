// The transport's receive dispatcher with a connected socket: each input is
// one datagram handed to the client's port as if received, from the peer's
// address (first byte even) or from a stranger's. The peer is a real
// listening socket on loopback, and both sides keep sending, so the ACKs,
// NAKs and data the input forges meet real receiving and sending sides.
#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>

#include "DebugMs.h"
#include "UdpRelay.h"
#include "api_scudt.h"
#include "ground_call.h"
#include "establish_scudt.h"
#include "united_scudt.h"

namespace {

void quiet(const char*, void*) {}
void drain(SctSocket* s, void*)
{
    char buf[4096];
    while (SctRead(s, buf, sizeof buf) > 0) {
    }
}
void ignoreEvent(SctSocket*, short, void*) {}

struct World {
    GroundMs* ground = nullptr;
    int clientUdp = -1;
    int serverUdp = -1;
    struct sockaddr_in serverAddress {};
    SctSocket* client = nullptr;
    SctSocket* server = nullptr;
};

World g;


void accepted(SctPort*, SctSocket* s, void*)
{
    SctClientSetCb(s, drain, nullptr, ignoreEvent, nullptr);
    g.server = s;
}

int boundUdp(struct sockaddr_in* address) { return testing_support::UdpRelay::openLoopback(address); }

void setUp()
{
    MsDebugSetHook(quiet, nullptr);
    g.ground = GroundMsInit("fuzz", nullptr, nullptr);
    struct sockaddr_in clientAddress;
    g.clientUdp = boundUdp(&clientAddress);
    g.serverUdp = boundUdp(&g.serverAddress);
    SctServerOpen(g.ground, g.serverUdp, accepted, nullptr);
}

int clientState()
{
    int state = 0;
    GroundMsCall(g.ground, [&] { state = g.client != nullptr ? g.client->state : 0; });
    return state;
}

// A fresh connection whenever an input broke the last one.
void connectClient()
{
    if (g.client != nullptr)
        SctSockClose(g.client);
    SctOpenParam p = {g.ground, g.clientUdp, 1400, 65536, 65536};
    g.client = SctClientOpen(&p);
    SctClientSetCb(g.client, drain, nullptr, ignoreEvent, nullptr);
    SctConnect(g.client, "127.0.0.1", ntohs(g.serverAddress.sin_port));
    for (int i = 0; i < 400 && clientState() != SCT_STATE_CONNECTED; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g.ground == nullptr)
        setUp();
    if (clientState() != SCT_STATE_CONNECTED)
        connectClient();
    if (size == 0)
        return 0;
    struct sockaddr_in from = g.serverAddress;
    if (data[0] & 1)
        from.sin_port = htons(static_cast<uint16_t>(ntohs(from.sin_port) + 1));
    static char payload[3000];
    SctWrite(g.client, payload, 1 + data[0] * 7u);
    GroundMsCall(g.ground, [&] {
        if (g.server != nullptr && g.server->state == SCT_STATE_CONNECTED)
            SctWrite(g.server, payload, 1 + data[0] * 5u);
        SctPortFeed(g.client->port, data + 1, static_cast<int>(size - 1), &from);
    });
    return 0;
}

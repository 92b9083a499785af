// The region query: one short TCP exchange with the region service, which
// names the gateway, the relay server and the P2P (STUN) server.
#pragma once

#include <string>

#include "ByteBuffer.h"
#include "PduHeader.h"
#include "asyn_connect_ms.h"

class RqnetConnection {
public:
    // 1 running, 0 done, 2 failed.
    int status = 1;
    std::string region_host;
    int region_port = 0;

    RqnetConnection() = default;
    RqnetConnection(const RqnetConnection&) = delete;
    RqnetConnection& operator=(const RqnetConnection&) = delete;
    virtual ~RqnetConnection();

    int Init(const std::string& host, int port);
    // Takes the answer's body: 0 when all three addresses were stored.
    int TakeAnswer(const talk_base::ByteBuffer& body);

private:
    static void RecvHeadCallback(ClientMs* connection, void* self);
    static void CommonEventCallback(ClientMs* connection, short events, void* self);
    void ReadHeader();
    void ReadBody();
    void Fail();

    ClientMs* client_ms = nullptr;
    PduHeader_t pdu_header = {};
    bool reading_body = false;
};

// The client of the older relay servers that gate-type-3 devices stream
// through. Two framings, chosen by the device's firmware version: the newer
// one with a command and a media connection, the older one with a single
// connection for both. Each connection proves the session with an SN check;
// a heartbeat runs every 5 s once a check passed; requests wait in a map
// keyed by their answer type. Everything runs on the given ground; the
// public operations may be called from any thread and wait for it. A
// callback may destroy the client: nothing touches it afterwards.
#pragma once

#include <stdint.h>
#include <sys/time.h>

#include <map>
#include <memory>
#include <string>

#include "asyn_connect_ms.h"
#include "ground_event_ms.h"
#include "protocol_splitter.h"

struct event;

struct nimbrelrelay_relayserverinfo {
    char szAddr[32];
    char szVersion[64];
    uint16_t usPort;
    uint32_t uiSn;
    uint32_t eFamily;  // nimbrelrelay_sin_family; the streams pass 0
};

struct RqToRelaySvr;

typedef void (*NimbrelDisconnectCb)(RqToRelaySvr* client, short events, void* user);
typedef void (*NimbrelSnCheckCb)(RqToRelaySvr* client, char ok, void* user);
typedef void (*NimbrelBodyCb)(RqToRelaySvr* client, void* body, unsigned long length, void* user);
typedef int (*NimbrelAnswerCb)(char timed_out, void* body, unsigned long length, void* user);

#pragma pack(push, 1)
struct PlayRealStreamMsg {
    uint16_t stream;  // stream number plus 1
    uint16_t channel;
};
typedef PlayRealStreamMsg StopRealStreamMsg;

struct _PtzControlMsg {
    uint8_t bytes[8];
};

struct NimbrelDate {
    uint32_t year, month, day, hour, minute, second;
};

struct _playrecordmsg {
    uint16_t channel;
    uint16_t zero;
    NimbrelDate start;
    NimbrelDate end;
    uint32_t play;  // 1 search and play, 0 stop
    uint8_t reserved[8];
};

struct RecordDragMsg {
    uint32_t zero;
    uint16_t channel;
    uint16_t zero2;
    NimbrelDate start;
    NimbrelDate end;
};
#pragma pack(pop)
static_assert(sizeof(PlayRealStreamMsg) == 4 && sizeof(_playrecordmsg) == 64 && sizeof(RecordDragMsg) == 56,
              "older relay bodies");

// One pending request.
struct RelayReqRsp {
    uint64_t answer_type;
    uint32_t request_type;
    struct event* timer;
    NimbrelAnswerCb callback;
    void* user;
    RqToRelaySvr* client;
};

// What is being read on one connection.
struct RelayLinkReader {
    enum Role { CMD, MEDIA, SINGLE };
    enum State { SN_HEAD, SN_BODY, HEAD, BODY };
    Role role = CMD;
    State state = SN_HEAD;
    uint32_t sn_head[2] = {0, 0};  // type, nMessageLen
    uint32_t head[3] = {0, 0, 0};  // kind, type, nMessageLen
    std::string pending;  // received, not yet taken
    bool failed = false;
};

struct RqToRelaySvr {
    uint8_t bNewRelay = 0;
    ClientMs* pCmdConnect = nullptr;
    ClientMs* pMediaConnect = nullptr;
    GroundMs* pGround = nullptr;
    PtcSplitter* pSplitter = nullptr;
    RelayLinkReader cmdReader;
    RelayLinkReader mediaReader;
    void* pUser = nullptr;
    NimbrelDisconnectCb fnDisconnect = nullptr;
    NimbrelSnCheckCb fnSnCheck = nullptr;
    NimbrelBodyCb fnMedia = nullptr;
    NimbrelBodyCb fnRecordEnd = nullptr;
    uint8_t bSnNotified = 0;
    char szAddr[33] = {0};
    uint16_t usPort = 0;
    uint32_t eFamily = 0;
    uint32_t uiSn = 0;
    struct event* pHeartbeatEvent = nullptr;
    std::map<uint64_t, RelayReqRsp*> pRequestMap;
    // Expires when the client is destroyed (a callback may do so).
    std::shared_ptr<char> alive;
    int heartbeats = 0;
};

namespace Nimbrel {

enum : uint32_t {
    SN_CHECK = 45056,
    SN_CHECK_ANSWER = 45057,
    HEARTBEAT = 23,
    // Bodies above this are refused: a relay's 32-bit length is not
    // allocated as it comes.
    MAX_BODY = 1048576,
};

RqToRelaySvr* ToRelayServerCreate(GroundMs* ground, nimbrelrelay_relayserverinfo* info, NimbrelDisconnectCb fnDisconnect,
                                  NimbrelBodyCb fnMedia, NimbrelBodyCb fnRecordEnd, NimbrelSnCheckCb fnSnCheck,
                                  void* user);
void ToRelayServerDestroy(RqToRelaySvr* client);

// True for the two-connection framing: "version_A.B.C" with C above 7.
bool IsNewRelayVersion(const char* version);
// The check word each connection sends.
uint32_t SnCheckWord(const RqToRelaySvr* client, bool media);

void NimbrelRelay_StartRealStream(RqToRelaySvr* client, PlayRealStreamMsg* body, NimbrelAnswerCb callback, void* user,
                                  const struct timeval* timeout);
void NimbrelRelay_StopRealStream(RqToRelaySvr* client, StopRealStreamMsg* body);
void NimbrelRelay_StartRecordStream(RqToRelaySvr* client, _playrecordmsg* body, NimbrelAnswerCb callback, void* user,
                                    const struct timeval* timeout);
void NimbrelRelay_PtzControl(RqToRelaySvr* client, _PtzControlMsg* body);
void NimbrelRelay_GetDeviceRecordInfo(RqToRelaySvr* client, _playrecordmsg* body, NimbrelAnswerCb callback,
                                      void* user, const struct timeval* timeout);
void NimbrelRelay_StopRecordStream(RqToRelaySvr* client, _playrecordmsg* body, NimbrelAnswerCb callback, void* user,
                                   const struct timeval* timeout);
void NimbrelRelay_RecordDrag(RqToRelaySvr* client, RecordDragMsg* body, NimbrelAnswerCb callback, void* user,
                             const struct timeval* timeout);

// Takes what the reader's pending bytes complete (the connection's read
// handler appends to them; tests and fuzzing fill them directly). False once
// the client must no longer be touched (destroyed in a callback).
bool ProcessReader(RqToRelaySvr* client, RelayLinkReader& reader);

}  // namespace Nimbrel

/*
 * Speaks the relay protocol for one client, over separate command and media connections or over a
 * single shared one, depending on the device version. Each connection starts with a serial number
 * check; after it, received bytes gather in the reader's pending buffer and ProcessReader cuts
 * them into messages. Answers find their request in pRequestMap by answer type, while media and
 * record-end bodies go to the user's callbacks. The public calls hop to the client's ground and
 * wait, so its state is handled on that thread. A user callback may destroy the client, which is
 * why the parsing helpers return false when it must not be touched again.
 */
#include "nimbrelapp_relay.h"

#include <event2/buffer.h>
#include <event2/event.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include <functional>

#include "CloudClock.h"
#include "CloudLog.h"
#include "CloudSettings.h"
#include "GlobalResourceSingleton.h"
#include "ground_call.h"

namespace Nimbrel {

namespace {

const size_t kCmdBuffer = 4096;
// Leaves room for the 12-byte header: 4084 + 12 = 4096.
const size_t kMaxRequestBody = 4084;
const uint64_t kHeartbeatUs = 5000000;

uint32_t getU32(const char* at)
{
    uint32_t value;
    memcpy(&value, at, sizeof value);
    return value;
}

// Appends in the machine's own byte order, matching getU32 on the receiving side.
void putU32(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }

// Without the process-wide resources the answer is false, so IPv4 is used.
bool ipv6Mode()
{
    GlobalResourceSingleton* resources = GlobalResourceSingleton::Instance();
    return resources != nullptr && resources->IsIPv6();
}

// Runs the work on the client's ground and waits.
void onGround(RqToRelaySvr* client, const std::function<void()>& work) { GroundMsCall(client->pGround, work); }

// Does not touch the map: the record must have been taken out before, or the map be cleared right
// after, or a dangling pointer stays behind.
void freeRequest(RelayReqRsp* record)
{
    if (record->timer != nullptr)
        event_free(record->timer);
    delete record;
}

// The pending request of the answer type, taken out of the map (null: none).
RelayReqRsp* takeRequest(RqToRelaySvr* client, uint64_t type)
{
    auto found = client->pRequestMap.find(type);
    if (found == client->pRequestMap.end())
        return nullptr;
    RelayReqRsp* record = found->second;
    // Leaves the map before the callback runs, so the callback can issue a request for the same
    // answer type without finding its own old record.
    client->pRequestMap.erase(found);
    return record;
}

// Completes a pending request; false when the callback destroyed the client.
bool complete(RqToRelaySvr* client, uint64_t type, char* body, unsigned long length)
{
    // An answer nobody waits for, for instance one that comes after its time-out, is dropped and
    // parsing goes on.
    RelayReqRsp* record = takeRequest(client, type);
    if (record == nullptr)
        return true;
    // Copied out because the record is freed before the call. Were it freed afterwards, a callback
    // that destroys the client would leave a record that refers to a deleted client.
    NimbrelAnswerCb callback = record->callback;
    void* user = record->user;
    freeRequest(record);
    if (callback == nullptr)
        return true;
    std::weak_ptr<char> alive = client->alive;
    // The body belongs to the caller's local string and is valid only during the call. The leading
    // 0 marks an answer; RequestToGateTimeout passes 1.
    callback(0, length != 0 ? body : nullptr, length, user);
    return !alive.expired();
}

// Marks the connection failed and reports it; false when the client went.
bool fail(RqToRelaySvr* client, RelayLinkReader& reader, short events)
{
    // Set before the user is told. Read handlers, ProcessReader and later connection events check
    // this flag, so one failure is reported once per reader.
    reader.failed = true;
    reader.pending.clear();
    ClientMs* connection = reader.role == RelayLinkReader::CMD ? client->pCmdConnect : client->pMediaConnect;
    if (connection != nullptr)
        ClientMsDisable(connection, EV_READ);
    if (client->fnDisconnect != nullptr)
        client->fnDisconnect(client, events, client->pUser);
    // False even if the client still exists: fnDisconnect may have destroyed it, so callers treat
    // it as gone.
    return false;
}

// Called by the splitter for a check answer. The first two bytes are a signed result: FF FF reads
// as -1 and is a refusal, 0 or more is a success. Fewer than two bytes also count as failure.
int GotSnCheckResult(void* data, int length, void* user, void* extra)
{
    RqToRelaySvr* client = static_cast<RqToRelaySvr*>(user);
    bool* notify = static_cast<bool*>(extra);
    CLOUD_DEBUG("GotSnCheckResult\n");
    int16_t result = 0;
    if (length < 2)
        return -1;
    memcpy(&result, data, sizeof result);
    if (result < 0) {
        CLOUD_DEBUG("check sn failed!\n");
        return -1;
    }
    CLOUD_DEBUG("check sn success!\n");
    struct timeval tv = CloudClock::Delay(kHeartbeatUs);
    // The event was created with EV_PERSIST, so one add keeps it repeating every 5 s. No heartbeat
    // is sent before a check has succeeded.
    event_add(client->pHeartbeatEvent, &tv);
    // With two connections the check succeeds twice, but the user is told once. The flag only asks
    // snAnswer to make the call after the parser has returned, because a user who destroys the
    // client also frees the splitter that is running here.
    if (client->bSnNotified == 0) {
        client->bSnNotified = 1;
        *notify = true;
    }
    return 0;
}

void HeartbitToGateSvr(int, short, void* self)
{
    RqToRelaySvr* client = static_cast<RqToRelaySvr*>(self);
    if (client->pCmdConnect == nullptr || client->cmdReader.failed)
        return;
    std::string beat;
    // Three words, 12 bytes: 0, the HEARTBEAT type and a zero length.
    putU32(beat, 0);
    putU32(beat, HEARTBEAT);
    putU32(beat, 0);
    ClientMsWrite(client->pCmdConnect, beat.data(), beat.size());
    client->heartbeats++;
}

// Bodies above these sizes get a buffer of their own (commands, media).
size_t bodyCap(bool command) { return command ? kCmdBuffer - 1 : 2047; }

// One SN-check answer is complete in `body`.
bool snAnswer(RqToRelaySvr* client, RelayLinkReader& reader, char* body, size_t length)
{
    // The check is the one exchange with 8-byte headers; whatever follows on this connection has
    // 12-byte headers. The state changes before any callback can run.
    reader.state = RelayLinkReader::HEAD;
    bool notify = false;
    uint32_t type = reader.sn_head[0];
    if (PtcSplitterParser(client->pSplitter, &type, body, static_cast<int>(length), &notify) != 0) {
        CLOUD_DEBUG("RelaySvrRecvCmdBody PtcSplitterParser failed!\n");
        return fail(client, reader, 0x21);
    }
    if (!notify || client->fnSnCheck == nullptr)
        return true;
    CLOUD_DEBUG("funSnCheckNotify!\n");
    // Taken before the call, since client itself cannot be asked afterwards.
    std::weak_ptr<char> alive = client->alive;
    client->fnSnCheck(client, 1, client->pUser);
    return !alive.expired();
}

// A complete message behind a relay header.
bool message(RqToRelaySvr* client, RelayLinkReader& reader, char* body, size_t length)
{
    reader.state = RelayLinkReader::HEAD;
    uint32_t kind = reader.head[0];
    uint32_t type = reader.head[1];
    std::weak_ptr<char> alive = client->alive;
    // A media connection delivers every body as media. On the shared connection the first header
    // word decides: 0 is a command answer, anything else is media. On the command connection the
    // value 2 marks the end of a record.
    bool media = reader.role == RelayLinkReader::MEDIA || (reader.role == RelayLinkReader::SINGLE && kind != 0);
    if (media) {
        client->fnMedia(client, body, length, client->pUser);
        return !alive.expired();
    }
    if (reader.role == RelayLinkReader::CMD && kind == 2) {
        if (client->fnRecordEnd != nullptr)
            client->fnRecordEnd(client, body, length, client->pUser);
        return !alive.expired();
    }
    if (type == 0)
        return true;
    // For example, the header {0, 2, 40} completes the request that waits for answer type 2, which
    // is the one NimbrelRelay_StartRealStream makes.
    return complete(client, type, body, length);
}

}  // namespace

// Consumes as many whole parts from reader.pending as it holds and keeps the rest for the next
// read. With 30 bytes pending in state HEAD and a body length of 10, it uses 12 + 10 = 22 and
// keeps 8. With a body length of 20 it uses the 12 header bytes, moves to BODY and keeps 18. False
// means that the client, and the reader inside it, must not be used any more.
bool ProcessReader(RqToRelaySvr* client, RelayLinkReader& reader)
{
    // True because the client still exists; only its connection has ended.
    if (reader.failed)
        return true;
    size_t at = 0;
    bool keep = true;
    // After a callback the client may be gone: nothing of it is read then.
    for (;;) {
        if (!keep)
            return false;
        size_t available = reader.pending.size() - at;
        const char* bytes = reader.pending.data() + at;
        if (reader.state == RelayLinkReader::SN_HEAD) {
            if (available < 8)
                break;
            reader.sn_head[0] = getU32(bytes);
            reader.sn_head[1] = getU32(bytes + 4);
            at += 8;
            if (reader.sn_head[1] > kCmdBuffer - 1)
                CLOUD_DEBUG("nMessageLen over RECV_BUF_MAX_SIZE\n");
            // Accepted lengths are 1 to 4095. Anything else ends the connection, since the next
            // message could no longer be located.
            if (reader.sn_head[1] > kCmdBuffer - 1 || reader.sn_head[1] == 0) {
                // An empty answer cannot carry the check's result.
                CLOUD_DEBUG("RelaySvrRecvCmdHead failed\n");
                return fail(client, reader, 0x21);
            }
            reader.state = RelayLinkReader::SN_BODY;
            continue;
        }
        if (reader.state == RelayLinkReader::SN_BODY) {
            size_t need = reader.sn_head[1];
            if (available < need)
                break;
            // A copy, because a callback may destroy the client and pending with it while the body
            // is still in use. For the same reason the position is advanced before the call.
            std::string body(bytes, need);
            at += need;
            keep = snAnswer(client, reader, &body[0], need);
            continue;
        }
        if (reader.state == RelayLinkReader::HEAD) {
            if (available < 12)
                break;
            reader.head[0] = getU32(bytes);
            reader.head[1] = getU32(bytes + 4);
            reader.head[2] = getU32(bytes + 8);
            at += 12;
            // On the shared connection this must be decided anew for each message, from its first
            // word.
            bool command = reader.role == RelayLinkReader::CMD ||
                           (reader.role == RelayLinkReader::SINGLE && reader.head[0] == 0);
            uint32_t length = reader.head[2];
            // An empty message is valid only as a command answer with a type. {0, 18, 0} completes
            // a record stop with a null body, whereas empty media or type 0 fails the connection.
            // There is no body to wait for, so the state stays HEAD.
            if (length == 0) {
                if (!command || reader.head[1] == 0) {
                    CLOUD_DEBUG("RelaySvrRecvCmdHead failed\n");
                    return fail(client, reader, 0x21);
                }
                if (reader.role == RelayLinkReader::SINGLE)
                    CLOUD_DEBUG("RelaySvrRecvOldMediaHead recv cmd response\n");
                keep = complete(client, reader.head[1], nullptr, 0);
                continue;
            }
            // This limit only writes a log line. A 3000-byte media body is above 2047 and is still
            // read as usual; only a length above MAX_BODY fails.
            if (length > bodyCap(command))
                CLOUD_DEBUG("nMessageLen over RECV_BUF_MAX_SIZE\n");
            if (length > MAX_BODY) {
                CLOUD_DEBUG("outof memory,nMessageLen is %d\n", static_cast<int>(length));
                return fail(client, reader, 0x21);
            }
            reader.state = RelayLinkReader::BODY;
            continue;
        }
        // Only state BODY gets here, so the length lies between 1 and MAX_BODY and &body[0] refers
        // to a real byte.
        size_t need = reader.head[2];
        if (available < need)
            break;
        std::string body(bytes, need);
        at += need;
        keep = message(client, reader, &body[0], need);
    }
    // Erased once at the end instead of after each message, which avoids moving the remaining
    // bytes again and again.
    reader.pending.erase(0, at);
    return true;
}

namespace {

void readHandler(ClientMs* connection, RqToRelaySvr* client, RelayLinkReader& reader)
{
    if (reader.failed)
        return;
    char chunk[16384];
    int n;
    // Drains the connection before anything is parsed, so no callback can destroy the client
    // during the loop. ProcessReader comes last and its result is not needed, as nothing is
    // touched after it.
    while ((n = ClientMsRead(connection, chunk, sizeof chunk)) > 0)
        reader.pending.append(chunk, static_cast<size_t>(n));
    ProcessReader(client, reader);
}

void RelaySvrRecvCmd(ClientMs* connection, void* self)
{
    RqToRelaySvr* client = static_cast<RqToRelaySvr*>(self);
    readHandler(connection, client, client->cmdReader);
}

void RelaySvrRecvMedia(ClientMs* connection, void* self)
{
    RqToRelaySvr* client = static_cast<RqToRelaySvr*>(self);
    readHandler(connection, client, client->mediaReader);
}

// Sends type, length 4 and the check word, 12 bytes in all. Reading is enabled here, once the
// check is on its way.
void sendSn(ClientMs* connection, uint32_t word)
{
    std::string check;
    putU32(check, SN_CHECK);
    putU32(check, 4);
    putU32(check, word);
    ClientMsWrite(connection, check.data(), check.size());
    ClientMsEnable(connection, EV_READ);
}

void connectionEvent(RqToRelaySvr* client, RelayLinkReader& reader, ClientMs* connection, short events)
{
    if ((events & 0xFFFF) == 0x80) {
        // The first bytes from the server are the answer to the check, with its own header form,
        // so the state is set before reading is enabled.
        reader.state = RelayLinkReader::SN_HEAD;
        sendSn(connection, SnCheckWord(client, reader.role == RelayLinkReader::MEDIA));
        return;
    }
    if (reader.failed)
        return;
    if (reader.role == RelayLinkReader::CMD)
        CLOUD_DEBUG("RelaySvrCmdEvent disconnect\n");
    else if (reader.role == RelayLinkReader::MEDIA)
        CLOUD_DEBUG("RelaySvrMediaEvent RelaySvr disconnect\n");
    else
        CLOUD_DEBUG("RelaySvrOldMediaEvent RelaySvr disconnect\n");
    // The command connection passes on the original event bits; the other two roles report the
    // fixed value 0x21.
    fail(client, reader, reader.role == RelayLinkReader::CMD ? events : 0x21);
}

void RelaySvrCmdEvent(ClientMs* connection, short events, void* self)
{
    RqToRelaySvr* client = static_cast<RqToRelaySvr*>(self);
    connectionEvent(client, client->cmdReader, connection, events);
}

void RelaySvrMediaEvent(ClientMs* connection, short events, void* self)
{
    RqToRelaySvr* client = static_cast<RqToRelaySvr*>(self);
    connectionEvent(client, client->mediaReader, connection, events);
}

ClientMs* openConnection(RqToRelaySvr* client, ClientMsReadCb read, ClientMsEventCb event, bool read_timeout)
{
    ClientMs* connection = ClientMsNew(client->pGround, -1, CLIENT_MS_TCP);
    if (connection == nullptr)
        return nullptr;
    ClientMsSetCb(connection, read, nullptr, event, client);
    // The 60 s read time-out is set only on connections that carry media; a command connection may
    // stay quiet between requests.
    if (read_timeout) {
        struct timeval minute = {60, 0};
        ClientMsSetTimeouts(connection, &minute, nullptr);
    }
    // One byte is enough to wake the reader, because partial messages are kept in reader.pending.
    ClientMsSetWaterMark(connection, EV_READ, 1, 16384);
    return connection;
}

int connectOne(RqToRelaySvr* client, ClientMs* connection, bool ipv6)
{
    int result = ipv6 ? ClientMsConnectV6(connection, client->szAddr, client->usPort, CLIENT_MS_FAMILY_INET6, nullptr)
                      : ClientMsConnect(connection, client->szAddr, client->usPort);
    if (result != 0) {
        if (ipv6)
            CLOUD_DEBUG("ClientMsConnectV6 pMediaConnect failed!!!\n");
        else
            CLOUD_DEBUG("ClientMsConnect pMediaConnect failed!!!\n");
        return -1;
    }
    return 0;
}

// Both connections are created before either one connects. On -1 nothing is freed here;
// ToRelayServerCreate destroys the whole client instead.
int ConnectToRelaySvrInt(RqToRelaySvr* client)
{
    CLOUD_DEBUG("connect to relay sver int...\n");
    bool ipv6 = ipv6Mode();
    client->cmdReader.role = RelayLinkReader::CMD;
    client->mediaReader.role = RelayLinkReader::MEDIA;
    client->pCmdConnect = openConnection(client, RelaySvrRecvCmd, RelaySvrCmdEvent, false);
    client->pMediaConnect = openConnection(client, RelaySvrRecvMedia, RelaySvrMediaEvent, true);
    if (client->pCmdConnect == nullptr || client->pMediaConnect == nullptr)
        return -1;
    if (connectOne(client, client->pCmdConnect, ipv6) != 0 || connectOne(client, client->pMediaConnect, ipv6) != 0)
        return -1;
    return 0;
}

int ConnectToOldRelaySvrInt(RqToRelaySvr* client)
{
    if (client->pMediaConnect != nullptr)
        return -1;
    client->mediaReader.role = RelayLinkReader::SINGLE;
    client->pMediaConnect = openConnection(client, RelaySvrRecvMedia, RelaySvrMediaEvent, true);
    // Both pointers name the same connection, so requests and heartbeats, which go through
    // pCmdConnect, share the media link. Everything it receives is parsed by mediaReader in role
    // SINGLE. ToRelaySvrDestroyInt must therefore free it only once.
    client->pCmdConnect = client->pMediaConnect;
    if (client->pMediaConnect == nullptr)
        return -1;
    return connectOne(client, client->pMediaConnect, ipv6Mode());
}

void ToRelaySvrDestroyInt(RqToRelaySvr* client)
{
    fputs("ToRelaySvrDestroyInt\n", stdout);
    // Expired first, so functions further up the stack that are in the middle of a user callback
    // learn that the client is gone.
    client->alive.reset();
    // In the old mode pCmdConnect is only a second name for pMediaConnect, which is freed below.
    if (client->bNewRelay != 0)
        ClientMsFree(client->pCmdConnect);
    client->pCmdConnect = nullptr;
    ClientMsFree(client->pMediaConnect);
    client->pMediaConnect = nullptr;
    if (client->pSplitter != nullptr)
        PtcSplitterFree(client->pSplitter);
    if (client->pHeartbeatEvent != nullptr)
        event_free(client->pHeartbeatEvent);
    // Requests still pending are dropped silently: their callbacks get neither an answer nor a
    // time-out.
    for (auto& entry : client->pRequestMap)
        freeRequest(entry.second);
    client->pRequestMap.clear();
    delete client;
}

void RequestToGateTimeout(int, short, void* argument)
{
    RelayReqRsp* record = static_cast<RelayReqRsp*>(argument);
    RqToRelaySvr* client = record->client;
    auto found = client->pRequestMap.find(record->answer_type);
    // Erases the entry only if it is still this record, never another one stored under the same
    // answer type.
    if (found != client->pRequestMap.end() && found->second == record)
        client->pRequestMap.erase(found);
    NimbrelAnswerCb callback = record->callback;
    void* user = record->user;
    freeRequest(record);
    // Last, and from local copies, because the record is already freed and the callback may
    // destroy the client.
    if (callback != nullptr)
        callback(1, nullptr, 0, user);
}

// Written at once when nothing waits ahead of it, so that a stop sent just
// before the client is destroyed still leaves (freeing the connection drops
// what it has queued); the rest goes through the connection's queue.
int writeNow(ClientMs* connection, const std::string& message)
{
    struct evbuffer* output = ClientMsGetOutput(connection);
    int fd = ClientMsGetfd(connection);
    size_t sent = 0;
    // Sending directly is allowed only with an empty queue; otherwise these bytes would overtake
    // older ones.
    if (output != nullptr && fd >= 0 && evbuffer_get_length(output) == 0) {
        // MSG_DONTWAIT keeps a full socket from blocking the ground, and MSG_NOSIGNAL keeps a
        // closed peer from raising SIGPIPE. On an error sent stays 0 and the whole message is
        // queued below; if 60 of 100 bytes went out, the other 40 are queued.
        ssize_t n = send(fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent = static_cast<size_t>(n);
    }
    if (sent == message.size())
        return 0;
    return ClientMsWrite(connection, message.data() + sent, message.size() - sent);
}

void SendToRelaySvrInt(RqToRelaySvr* client, uint32_t type, const void* body, size_t length)
{
    // A body above 4084 bytes, or a client without a command connection, sends nothing, and the
    // caller is not told.
    if (client->pCmdConnect == nullptr || length > kMaxRequestBody)
        return;
    std::string message;
    putU32(message, 0);
    putU32(message, type);
    putU32(message, static_cast<uint32_t>(length));
    message.append(static_cast<const char*>(body), length);
    if (writeNow(client->pCmdConnect, message) != 0)
        printf("SendToRelaySvrInt %d\n", __LINE__);
}

void RequestToRelaySvrInt(RqToRelaySvr* client, uint32_t type, uint32_t answer, const void* body, size_t length,
                          NimbrelAnswerCb callback, void* user, const struct timeval* timeout)
{
    // Sending before the record exists loses no answer: answers are read on this same thread,
    // after this function has returned. If nothing was sent, the record is still made and the
    // callback comes with the time-out.
    SendToRelaySvrInt(client, type, body, length);
    // One request can wait per answer type. A second one replaces the first, whose timer is freed
    // and whose callback is never called.
    RelayReqRsp* old = takeRequest(client, answer);
    if (old != nullptr) {
        CLOUD_DEBUG("RequestToRelaySvrInt mutilple request,cmd is %d\n", static_cast<int>(answer));
        freeRequest(old);
    }
    RelayReqRsp* record = new RelayReqRsp();
    record->answer_type = answer;
    record->request_type = type;
    record->callback = callback;
    record->user = user;
    record->client = client;
    record->timer = evtimer_new(GroundMsGetBase(client->pGround), RequestToGateTimeout, record);
    client->pRequestMap[answer] = record;
    // Without a time-out the request waits until it is answered, replaced or dropped with the
    // client. A time-out of 5 s and 500000 us becomes 5500000 us.
    if (record->timer != nullptr && timeout != nullptr) {
        struct timeval tv = CloudClock::Delay(static_cast<uint64_t>(timeout->tv_sec) * 1000000 + timeout->tv_usec);
        evtimer_add(record->timer, &tv);
    }
}

void request(RqToRelaySvr* client, uint32_t type, uint32_t answer, const void* body, size_t length,
             NimbrelAnswerCb callback, void* user, const struct timeval* timeout)
{
    if (client == nullptr)
        return;
    // Captures by reference, so the body and the time-out need to live only until this call
    // returns, as onGround waits.
    onGround(client, [&] { RequestToRelaySvrInt(client, type, answer, body, length, callback, user, timeout); });
}

// Must stay below writeNow: declared earlier, it would hide the socket function of the same name
// that writeNow calls.
void send(RqToRelaySvr* client, uint32_t type, const void* body, size_t length)
{
    if (client == nullptr)
        return;
    onGround(client, [&] { SendToRelaySvrInt(client, type, body, length); });
}

}  // namespace

// Only the third number decides: "version_1.0.8" gives true and "version_2.0.7" gives false. Null,
// empty or differently formed text gives false, which selects the single connection.
bool IsNewRelayVersion(const char* version)
{
    printf("deviceversion is  %s\n", version != nullptr ? version : "");
    if (version == nullptr || version[0] == '\0') {
        printf("deviceversion is NULL!!!\n");
        return false;
    }
    int a = 0, b = 0, c = 0;
    if (sscanf(version, "version_%d.%d.%d", &a, &b, &c) != 3) {
        printf("parase deviceversion erro!!\n");
        return false;
    }
    printf("a is %d,b is %d,c is %d\n", a, b, c);
    return c > 7;
}

// The old mode sends the serial number unchanged. The new mode keeps the bits under the mask and
// adds a pattern for the kind of connection. With a mask of 0x00FFFFFF and a pattern of
// 0x01000000, for example, 0xAB123456 becomes 0x01123456.
uint32_t SnCheckWord(const RqToRelaySvr* client, bool media)
{
    if (client->bNewRelay == 0)
        return client->uiSn;
    CloudSettings settings = CloudSettings::Current();
    uint32_t pattern = media ? settings.relay_sn_media_pattern : settings.relay_sn_cmd_pattern;
    return (client->uiSn & settings.relay_sn_mask) | pattern;
}

RqToRelaySvr* ToRelayServerCreate(GroundMs* ground, nimbrelrelay_relayserverinfo* info, NimbrelDisconnectCb fnDisconnect,
                                  NimbrelBodyCb fnMedia, NimbrelBodyCb fnRecordEnd, NimbrelSnCheckCb fnSnCheck,
                                  void* user)
{
    // fnRecordEnd and fnSnCheck may be null, as they are tested before each use; these four may
    // not.
    if (ground == nullptr || info == nullptr || fnDisconnect == nullptr || fnMedia == nullptr) {
        CLOUD_DEBUG("invalid input param!!!\n");
        return nullptr;
    }
    RqToRelaySvr* client = new RqToRelaySvr();
    char version[65];
    // The field may use all 64 bytes without a closing zero, so the zero is added in a larger
    // copy. The address below is handled in the same way with 32 bytes.
    memcpy(version, info->szVersion, 64);
    version[64] = '\0';
    client->bNewRelay = IsNewRelayVersion(version) ? 1 : 0;
    client->pGround = ground;
    client->pSplitter = PtcSplitterNew(4);
    uint32_t key = SN_CHECK_ANSWER;
    if (client->pSplitter != nullptr)
        PtcSplitterRegister(client->pSplitter, &key, GotSnCheckResult, client);
    client->pUser = user;
    client->fnDisconnect = fnDisconnect;
    client->fnMedia = fnMedia;
    client->fnRecordEnd = fnRecordEnd;
    client->fnSnCheck = fnSnCheck;
    client->alive = std::make_shared<char>(0);
    memcpy(client->szAddr, info->szAddr, 32);
    client->szAddr[32] = '\0';
    client->usPort = info->usPort;
    client->eFamily = info->eFamily;
    client->uiSn = info->uiSn;
    // Stays -1 when the lambda returns early because the splitter or the heartbeat event could not
    // be created.
    int result = -1;
    // The other fields are filled in before this hop, since callbacks can run on the ground as
    // soon as connecting has begun.
    onGround(client, [&] {
        client->pHeartbeatEvent = event_new(GroundMsGetBase(ground), -1, EV_PERSIST, HeartbitToGateSvr, client);
        if (client->pSplitter == nullptr || client->pHeartbeatEvent == nullptr)
            return;
        result = client->bNewRelay != 0 ? ConnectToRelaySvrInt(client) : ConnectToOldRelaySvrInt(client);
    });
    if (result == -1) {
        // Also clears up a half-built client, which is why the destroy step accepts a missing
        // splitter or event.
        ToRelayServerDestroy(client);
        return nullptr;
    }
    return client;
}

void ToRelayServerDestroy(RqToRelaySvr* client)
{
    if (client == nullptr)
        return;
    // Read beforehand, because the client is deleted during the call.
    GroundMs* ground = client->pGround;
    GroundMsCall(ground, [client] { ToRelaySvrDestroyInt(client); });
}

void NimbrelRelay_StartRealStream(RqToRelaySvr* client, PlayRealStreamMsg* body, NimbrelAnswerCb callback, void* user,
                                  const struct timeval* timeout)
{
    // Where an answer is expected, its type is the request type plus one, here 1 and 2. A second
    // start before the first answer replaces the first request.
    request(client, 1, 2, body, sizeof *body, callback, user, timeout);
}

// No answer is awaited, so a stop that could not be sent goes unnoticed by the caller.
void NimbrelRelay_StopRealStream(RqToRelaySvr* client, StopRealStreamMsg* body) { send(client, 3, body, sizeof *body); }

void NimbrelRelay_StartRecordStream(RqToRelaySvr* client, _playrecordmsg* body, NimbrelAnswerCb callback, void* user,
                                    const struct timeval* timeout)
{
    request(client, 5, 6, body, sizeof *body, callback, user, timeout);
}

void NimbrelRelay_PtzControl(RqToRelaySvr* client, _PtzControlMsg* body) { send(client, 10, body, sizeof *body); }

void NimbrelRelay_GetDeviceRecordInfo(RqToRelaySvr* client, _playrecordmsg* body, NimbrelAnswerCb callback,
                                      void* user, const struct timeval* timeout)
{
    request(client, 15, 16, body, sizeof *body, callback, user, timeout);
}

void NimbrelRelay_StopRecordStream(RqToRelaySvr* client, _playrecordmsg* body, NimbrelAnswerCb callback, void* user,
                                   const struct timeval* timeout)
{
    // Unlike the stop of a real stream, this one waits for an answer, type 18.
    request(client, 17, 18, body, sizeof *body, callback, user, timeout);
}

void NimbrelRelay_RecordDrag(RqToRelaySvr* client, RecordDragMsg* body, NimbrelAnswerCb callback, void* user,
                             const struct timeval* timeout)
{
    request(client, 19, 20, body, sizeof *body, callback, user, timeout);
}

}  // namespace Nimbrel

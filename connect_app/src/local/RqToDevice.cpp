/*
 * Drives a logged-in command link to a device over one TCP connection. ConnectToDevice opens it,
 * eventHandler sends the login, and loginAck stores the login id that SendToDevice demands and
 * starts the heartbeat. Incoming bytes gather in `received`, where ToDeviceProcessReceived cuts
 * them into messages of a 12-byte header and a body for the splitter's handlers. There transmit
 * matches answers to `pending` by sequence number, or picks a handler by command. Failures of a
 * running link end in drop, which resets the state before it reports.
 */
#include "RqToDevice.h"

#include <event2/event.h>
#include <string.h>

#include "CloudClock.h"
#include "DebugMs.h"
#include "ground_call.h"

// One diagnostic line of the link through the base layer's output routine.
#define LINK_DEBUG(format, ...) MsDebugLine("%s:%d " format "\n", __func__, __LINE__, ##__VA_ARGS__)

namespace {

const uint64_t kHeartbeatUs = 10000000;

// Appends the value in the host's byte order: on a little-endian machine LINK_MAGIC goes out as 78
// 56 34 12. getU32 reads it back the same way.
void putU32(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

uint32_t getU32(const char* at)
{
    uint32_t value;
    memcpy(&value, at, sizeof value);
    return value;
}

void freeRequest(ToDeviceReqRsp* record)
{
    if (record->timer != nullptr)
        event_free(record->timer);
    delete record;
}

void stopLogin(RqToDevice* link)
{
    if (link->login_id == 0)
        return;
    link->login_id = 0;
    if (link->heartbeat != nullptr)
        event_del(link->heartbeat);
}

void freeConnection(RqToDevice* link)
{
    // The pointer is cleared before the free, so a late event fails the comparison in readHandler
    // and eventHandler. Resetting `received` and in_body makes the next connection start at a
    // header.
    ClientMs* connection = link->connection;
    link->connection = nullptr;
    link->received.clear();
    link->in_body = false;
    ClientMsFree(connection);
}

// Frees the connection and reports why; the callback may destroy the link.
void drop(RqToDevice* link, DownToDevFlags reason)
{
    // Connection and login are cleared first, so the callback finds an idle link and may call
    // ConnectToDevice, which refuses while a connection is set. Pending requests stay and can
    // still time out.
    freeConnection(link);
    stopLogin(link);
    if (link->disconnected != nullptr)
        link->disconnected(link, reason, link->user);
}

void writeMessage(RqToDevice* link, uint32_t type)
{
    std::string message;
    putU32(message, LINK_MAGIC);
    putU32(message, type);
    putU32(message, 0);
    if (link->connection != nullptr)
        ClientMsWrite(link->connection, message.data(), message.size());
}

void heartbeatProc(int, short, void* self)
{
    RqToDevice* link = static_cast<RqToDevice*>(self);
    if (link->login_id != 0)
        writeMessage(link, LINK_HEARTBEAT);
}

int loginAck(void* data, int length, void* user, void*)
{
    RqToDevice* link = static_cast<RqToDevice*>(user);
    // The answer needs one result byte and a four-byte login id, 5 bytes in all; a result other
    // than 1 is a refusal.
    if (length < 5) {
        LINK_DEBUG("nLen: %d", length);
        return -1;
    }
    const char* bytes = static_cast<const char*>(data);
    if (bytes[0] != 1) {
        LINK_DEBUG("Login failed!, pAck->result: %d", bytes[0]);
        return -1;
    }
    // Stored before `connected` runs, so that callback can already send commands.
    link->login_id = getU32(bytes + 1);
    LINK_DEBUG("Login to device succeed, Login ID: %u", link->login_id);
    struct timeval tv = CloudClock::Delay(kHeartbeatUs);
    event_add(link->heartbeat, &tv);
    if (link->connected != nullptr)
        link->connected(link, link->login_id, link->user);
    return 0;
}

int heartbeatAck(void*, int, void*, void*) { return 0; }

int transmit(void* data, int length, void* user, void*)
{
    RqToDevice* link = static_cast<RqToDevice*>(user);
    // The body starts with the 16 bytes SendToDevice also writes: login id, a zero, command and
    // sequence number. At least one payload byte must follow, so exactly 16 is refused.
    if (length <= 16) {
        LINK_DEBUG("nLen: %d", length);
        return -1;
    }
    const char* bytes = static_cast<const char*>(data);
    uint32_t cmd = getU32(bytes + 8);
    int32_t seq = static_cast<int32_t>(getU32(bytes + 12));
    char* payload = static_cast<char*>(data) + 16;
    size_t payload_length = static_cast<size_t>(length) - 16;
    // Requests are numbered from 1 up, so 0 or less marks a message that answers no request. An
    // unknown command or a failing handler is logged and still returns 0.
    if (seq <= 0) {
        auto handler = link->transmit_handlers.find(cmd);
        if (handler == link->transmit_handlers.end() ||
            handler->second.first(payload, payload_length, handler->second.second, link) != 0)
            LINK_DEBUG("pDevice->tRecvBuf.head.type: %x", cmd);
        return 0;
    }
    auto found = link->pending.find(static_cast<uint64_t>(seq));
    if (found == link->pending.end())
        return 0;
    ToDeviceReqRsp* record = found->second;
    uint64_t number = record->number;
    ToDeviceAnswerCb callback = record->callback;
    void* answer_user = record->user;
    // A one-shot record is removed before the callback, which may destroy the link; that is why
    // its fields were copied out above. With once at 0 the record stays for further answers.
    if (record->once != 0) {
        link->pending.erase(found);
        freeRequest(record);
    }
    if (callback != nullptr)
        callback(link, 0, payload, payload_length, static_cast<int>(cmd), number, answer_user);
    return 0;
}

// Takes the record out of `pending` and frees it before the callback hears of the time-out, so a
// cancel from inside the callback finds nothing and returns -1.
void requestTimeout(int, short, void* argument)
{
    ToDeviceReqRsp* record = static_cast<ToDeviceReqRsp*>(argument);
    RqToDevice* link = record->link;
    link->pending.erase(record->number);
    uint64_t number = record->number;
    ToDeviceAnswerCb callback = record->callback;
    void* user = record->user;
    freeRequest(record);
    if (callback != nullptr)
        callback(link, 1, nullptr, 0, 0, number, user);
}

// Hands one message to the link splitter; false when the link went (or
// was dropped).
bool dispatch(RqToDevice* link, uint32_t type, char* body, size_t length)
{
    // This local weak pointer can be asked after the parser returns even if a callback has deleted
    // the link. Once it has expired, nothing may touch `link`.
    std::weak_ptr<char> alive = link->alive;
    int result = PtcSplitterParser(link->link_splitter, &type, body, static_cast<int>(length), nullptr);
    if (alive.expired())
        return false;
    if (result != 0) {
        LINK_DEBUG("pDevice->tRecvBuf.head.type: %x", type);
        drop(link, DownToDevBadPacket);
        return false;
    }
    return true;
}

void readHandler(ClientMs* connection, void* self)
{
    RqToDevice* link = static_cast<RqToDevice*>(self);
    if (connection != link->connection)
        return;
    char chunk[4096];
    int n;
    while ((n = ClientMsRead(connection, chunk, sizeof chunk)) > 0)
        link->received.append(chunk, static_cast<size_t>(n));
    ToDeviceProcessReceived(link);
}

void eventHandler(ClientMs* connection, short events, void* self)
{
    RqToDevice* link = static_cast<RqToDevice*>(self);
    if (connection != link->connection)
        return;
    if ((events & 0xFFFF) == 0x80) {
        writeMessage(link, LINK_LOGIN);
        ClientMsEnable(connection, EV_READ);
        return;
    }
    LINK_DEBUG("nFlags: %x", static_cast<unsigned>(events));
    // Only these exact values get a reason of their own: 0x11 gives DownToDevEof, while 0x10 alone
    // stays DownToDevOther.
    DownToDevFlags reason = DownToDevOther;
    if (events == 0x20 || events == 0x21)
        reason = DownToDevSocketError;
    else if (events == 0x41)
        reason = DownToDevReadTimeout;
    else if (events == 0x11)
        reason = DownToDevEof;
    drop(link, reason);
}

// ConnectToDevice and RequestToDevice read locals that the work sets by reference, so they rely on
// GroundMsCall returning only after the work has run.
void onGround(RqToDevice* link, const std::function<void()>& work) { GroundMsCall(link->ground, work); }

}  // namespace

bool ToDeviceProcessReceived(RqToDevice* link)
{
    // `at` counts the bytes taken from the front of `received`; head and in_body keep the place
    // between calls. With 30 bytes whose header announces a body of 20, the 18 left are too few,
    // so the loop ends, the 12 header bytes are erased and the next call goes on at the body.
    size_t at = 0;
    for (;;) {
        size_t available = link->received.size() - at;
        const char* bytes = link->received.data() + at;
        if (!link->in_body) {
            if (available < 12)
                break;
            link->head.magic = getU32(bytes);
            link->head.type = getU32(bytes + 4);
            link->head.length = getU32(bytes + 8);
            at += 12;
            if (link->head.magic != LINK_MAGIC) {
                LINK_DEBUG("Error packet: %x", link->head.magic);
                drop(link, DownToDevBadPacket);
                return false;
            }
            if (link->head.length >= LINK_MAX_LENGTH) {
                LINK_DEBUG("pDevice->tRecvBuf.head.length: %d", static_cast<int>(link->head.length));
                drop(link, DownToDevBadPacket);
                return false;
            }
            if (link->head.length == 0) {
                // The bytes taken are removed and `at` is back at 0 before any callback runs. A
                // callback that disconnects empties `received`, and an old offset would then make
                // the size subtraction above wrap.
                std::string rest = link->received.substr(at);
                link->received.swap(rest);
                at = 0;
                if (!dispatch(link, link->head.type, nullptr, 0))
                    return false;
                continue;
            }
            link->in_body = true;
            continue;
        }
        size_t need = link->head.length;
        if (available < need)
            break;
        // Copied out because the swap below replaces the buffer that `bytes` points into; the
        // length check above keeps `need` at 4095 or less.
        char body[LINK_MAX_LENGTH];
        memcpy(body, bytes, need);
        at += need;
        link->in_body = false;
        std::string rest = link->received.substr(at);
        link->received.swap(rest);
        at = 0;
        if (!dispatch(link, link->head.type, body, need))
            return false;
    }
    link->received.erase(0, at);
    return true;
}

RqToDevice* ToDeviceCreate(GroundMs* ground)
{
    if (ground == nullptr)
        return nullptr;
    RqToDevice* link = new RqToDevice();
    link->ground = ground;
    link->alive = std::make_shared<char>(0);
    link->link_splitter = PtcSplitterNew(4);
    if (link->link_splitter == nullptr) {
        ToDeviceDestroy(link);
        return nullptr;
    }
    uint32_t ack = LINK_LOGIN_ACK, beat = LINK_HEARTBEAT_ACK, data = LINK_TRANSMIT;
    PtcSplitterRegister(link->link_splitter, &ack, loginAck, link);
    PtcSplitterRegister(link->link_splitter, &beat, heartbeatAck, link);
    PtcSplitterRegister(link->link_splitter, &data, transmit, link);
    onGround(link, [link] {
        link->heartbeat = event_new(GroundMsGetBase(link->ground), -1, EV_PERSIST, heartbeatProc, link);
    });
    return link;
}

void ToDeviceDestroy(RqToDevice* link)
{
    if (link == nullptr)
        return;
    onGround(link, [link] {
        // Expires first, so that a dispatch further up the call stack stops using the link.
        // Neither `disconnected` nor the callbacks of pending requests are called.
        link->alive.reset();
        freeConnection(link);
        if (link->link_splitter != nullptr)
            PtcSplitterFree(link->link_splitter);
        for (auto& entry : link->pending)
            freeRequest(entry.second);
        link->pending.clear();
        if (link->heartbeat != nullptr)
            event_free(link->heartbeat);
        delete link;
    });
}

// Returns 0 once the connection attempt has begun; the login is reported later through
// `connected`. A link that already has a connection gives -1 and keeps its old callbacks and
// address.
int ConnectToDevice(RqToDevice* link, const char* address, uint16_t port, ToDeviceConnectedCb connected,
                    ToDeviceDisconnectedCb disconnected, void* user)
{
    // The address field holds 31 characters and its terminator.
    if (link == nullptr || address == nullptr || strlen(address) >= LINK_ADDRESS_FIELD)
        return -1;
    int result = -1;
    onGround(link, [&] {
        if (link->connection != nullptr)
            return;
        link->connected = connected;
        link->disconnected = disconnected;
        link->user = user;
        memset(link->address, 0, sizeof link->address);
        memcpy(link->address, address, strlen(address));
        link->port = port;
        link->connection = ClientMsNew(link->ground, -1, CLIENT_MS_TCP);
        if (link->connection == nullptr)
            return;
        ClientMsSetCb(link->connection, readHandler, nullptr, eventHandler, link);
        struct timeval minute = {60, 0};
        ClientMsSetTimeouts(link->connection, &minute, nullptr);
        ClientMsSetWaterMark(link->connection, EV_READ, 12, LINK_MAX_LENGTH);
        if (ClientMsConnect(link->connection, link->address, port) != 0) {
            LINK_DEBUG("connect to %s:%d failed", link->address, port);
            freeConnection(link);
            return;
        }
        result = 0;
    });
    return result;
}

// Resets the same state as drop, but does not call `disconnected`; pending requests stay.
void DisconnectToDevice(RqToDevice* link)
{
    if (link == nullptr)
        return;
    onGround(link, [link] {
        if (link->connection == nullptr)
            return;
        freeConnection(link);
        stopLogin(link);
    });
}

int ToDeviceAddProtocol(RqToDevice* link, uint32_t cmd, ToDeviceTransmitCb handler, void* user)
{
    if (link == nullptr || handler == nullptr || link->transmit_handlers.count(cmd) != 0)
        return -1;
    link->transmit_handlers[cmd] = std::make_pair(handler, user);
    return 0;
}

int ToDeviceRemoveProtocol(RqToDevice* link, uint32_t cmd)
{
    if (link == nullptr || link->transmit_handlers.erase(cmd) == 0)
        return -1;
    return 0;
}

size_t SendToDevice(RqToDevice* link, uint32_t cmd, const void* data, size_t length)
{
    if (link == nullptr)
        return 0;
    if (link->login_id == 0) {
        LINK_DEBUG("Not login yet!");
        return 0;
    }
    // 12 + 16 + payload must fit the 4096-byte message.
    if (length > LINK_MAX_PAYLOAD || link->connection == nullptr)
        return 0;
    // The number runs from 1 to 0x7FFFFFFF and then starts at 1 again, since transmit takes 0 or
    // less for a message without a request.
    if (link->seq == 0x7FFFFFFF)
        link->seq = 0;
    int32_t seq = ++link->seq;
    std::string message;
    putU32(message, LINK_MAGIC);
    putU32(message, LINK_TRANSMIT);
    // Covers the 16 bytes that follow the header and the payload: 100 payload bytes give 116 here
    // and 128 bytes in all.
    putU32(message, static_cast<uint32_t>(length + 16));
    putU32(message, link->login_id);
    putU32(message, 0);
    putU32(message, cmd);
    putU32(message, static_cast<uint32_t>(seq));
    if (length > 0)
        message.append(static_cast<const char*>(data), length);
    if (ClientMsWrite(link->connection, message.data(), message.size()) != 0) {
        LINK_DEBUG("write to device failed");
        return 0;
    }
    return length;
}

uint64_t RequestToDevice(RqToDevice* link, uint32_t cmd, const void* data, size_t length, uint8_t once,
                         ToDeviceAnswerCb callback, const struct timeval* timeout, void* user)
{
    if (link == nullptr)
        return 0;
    if (link->login_id == 0) {
        LINK_DEBUG("Not login yet!");
        return 0;
    }
    uint64_t number = 0;
    onGround(link, [&] {
        if (SendToDevice(link, cmd, data, length) < length || (length == 0 && link->connection == nullptr)) {
            LINK_DEBUG("send request failed");
            return;
        }
        ToDeviceReqRsp* record = new ToDeviceReqRsp();
        // SendToDevice has just used this sequence number. Answers are handled on this same
        // ground, so none can come before the record is in `pending`.
        record->number = static_cast<uint64_t>(link->seq);
        record->once = once;
        record->cmd = cmd;
        record->user = user;
        record->callback = callback;
        record->link = link;
        // Without a timeout the record waits for an answer, a cancel or the link's end. 2 s and
        // 500000 us become a delay of 2500000 us.
        if (timeout != nullptr) {
            record->has_timeout = true;
            record->timeout = *timeout;
            record->timer = evtimer_new(GroundMsGetBase(link->ground), requestTimeout, record);
            struct timeval tv =
                CloudClock::Delay(static_cast<uint64_t>(timeout->tv_sec) * 1000000 + timeout->tv_usec);
            evtimer_add(record->timer, &tv);
        }
        // After the sequence has wrapped, the number may belong to a request still waiting; that
        // one is freed without a call to its callback.
        auto old = link->pending.find(record->number);
        if (old != link->pending.end()) {
            freeRequest(old->second);
            link->pending.erase(old);
        }
        link->pending[record->number] = record;
        number = record->number;
    });
    return number;
}

// Does not call the callback. A request that has timed out or had its single answer gives -1.
int RequestToDeviceCancel(RqToDevice* link, uint64_t number)
{
    if (link == nullptr || number == 0)
        return -1;
    auto found = link->pending.find(number);
    if (found == link->pending.end())
        return -1;
    LINK_DEBUG("ReqRspNum: %lld", static_cast<long long>(number));
    freeRequest(found->second);
    link->pending.erase(found);
    return 0;
}

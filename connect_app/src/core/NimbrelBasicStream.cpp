/*
 * Takes a stream from the device's relay address to delivered frames. AskRelayAddress sends the
 * command, the subclass's callback hands the answer to OpenRelay, and the relay client then
 * reports through the four static callbacks, which get the stream back from their user pointer. A
 * passed sn check leads to OnSnChecked, where the subclass sends its request; media bodies go
 * through OnMediaBody to OnMedia and on to the ConnectionHandler. _alive tells OnMedia whether the
 * stream was deleted while a frame was being delivered.
 */
#include "NimbrelBasicStream.h"

#include <string.h>
#include <time.h>

#include "ByteBuffer.h"
#include "CloudLog.h"
#include "ConnectionHandler.h"
#include "DeviceCommand.h"
#include "GlobalResourceSingleton.h"
#include "RQ.BaseDefine.pb.h"

namespace {

enum : uint32_t { CMD_RELAY_ADDRESS = 0x20000003 };

const unsigned kAddressTimeoutUs = 15000000;
// The address text fills bytes 0 to 31, the port 32 and 33, the sn 34 to 37; a version text may
// follow.
const size_t kAnswerLength = 38;

// A NUL-terminated text of at most `room` characters inside `size` bytes.
std::string boundedText(const char* at, size_t size, size_t room)
{
    size_t n = 0;
    while (n < size && n < room && at[n] != '\0')
        ++n;
    return std::string(at, n);
}

}  // namespace

NimbrelBasicStream::NimbrelBasicStream(AppDevSubSession* subsession, std::string device_id, uint32_t dev_loginid)
    : BasicStream(subsession, std::move(device_id), dev_loginid), _alive(std::make_shared<char>(0))
{
}

NimbrelBasicStream::~NimbrelBasicStream()
{
    // Expired first, so an OnMedia call still on the stack sees that the stream is gone. The
    // derived destructors have already stopped the relay, whose callbacks reach pure virtual
    // methods.
    _alive.reset();
    DestroyRelay();
}

// The zone is added before the UTC split, so the fields read as the zone's wall clock: 0 ms with a
// zone of 28800 gives hour 8 of the first day of 1970. Milliseconds are cut off.
NimbrelDate NimbrelBasicStream::ToFields(uint64_t t_ms, int zone_s)
{
    time_t seconds = static_cast<time_t>(t_ms / 1000) + zone_s;
    struct tm utc;
    memset(&utc, 0, sizeof utc);
    gmtime_r(&seconds, &utc);
    NimbrelDate date;
    date.year = static_cast<uint32_t>(utc.tm_year + 1900);
    date.month = static_cast<uint32_t>(utc.tm_mon + 1);
    date.day = static_cast<uint32_t>(utc.tm_mday);
    date.hour = static_cast<uint32_t>(utc.tm_hour);
    date.minute = static_cast<uint32_t>(utc.tm_min);
    date.second = static_cast<uint32_t>(utc.tm_sec);
    return date;
}

int64_t NimbrelBasicStream::FromFields(const NimbrelDate& date)
{
    struct tm local;
    memset(&local, 0, sizeof local);
    local.tm_year = static_cast<int>(date.year) - 1900;
    local.tm_mon = static_cast<int>(date.month) - 1;
    local.tm_mday = static_cast<int>(date.day);
    local.tm_hour = static_cast<int>(date.hour);
    local.tm_min = static_cast<int>(date.minute);
    local.tm_sec = static_cast<int>(date.second);
    // A negative value lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&local));
}

int NimbrelBasicStream::AskRelayAddress(TransReqCallback callback)
{
    return DeviceCommand::Send(_dev_loginid, _devid, CMD_RELAY_ADDRESS, nullptr, callback, this, kAddressTimeoutUs,
                               this);
}

bool NimbrelBasicStream::OpenRelay(void* answer)
{
    const talk_base::ByteBuffer* in = static_cast<const talk_base::ByteBuffer*>(answer);
    RQ::BaseDefine::TransmitMsgHeader envelope;
    if (in == nullptr || !envelope.ParseFromArray(in->Data(), static_cast<int>(in->Length())))
        return false;
    const std::string& data = envelope.msg_data();
    // Shorter than its fixed part: nothing to connect to.
    if (data.size() < kAnswerLength)
        return false;
    _relay_addr = boundedText(data.data(), 32, 31);
    memcpy(&_relay_port, data.data() + 32, sizeof _relay_port);
    memcpy(&_relay_sn, data.data() + 34, sizeof _relay_sn);
    std::string version = boundedText(data.data() + kAnswerLength, data.size() - kAnswerLength, 63);
    nimbrelrelay_relayserverinfo info;
    // The texts are copied without a terminator; the zeros set here end them.
    memset(&info, 0, sizeof info);
    memcpy(info.szAddr, _relay_addr.data(), _relay_addr.size());
    memcpy(info.szVersion, version.data(), version.size());
    info.usPort = _relay_port;
    info.uiSn = _relay_sn;
    // A repeated answer must not leave an earlier client running beside the new one.
    DestroyRelay();
    _relay = Nimbrel::ToRelayServerCreate(GlobalResourceSingleton::GetInstance()->Ground(), &info, RelayDisconnect,
                                          RecvMediaData, RecordEndNotify, SncheckNotify, this);
    if (_relay == nullptr) {
        CLOUD_ERROR("nimbrel connect to relay server failed.\n");
        return false;
    }
    return true;
}

void NimbrelBasicStream::DestroyRelay()
{
    // Cleared before the destroy call, so anything that runs during it finds no relay to use.
    RqToRelaySvr* relay = _relay;
    _relay = nullptr;
    Nimbrel::ToRelayServerDestroy(relay);
}

void NimbrelBasicStream::OnMedia(const void* body, unsigned long length, const NimbrelUnits::Clock* clock)
{
    ConnectionHandler* handler = GlobalResourceSingleton::GetInstance()->Handler();
    std::weak_ptr<char> alive = _alive;
    // The receiver may delete this stream inside ProcessFrame. The weak pointer is a local, so it
    // can still be tested then, and false tells NimbrelUnits to leave its members alone.
    _unit_buffer.OnBody(static_cast<const char*>(body), length, clock, [&](FramePacket& frame) {
        if (handler != nullptr)
            handler->ProcessFrame(&frame, _devid.c_str(), static_cast<int>(_channel));
        return !alive.expired();
    });
}

void NimbrelBasicStream::RelayDisconnect(RqToRelaySvr*, short, void* user)
{
    NimbrelBasicStream* s = static_cast<NimbrelBasicStream*>(user);
    if (!s->_working || !s->StrictId()) {
        CLOUD_DEBUG("Request callback failed....\n");
        return;
    }
    s->OnDisconnect();
}

void NimbrelBasicStream::RecvMediaData(RqToRelaySvr*, void* body, unsigned long length, void* user)
{
    static_cast<NimbrelBasicStream*>(user)->OnMediaBody(body, length);
}

void NimbrelBasicStream::RecordEndNotify(RqToRelaySvr*, void*, unsigned long, void* user)
{
    CLOUD_DEBUG("record end notify.\n");
    NimbrelBasicStream* s = static_cast<NimbrelBasicStream*>(user);
    if (s->_working && s->StrictId())
        s->OnRecordEnd();
}

void NimbrelBasicStream::SncheckNotify(RqToRelaySvr*, char ok, void* user)
{
    NimbrelBasicStream* s = static_cast<NimbrelBasicStream*>(user);
    if (ok != 1) {
        CLOUD_ERROR("sn check result %d\n", ok);
        return;
    }
    // A repeated notice must not start the stream twice; the subclass sets _relay_started once its
    // request is sent.
    if (!s->_relay_started)
        s->OnSnChecked();
}

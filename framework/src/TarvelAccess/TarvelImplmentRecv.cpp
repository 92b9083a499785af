// Receive loop, reassembly of the byte stream, content-type split and the
// dispatch of XML answers by name.
#include "TarvelImplment.h"

#include "Datapusher.h"
#include "Datastatus.h"
#include "EngineClock.h"
#include "KeyManage.h"
#include "Users.h"

#include <TarvelProtocol/TarvelProtocol.h>

#include <Logsmith/Logsmith.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace netaccess_tarvel {

namespace {

constexpr int kNetWaitMs = 10;
constexpr int kIdleSleepMs = 10;
constexpr long kReassemblyBudgetSeconds = 4;
// A gap between two passes of the receive loop this long is no scheduling
// delay: the process itself stood still (a stopped process, a paused VM).
constexpr int64_t kOwnPauseMs = 5000;
// A cache never needs more than one whole packet plus one read behind it.
constexpr int kMaxCache = 2 * tarvelprotocol::kMaxPacketLength;
// What a read asks the socket for at least, as a plain receive loop does;
// a packet that lacks more is read up to its end at once.
constexpr int kReadSize = 64 * 1024;
// The size the cache takes at its first growth.
constexpr int kCacheBuffer = 512 * 1024;
// Unconsumed bytes move to the front of the cache once they begin this far
// into it, so that reads keep to its first few hundred KiB (which stay in
// the processor's cache) however far a large picture made it grow.
constexpr int kCompactOffset = 256 * 1024;
// Reads of one pass before the loop gives heartbeat and expiry their turn.
constexpr int kReadsPerPass = 16;

// The Content-Length text of a header, for the log line of a packet that
// cannot be framed; -1 when there is none or it is not a number.
long long AnnouncedLength(const char* header, int headerLength)
{
    static const char kName[] = "content-length:";
    const int nameLength = static_cast<int>(sizeof(kName) - 1);
    for (int i = 0; i + nameLength <= headerLength; ++i) {
        int j = 0;
        while (j < nameLength && std::tolower(static_cast<unsigned char>(header[i + j])) == kName[j])
            ++j;
        if (j != nameLength)
            continue;
        int k = i + nameLength;
        while (k < headerLength && header[k] == ' ')
            ++k;
        long long value = 0;
        int digits = 0;
        while (k < headerLength && header[k] >= '0' && header[k] <= '9' && digits < 18) {
            value = value * 10 + (header[k] - '0');
            ++k;
            ++digits;
        }
        return digits > 0 ? value : -1;
    }
    return -1;
}

int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void TarvelImplment::OnTaskRuning()
{
    std::printf("TarvelImplment::OnTaskRuning !!!!!!!!!!!!!!!!!!!!!!!!!!\n");
    m_loopthread = std::this_thread::get_id();
    m_lastexpiry = EngineClock::Now();
    // Silence is counted from the moment the loop listens.
    m_lastreceive = EngineClock::Now();
    m_silencereported = false;
    m_lastpassms = SteadyMs();
    // Packets left in the cache when the loop was last stopped come first.
    ConsumeCache();
    FlushFrames();
    while (m_threadrun) {
        bool idle = true;
        libnetwork::TcpClient* client = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_netmutex);
            client = m_tcpclient.get();
        }
        if (client != nullptr) {
            idle = false;
            int ready = client->Wait(kNetWaitMs);
            if (ready == 0) {
                SendHeardHit();
            } else if (ready < 0) {
                Jw_Write_Log(300, "OnTaskRuning", "Network Error");
                idle = true;
            } else {
                std::unique_ptr<libnetwork::NetEvent> event = client->TakeEvent();
                if (event == nullptr) {
                    ReadSocket(client);
                } else if (event->Type() == libnetwork::NET_EVENT_DATA) {
                    m_lastreceive = EngineClock::Now();
                    m_silencereported = false;
                    DealWithData(event->Data(), event->DataLength());
                    client->Recycle(std::move(event));
                } else if (event->Type() == libnetwork::NET_EVENT_CLOSE) {
                    OnPeerClosed();
                } else if (event->Type() != libnetwork::NET_EVENT_NONE) {
                    Jw_Write_Log(300, "OnTaskRuning", "Recv other event, event:%d", event->Type());
                }
                SendHeardHit();
            }
        }
        long now = EngineClock::Now();
        if (now > m_lastexpiry) {
            CheckDelay();
            m_datastatus->Scan();
            m_lastexpiry = now;
        }
        CheckRealplayDelay();
        SkipOwnPause();
        CheckSilence();
        if (idle)
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
    }
    m_loopthread = std::thread::id();
}

void TarvelImplment::ReadSocket(libnetwork::TcpClient* client)
{
    for (int i = 0; i < kReadsPerPass && m_threadrun; ++i) {
        // Behind a packet that cannot be framed every byte is dropped: the
        // socket is still read, or it would stay readable for ever.
        int wanted = m_readbroken ? kReadSize : std::max(kReadSize, MissingBytes());
        if (m_readbroken)
            m_cachebegin = m_cachelen = 0;
        if (!MakeRoom(wanted))
            wanted = m_cachesize - m_cachebegin - m_cachelen;
        int got = client->Read(m_cache.data() + m_cachebegin + m_cachelen, wanted);
        // 0: the socket is empty; -1: the close event follows.
        if (got <= 0)
            break;
        m_lastreceive = EngineClock::Now();
        m_silencereported = false;
        if (m_readbroken)
            continue;
        m_cachelen += got;
        ConsumeCache();
        if (got < wanted)
            break;
    }
    FlushFrames();
}

void TarvelImplment::OnPeerClosed()
{
    Jw_Write_Log(300, "OnTaskRuning", "Remote network has been disconnted, maybe reconect!");
    m_peerclosed = true;
    // The session died with the owner's connection: a token kept for it
    // would outlive a restarted server.
    if (m_users != nullptr && m_users->ExistUser(this)) {
        m_users->RemoveUser(this);
        if (m_keymng != nullptr)
            m_keymng->RemoveToken(m_tokenext);
    }
    m_islogin = false;
    RaiseEvent(qd::plugin_event::DeviceOffline, nullptr, qd::plugin_event::ThirdPlain);
}

// The server cannot be blamed for time in which nobody listened: after a
// pause of our own the silence counts from now, and what the server sent
// meanwhile is read first. The steady clock, not the engine clock, tells
// it, so a test that sets the engine clock forward still sees silence.
void TarvelImplment::SkipOwnPause()
{
    const int64_t now = SteadyMs();
    const int64_t gap = now - m_lastpassms;
    m_lastpassms = now;
    if (gap < kOwnPauseMs)
        return;
    Jw_Write_Log(300, "OnTaskRuning", "the receive loop stood still for %lld ms; silence counts from now",
                 static_cast<long long>(gap));
    m_lastreceive = EngineClock::Now();
}

void TarvelImplment::CheckSilence()
{
    if (!m_islogin || m_peerclosed || m_silencereported)
        return;
    if (EngineClock::Now() - m_lastreceive < kSilenceSeconds)
        return;
    m_silencereported = true;
    Jw_Write_Log(300, "OnTaskRuning", "No packet from the server for %ld seconds", kSilenceSeconds);
    RaiseEvent(qd::plugin_event::DeviceOffline, nullptr, qd::plugin_event::ThirdPlain);
}

bool TarvelImplment::MakeRoom(int wanted)
{
    int end = m_cachebegin + m_cachelen;
    if (m_cachebegin > 0 && (m_cachebegin >= kCompactOffset || end + wanted > m_cachesize)) {
        std::memmove(m_cache.data(), m_cache.data() + m_cachebegin, static_cast<size_t>(m_cachelen));
        m_cachebegin = 0;
    }
    int needed = m_cachelen + wanted;
    if (needed <= m_cachesize)
        return true;
    if (needed > kMaxCache)
        return false;
    // Doubling keeps a large body arriving in small reads from being copied
    // over and over.
    int grown = std::min(kMaxCache, std::max({needed, m_cachesize * 2, kCacheBuffer}));
    m_cache.resize(static_cast<size_t>(grown));
    m_cachesize = grown;
    return true;
}

int TarvelImplment::SetCacheData(const char* data, int length)
{
    if (length <= 0)
        return 0;
    if (!MakeRoom(length)) {
        m_cachebegin = 0;
        m_cachelen = 0;
        return 0;
    }
    std::memcpy(m_cache.data() + m_cachebegin + m_cachelen, data, static_cast<size_t>(length));
    m_cachelen += length;
    return 0;
}

void TarvelImplment::ResetReceive()
{
    m_cachebegin = 0;
    m_cachelen = 0;
    m_readbroken = false;
}

void TarvelImplment::ConsumeCache()
{
    if (m_cachelen <= 0 || m_readbroken)
        return;
    long deadline = EngineClock::Now() + kReassemblyBudgetSeconds;
    int consumed = ConsumePackets(m_cache.data() + m_cachebegin, m_cachelen, deadline);
    if (consumed < 0)
        return;
    m_cachebegin += consumed;
    m_cachelen -= consumed;
    if (m_cachelen == 0)
        m_cachebegin = 0;
}

void TarvelImplment::BreakFraming(const char* packet, int available, int headerLength)
{
    long long announced = AnnouncedLength(packet, std::min(headerLength, available));
    Jw_Write_Log(300, "DealWithData", "Packet cannot be framed, header length %d, announced length %lld; "
                 "the connection is no longer read", headerLength, announced);
    m_readbroken = true;
    m_cachebegin = 0;
    m_cachelen = 0;
    RaiseEvent(qd::plugin_event::DeviceOffline, nullptr, qd::plugin_event::ThirdPlain);
}

bool TarvelImplment::StopAsked() const
{
    return !m_threadrun && m_loopthread.load() == std::this_thread::get_id();
}

int TarvelImplment::ConsumePackets(const char* buffer, int available, long deadline)
{
    int consumed = 0;
    // Once the loop is asked to stop, what is left waits for its next start:
    // the stream that stops gets none of it.
    while (consumed < available && EngineClock::Now() < deadline && !StopAsked()) {
        const char* packet = buffer + consumed;
        int rest = available - consumed;
        // One pass over the header frames the packet and sorts it.
        tarvelprotocol::HttpHead head = tarvelprotocol::ReadHttpHead(packet, rest);
        if (head.headerLength == 0 || head.packetLength == 0)
            break;
        if (head.packetLength < 0) {
            BreakFraming(packet, rest, head.headerLength);
            return -1;
        }
        HandlePacket(packet, head);
        consumed += head.packetLength;
    }
    return consumed;
}

int TarvelImplment::MissingBytes()
{
    tarvelprotocol::HttpHead head = tarvelprotocol::ReadHttpHead(m_cache.data() + m_cachebegin, m_cachelen);
    if (head.headerLength <= 0 || head.bodyLength < 0)
        return 0;
    long long missing = head.headerLength + head.bodyLength - m_cachelen;
    return missing > 0 ? static_cast<int>(missing) : 0;
}

void TarvelImplment::FlushFrames()
{
    std::lock_guard<std::mutex> lock(m_pushermutex);
    Datapusher* pusher = m_datapusher.load();
    if (pusher != nullptr)
        pusher->Flush();
}

int TarvelImplment::DealWithData(const char* data, int length)
{
    // Once a packet could not be framed, every later byte may be the middle
    // of it: nothing more is read until the host connects again.
    if (m_readbroken || data == nullptr || length <= 0)
        return 0;
    SetCacheData(data, length);
    ConsumeCache();
    FlushFrames();
    return 0;
}

void TarvelImplment::HandlePacket(const char* packet, const tarvelprotocol::HttpHead& head)
{
    if (head.status != 200) {
        if (m_operator == OPERATOR_LOGIN)
            ReleaseWait(OPERATOR_LOGIN, 0, -1);
        return;
    }
    const int headerLength = head.headerLength;
    const int packetLength = head.packetLength;
    const std::string_view type = head.contentType;
    const char* body = packet + headerLength;
    int bodyLength = packetLength - headerLength;
    // Video first: nearly every packet of a stream is a frame.
    if (type == tarvelprotocol::kContentTypeVideo) {
        DealWithStreamData(body, bodyLength);
    } else if (type == tarvelprotocol::kContentTypeXml) {
        if (bodyLength <= 0)
            return;
        std::string text(body, static_cast<size_t>(bodyLength));
        TiXmlDocument* document = tarvelprotocol::Decode(text.c_str());
        if (document == nullptr) {
            // The body may be a Login answer: its token stays out of the log.
            Jw_Write_Log(600, "DealWithData", "Receive HTTP Packet, But Xml Data Error! Length:%d, Type:[%.*s]",
                         bodyLength, static_cast<int>(type.size()), type.data());
            return;
        }
        DealWithAll(document, packet, headerLength, packetLength);
        tarvelprotocol::ReleaseTiXmlDocument(document);
    } else if (type == tarvelprotocol::kContentTypePicture) {
        DealWithPictureData(body, bodyLength);
    } else if (type == tarvelprotocol::kContentTypeMapPicture) {
        DealWithEMapPictureData(body, bodyLength);
    } else {
        Jw_Write_Log(600, "DealWithData", "error contentype:[%.*s]", static_cast<int>(type.size()), type.data());
    }
}

int TarvelImplment::DealWithAll(TiXmlDocument* response, const char* packet, int headerLength, int packetLength)
{
    std::string name = tarvelprotocol::GetResponseNameDecode(response);
    if (name == "Login")
        return DealWithLogin(response, packet, headerLength);
    if (name == "Logout")
        return DealWithLogout(response);
    if (name == "GetServerInfo")
        return DealWithGetServerParam(response);
    if (name == "GetAllDeviceList" || name == "GetUserDeviceList")
        return DealWithGetDevice(response);
    if (name == "GetUserInfo")
        return DealWithGetUser(response);
    if (name == "GetChannelRightsInfo")
        return DealWithGetChannelRightsInfo(response);
    if (name == "GetViewGroups")
        return DealWithGetViewGroup(response);
    if (name == "GetViewGroupData")
        return DealWithGetViewGroupData(response);
    if (name == "SetViewGroupData")
        return DealWithSetViewGroupData(response);
    if (name == "StartRealplay")
        return DealWithStartRealplay(response);
    if (name == "StopRealplay")
        return DealWithStopRealplay(response);
    if (name == "AddDevice")
        return DealWithWriteAnswer(response, OPERATOR_ADDDEVICE, "DealWithAddDevice", true);
    if (name == "UpdateDevice")
        return DealWithWriteAnswer(response, OPERATOR_UPDATEDEVICE, "DealWithUpdateDevice", true);
    if (name == "DeleteDevice")
        return DealWithWriteAnswer(response, OPERATOR_DELETEDEVICE, "DealWithDeleteDevice", true);
    if (name == "AddStorage")
        return DealWithWriteAnswer(response, OPERATOR_ADDSTORAGE, "DealWithAddStorage", true);
    if (name == "UpdateStorage")
        return DealWithWriteAnswer(response, OPERATOR_UPDATESTORAGE, "DealWithUpdateStorage", true);
    if (name == "DeleteStorage")
        return DealWithWriteAnswer(response, OPERATOR_DELETESTORAGE, "DealWithDeleteStorage", false);
    if (name == "AddSchedule")
        return DealWithWriteAnswer(response, OPERATOR_ADDSCHEDULE, "DealWithAddSchedule", true);
    if (name == "UpdateSchedule")
        return DealWithWriteAnswer(response, OPERATOR_UPDATESCHEDULE, "DealWithUpdateSchedule", true);
    if (name == "DeleteSchedule")
        return DealWithWriteAnswer(response, OPERATOR_DELETESCHEDULE, "DealWithDeleteSchedule", true);
    if (name == "SearchRecord") {
        int xmlLength = tarvelprotocol::GetXmlLength(response);
        int bodyLength = packetLength - headerLength;
        int tail = bodyLength - xmlLength;
        if (xmlLength < 0 || tail < 0)
            tail = 0;
        const char* records = packet + headerLength + std::min(std::max(xmlLength, 0), bodyLength);
        return DealWithSearchRecord(response, records, tail);
    }
    if (name == "DownloadPicture" || name == "DownloadEMapPicture")
        return DealWithDownloadPicture(response);
    if (name == "PlaybackRecord")
        return DealWithMediaAnswer(response, "DealWithPlaybackRecord");
    if (name == "DownloadRecord")
        return DealWithMediaAnswer(response, "DealWithDownloadRecord");
    if (name == "ManualRecord")
        return DealWithManualRecord(response);
    if (name == "AddArchiveInfo")
        return DealWithWriteAnswer(response, OPERATOR_ADDARCHIVE, "DealWithAddArchive", true);
    if (name == "UpdateArchiveInfo")
        return DealWithWriteAnswer(response, OPERATOR_UPDATEARCHIVE, "DealWithUpdateArchive", true);
    if (name == "DeleteArchiveInfo")
        return DealWithWriteAnswer(response, OPERATOR_DELETEARCHIVE, "DealWithDeleteArchive", true);
    if (name == "PlaybackControl")
        return DealWithPlaybackCtrl(response);
    if (name == "Notification")
        return DealWithNotification(response);
    if (name == "NotificationContent")
        return DealWithNotificationContent(response);
    if (name == "Heartbeat")
        return DealWithHeartBeat(response);
    if (name == "GetEMapInfo")
        return DealWithGetEMapInfo(response);
    if (name == "SetEMapInfo")
        return DealWithSetEMapInfo(response);
    if (name == "SearchHistoryAlarm")
        return DealWithSearchHistoryAlarm(response);
    return 0;
}

int TarvelImplment::DealWithRespResult(TiXmlDocument* response, int kind, bool synchronous)
{
    int status = -1;
    int code = tarvelprotocol::GetResponseErrorcodeDecode(response, &status);
    unsigned int seq = tarvelprotocol::GetSeqnumberDecode(response);
    if (status != 0) {
        m_result = -1;
        if (synchronous)
            ReleaseWait(kind, seq, -1);
        Jw_Write_Log(600, "DealWithRespResult", "GetResponseErrorcodeDecode error");
        return 0;
    }
    m_result = 0;
    if (synchronous)
        ReleaseWait(kind, seq, 0);
    __TagMessgeParm record = GetMsg(seq);
    // A number pending for another kind of request is not this answer's:
    // its callback has another type.
    if (record.kind != kind) {
        Jw_Write_Log(600, "DealWithRespResult", "not found the seqnumber:%u in the msgq", seq);
        return 0;
    }
    {
        ThreadLib::MutexGuard guard(m_cbmutex);
        if (record.cbfun != nullptr) {
            __tagQdDeviceOperResult result{code, static_cast<__enumQdDeviceReqType>(record.reqtype)};
            __tagQdCallbackData data;
            qd::zeroFill(data);
            reinterpret_cast<QdResultCallback>(record.cbfun)(result, &data, record.userdata);
        }
    }
    DelMsg(seq);
    return 0;
}

int TarvelImplment::DealWithWriteAnswer(TiXmlDocument* answer, int kind, const char* name, bool secondLine)
{
    Jw_Write_Log(600, name, "TarvelImplment::%s 1", name);
    DealWithRespResult(answer, kind, true);
    if (secondLine)
        Jw_Write_Log(600, name, "TarvelImplment::%s 2", name);
    return 0;
}

} // namespace netaccess_tarvel

// The notification subscription and the events the service pushes.
#include "TarvelImplment.h"

#include "KeyManage.h"

#include <TarvelProtocol/TarvelProtocol.h>

#include <Logsmith/Logsmith.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace netaccess_tarvel {

namespace {

// Both the size of the request buffer and the limit handed to the encoder, so the two uses must
// change together.
constexpr int kNotificationBuffer = 262144;

// Copies the record byte by byte into a malloc block, so T must be trivially copyable, and a
// pointer inside it still refers to the original's target. The caller releases the block with
// std::free; a failed allocation gives null.
template <typename T>
void* PayloadCopy(const T& record)
{
    void* block = std::malloc(sizeof(T));
    if (block != nullptr)
        std::memcpy(block, &record, sizeof(T));
    return block;
}

// Picks the child element and its decoder by event type and returns a heap copy that the caller
// must free. An unknown type, a missing child or a decoder error all give null, so the caller
// can't tell them apart.
void* DecodePayload(int type, const TiXmlElement* notification)
{
    auto decode = [&](const char* child, auto decoder) -> void* {
        const TiXmlElement* element = notification->FirstChildElement(child);
        if (element == nullptr)
            return nullptr;
        // Starts as a failure, so a decoder that never sets it yields no payload.
        int error = -1;
        auto record = decoder(element, &error);
        return error == 0 ? PayloadCopy(record) : nullptr;
    };
    switch (type) {
    case qd::plugin_event::Alarm:
        return decode("AlarmData", tarvelprotocol::GetAlarmDataDecode);
    case qd::plugin_event::RecordingStatus:
        return decode("RecordingStatus", tarvelprotocol::GetRecordStatusDecode);
    case qd::plugin_event::OnlineStatus:
        return decode("OnlineStatus", tarvelprotocol::GetMessageParamDecode);
    case qd::plugin_event::ChannelDisabled:
        return decode("ChannelDisabled", tarvelprotocol::GetMessageParamDecodeChannelDisable);
    case qd::plugin_event::ChannelDeleted:
        return decode("ChannelDeleted", tarvelprotocol::GetMessageParamDecodeChannelDelete);
    default:
        return nullptr;
    }
}

} // namespace

// A return of 0 means that the subscription request was sent, not that the server accepted it: the
// answer reaches DealWithNotification later through the receive loop.
int TarvelImplment::SendMessageReq()
{
    if (m_keymng == nullptr)
        return -1;
    std::string token = m_keymng->GetToken(m_tokenext);
    if (token.empty()) {
        std::printf("not found tokenext:[%s]\n", m_tokenext.c_str());
        return -1;
    }
    unsigned int seq = FreeSeqNum();
    std::vector<char> buffer(kNotificationBuffer, 0);
    int length = tarvelprotocol::GetNotificationReqEncode(token, m_ip, seq, buffer.data(), kNotificationBuffer);
    if (SendEncoded(buffer, length, "GetNotificationReqEncode") < 0)
        return -1;
    SetThreadStart();
    return 0;
}

// Handles the answer to the subscription, not an event. A refusal shows only in m_result and the
// log, since the return value is 0 either way and a success leaves m_result as it was.
int TarvelImplment::DealWithNotification(TiXmlDocument* answer)
{
    std::printf("TarvelImplment::DealWithNotification \n");
    int error = -1;
    tarvelprotocol::GetResponseErrorcodeDecode(answer, &error);
    if (error != 0) {
        m_result = -1;
        Jw_Write_Log(600, "DealWithNotification", "GetResponseErrorcodeDecode error");
    }
    return 0;
}

int TarvelImplment::DealWithNotificationContent(TiXmlDocument* answer)
{
    if (answer == nullptr)
        return -1;
    // These defaults also go out when the answer holds no MessageNotification: subscribers then
    // get an event of type 0 with null data.
    int type = 0;
    void* payload = nullptr;
    const TiXmlElement* notifications = nullptr;
    if (const TiXmlElement* response = tarvelprotocol::GetResponseElement(answer))
        notifications = response->FirstChildElement("Notifications");
    const TiXmlElement* notification =
        notifications == nullptr ? nullptr : notifications->FirstChildElement("MessageNotification");
    if (notification != nullptr) {
        tarvelprotocol::GetIntValueAtt(notification, "MessageNotification", "MessageType", &type);
        payload = DecodePayload(type, notification);
    }
    __tagQdEventInfo event;
    qd::zeroFill(event);
    event.type = type;
    event.data = payload;
    {
        // The lock is held through the callback, so the function, its user pointer and the enable
        // flag are used as one consistent set, and a slow callback holds up the receive loop.
        ThreadLib::MutexGuard guard(m_cbmutex);
        if (m_eventcbfun != nullptr && m_notifyenable)
            m_eventcbfun(&event, 1, qd::plugin_event::ThirdNotification, m_eventuser);
    }
    // The payload lives only as long as the callback, so a subscriber must copy what it wants to
    // keep. Freeing null is harmless when nothing was decoded.
    std::free(payload);
    return 0;
}

} // namespace netaccess_tarvel

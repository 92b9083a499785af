/*
 * Turns a borrowed event into one that owns its payload bytes. The event type decides how many
 * bytes are copied, and channelGuid() later uses the same type to pick the record it reads them
 * as, so the two switches must agree. The info handed out points into the object's own buffer, so
 * whatever fills or copies that buffer has to finish with point().
 */
#include "EventCopy.h"

#include <qd/QdEvents.h>

#include <cstring>

namespace qdsdk {

EventCopy::EventCopy(const __tagQdEventInfo& event, int count, int third) : m_count(count), m_third(third)
{
    m_info.type = event.type;
    size_t size = payloadSize(event.type);
    // The source must hold at least size bytes for its type. With null data or an unknown type the
    // payload stays empty and the info goes out with null data.
    if (event.data != nullptr && size > 0) {
        m_payload.resize(size);
        std::memcpy(m_payload.data(), event.data, size);
    }
    point();
}

// Builds a __tagQdMessageParam whatever the type, so the type should be one that payloadSize()
// maps to that record; otherwise channelGuid() would read the bytes as another record. Count stays
// 1 and third 0.
EventCopy EventCopy::message(int type, const std::string& deviceGuid, const std::string& channelGuid)
{
    EventCopy copy;
    copy.m_info.type = type;
    __tagQdMessageParam message;
    qd::zeroFill(message);
    message.messageType = type;
    qd::writeText(message.deviceGuid, deviceGuid);
    qd::writeText(message.channelGuid, channelGuid);
    copy.m_payload.resize(sizeof(message));
    std::memcpy(copy.m_payload.data(), &message, sizeof(message));
    copy.point();
    return copy;
}

size_t EventCopy::payloadSize(int type)
{
    switch (type) {
    case qd::plugin_event::Alarm:
        return sizeof(__tagQdAlarmData);
    case qd::plugin_event::RecordingStatus:
        return sizeof(__tagQdRecordingStatus);
    case qd::plugin_event::OnlineStatus:
        return sizeof(__tagQdOnlineStatus);
    case qd::plugin_event::Upgrade:
        return sizeof(__tagQdUpgradeEvent);
    case qd::plugin_event::DeviceOnline:
    case qd::plugin_event::DeviceOffline:
    case qd::plugin_event::Reconnecting:
    case qd::plugin_event::ReconnectFailed:
    case qd::plugin_event::StreamStarted:
    case qd::plugin_event::StreamFailed:
    case qd::plugin_event::NoData:
    case qd::plugin_event::NoVideo:
    case qd::plugin_event::ChannelDisabled:
    case qd::plugin_event::ChannelDeleted:
    case qd::stream_event::RecordWriteError:
    case qd::stream_event::RecordLengthReached:
        return sizeof(__tagQdMessageParam);
    default:
        return 0;
    }
}

std::string EventCopy::channelGuid() const
{
    if (m_payload.empty())
        return {};
    const uint8_t* p = m_payload.data();
    switch (m_info.type) {
    case qd::plugin_event::Alarm:
        return qd::readText(reinterpret_cast<const __tagQdAlarmData*>(p)->channelGuid);
    case qd::plugin_event::RecordingStatus:
        return qd::readText(reinterpret_cast<const __tagQdRecordingStatus*>(p)->channelGuid);
    case qd::plugin_event::OnlineStatus:
        return qd::readText(reinterpret_cast<const __tagQdOnlineStatus*>(p)->channel_guid);
    case qd::plugin_event::Upgrade:
        return {};
    default:
        // A payload that is not empty has a type listed in payloadSize(), so what arrives here is
        // a message record.
        return qd::readText(reinterpret_cast<const __tagQdMessageParam*>(p)->channelGuid);
    }
}

EventCopy::EventCopy(const EventCopy& other)
    : m_info(other.m_info), m_payload(other.m_payload), m_count(other.m_count), m_third(other.m_third)
{
    // The copied info still points into the other object's buffer, which may be freed first.
    point();
}

EventCopy& EventCopy::operator=(const EventCopy& other)
{
    m_info = other.m_info;
    m_payload = other.m_payload;
    m_count = other.m_count;
    m_third = other.m_third;
    point();
    return *this;
}

// Must run after each change of m_payload, since resizing or assigning a vector can move its
// bytes.
void EventCopy::point()
{
    m_info.data = m_payload.empty() ? nullptr : m_payload.data();
}

} // namespace qdsdk

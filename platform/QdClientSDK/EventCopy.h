// A copy of an event and its payload, kept until it has been delivered. The
// payload's size follows from the event type; types without a known payload
// are passed on without one.
#pragma once

#include <qd/QdRecords.h>

#include <string>
#include <vector>

namespace qdsdk {

class EventCopy {
public:
    EventCopy(const __tagQdEventInfo& event, int count, int third);
    // An event of the SDK's own about a channel (a message record).
    static EventCopy message(int type, const std::string& deviceGuid, const std::string& channelGuid);
    // Bytes of the payload of an event type; 0 when the type carries none.
    static size_t payloadSize(int type);

    __tagQdEventInfo* info() { return &m_info; }
    int type() const { return m_info.type; }
    int count() const { return m_count; }
    int third() const { return m_third; }
    // The channel GUID a message, alarm or status record names, or "".
    std::string channelGuid() const;

    EventCopy(const EventCopy& other);
    EventCopy& operator=(const EventCopy& other);

private:
    EventCopy() = default;
    void point();

    __tagQdEventInfo m_info{};
    std::vector<uint8_t> m_payload;
    int m_count = 1;
    int m_third = 0;
};

} // namespace qdsdk

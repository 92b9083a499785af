/*
 * Wraps an alarm or status record as an event that owns a copy, so the caller's record may go once
 * the factory returns. Each factory sets the type together with the matching pointer, and view()
 * relies on that pairing.
 */
#include "QueuedEvent.h"

#include <qd/QdEvents.h>

namespace alarm_service {

QueuedEvent QueuedEvent::Alarm(const __tagQdAlarmData& alarm)
{
    QueuedEvent event;
    event.m_type = qd::alarm_service_event::Alarm;
    event.m_alarm = std::make_unique<__tagQdAlarmData>(alarm);
    return event;
}

QueuedEvent QueuedEvent::Status(const __tagQdOnlineStatus& status)
{
    QueuedEvent event;
    event.m_type = qd::alarm_service_event::ChannelStatus;
    event.m_status = std::make_unique<__tagQdOnlineStatus>(status);
    return event;
}

__tagQdEventInfo QueuedEvent::view() const
{
    __tagQdEventInfo info;
    qd::zeroFill(info);
    info.type = m_type;
    // Lends the owned record without copying it.
    info.data = m_alarm ? static_cast<void*>(m_alarm.get()) : static_cast<void*>(m_status.get());
    return info;
}

} // namespace alarm_service

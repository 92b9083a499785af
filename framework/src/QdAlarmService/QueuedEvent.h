// One event waiting in a queue of the engine: an alarm (300) or a channel
// status (302), owning its data. view() is the record form the database and
// the host are handed.
#pragma once

#include <qd/QdRecords.h>

#include <memory>

namespace alarm_service {

class QueuedEvent {
public:
    static QueuedEvent Alarm(const __tagQdAlarmData& alarm);
    static QueuedEvent Status(const __tagQdOnlineStatus& status);

    int type() const { return m_type; }
    __tagQdAlarmData* alarm() const { return m_alarm.get(); }
    __tagQdOnlineStatus* status() const { return m_status.get(); }
    // Valid while this event lives.
    __tagQdEventInfo view() const;

private:
    int m_type = 0;
    std::unique_ptr<__tagQdAlarmData> m_alarm;
    std::unique_ptr<__tagQdOnlineStatus> m_status;
};

} // namespace alarm_service

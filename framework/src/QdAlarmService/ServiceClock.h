// The clock the alarm service reads and waits by. The system clock reads
// time() and waits the nominal time; a test installs its own to move the
// seconds and shorten the waits.
#pragma once

#include <chrono>

namespace alarm_service {

class ServiceClock {
public:
    virtual ~ServiceClock() = default;
    // Whole seconds since 1970.
    virtual long long Seconds() = 0;
    // The real wait that stands for a nominal wait of ms milliseconds.
    virtual std::chrono::microseconds RealDelay(unsigned long ms) = 0;
};

// The clock in use; the system clock unless a test installed one.
ServiceClock& CurrentClock();
// Installs a clock (null restores the system clock). The clock must outlive
// every engine that runs while it is installed.
void SetServiceClock(ServiceClock* clock);
// Sleeps the real wait of a nominal ms.
void ServiceSleep(unsigned long ms);
// Seconds of the current clock as the int the watch records keep.
int ServiceSeconds();
// Local time of the current clock as "yyyymmddhhmmss".
void ServiceTimeText(char* field, size_t width);

} // namespace alarm_service

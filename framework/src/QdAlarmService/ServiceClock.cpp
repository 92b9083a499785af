/*
 * Gives the service its time and its waits through a replaceable clock. The helpers ask
 * CurrentClock() on every call, so an installed clock takes effect from the next call on.
 */
#include "ServiceClock.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace alarm_service {

namespace {

class SystemClock : public ServiceClock {
public:
    long long Seconds() override { return static_cast<long long>(std::time(nullptr)); }
    std::chrono::microseconds RealDelay(unsigned long ms) override { return std::chrono::milliseconds(ms); }
};

SystemClock g_systemClock;
std::atomic<ServiceClock*> g_clock{nullptr};

} // namespace

ServiceClock& CurrentClock()
{
    // Loaded once, so the null test and the dereference see the same pointer.
    ServiceClock* clock = g_clock.load();
    return clock != nullptr ? *clock : g_systemClock;
}

void SetServiceClock(ServiceClock* clock)
{
    g_clock.store(clock);
}

void ServiceSleep(unsigned long ms)
{
    std::this_thread::sleep_for(CurrentClock().RealDelay(ms));
}

int ServiceSeconds()
{
    return static_cast<int>(CurrentClock().Seconds());
}

void ServiceTimeText(char* field, size_t width)
{
    std::time_t now = static_cast<std::time_t>(CurrentClock().Seconds());
    std::tm local{};
    localtime_r(&now, &local);
    // Needs 15 bytes, 14 digits and the terminator. When the text does not fit, strftime returns 0
    // and leaves the field undefined, so it is emptied.
    if (width > 0 && std::strftime(field, width, "%Y%m%d%H%M%S", &local) == 0)
        field[0] = '\0';
}

} // namespace alarm_service

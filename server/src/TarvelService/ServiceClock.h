// The service's clock in whole seconds. Tests replace its source to step
// through time-outs and the periodic "running" lines.
#pragma once

#include <cstdint>

namespace netservice_tarvel {

class ServiceClock {
public:
    using Source = int64_t (*)();

    static int64_t NowSeconds();
    // Null restores the system clock.
    static void SetSource(Source source);
};

} // namespace netservice_tarvel

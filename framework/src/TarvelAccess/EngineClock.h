// The plug-in's clock in whole seconds (expiry, heartbeat, live check,
// silence). Tests move it forward instead of sleeping.
#pragma once

namespace netaccess_tarvel {

class EngineClock {
public:
    static long Now();
    // Added to the real time from now on.
    static void SetOffset(long seconds);
    static long Offset();
};

} // namespace netaccess_tarvel

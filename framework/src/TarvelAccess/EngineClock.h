// The plug-in's clock in whole seconds (expiry, heartbeat, live check,
// silence). It measures ages only, so it runs on the monotonic clock: a
// change of the wall clock neither expires every pending request at once
// nor holds the heartbeats back. Tests move it forward instead of sleeping,
// or hold it still and set it.
#pragma once

namespace netaccess_tarvel {

class EngineClock {
public:
    static long Now();
    // Added to the clock's reading from now on.
    static void SetOffset(long seconds);
    static long Offset();
    // Tests: the clock reads `seconds` (offset included) until Release.
    static void Hold(long seconds);
    static void Release();
};

} // namespace netaccess_tarvel

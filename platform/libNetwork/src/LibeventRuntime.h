// Process-wide preparation of libevent, done once before the first event
// base: thread support (locks inside bufferevents and bases) and SIGPIPE
// ignored, since libevent writes with writev, which raises it on a closed peer.
#pragma once

namespace libnetwork {

class LibeventRuntime {
public:
    // 0 when ready, -1 when libevent's thread support could not be enabled.
    static int Prepare();
};

} // namespace libnetwork

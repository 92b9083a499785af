// One network event on its way from the listener to the server thread.
#pragma once

#include <memory>

namespace netservice_tarvel {

enum NetDataEvent {
    NET_DATA_ACCEPT = 1,
    NET_DATA_CLOSE = 2,
    NET_DATA_RECEIVED = 3,
};

struct __NET_DATA {
    int connid = 0;
    int event = 0;
    std::unique_ptr<char[]> data; // received bytes of a data event
    int length = 0;
};

} // namespace netservice_tarvel

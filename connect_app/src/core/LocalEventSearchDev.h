// One device that answered the LAN search.
#pragma once

#include <string>

struct LocalEventSearchDev {
    std::string serial;   // "SerialNum": the cloud's device id
    std::string lan_ip;   // the answer's source address
    int port = 0;         // "DevPort"
};

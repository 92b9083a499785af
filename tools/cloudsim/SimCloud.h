// The cloud's public services on one loop: region service, gateway and
// STUN server, the region answer naming the other two (the relay address is
// the gateway's until a relay server exists).
#pragma once

#include <stdint.h>

#include <string>

#include "GatewayService.h"
#include "RegionService.h"
#include "SimLoop.h"
#include "StunService.h"

namespace cloudsim {

class SimCloud {
public:
    explicit SimCloud(SimLoop& loop) : region(loop), gateway(loop), stun(loop) {}

    // Everything on `address`: the region service on `region_port`, the
    // others on free ports (or the ones given). `public_address` is what
    // the region answer names (the address itself when empty).
    bool Start(const std::string& address, uint16_t region_port, uint16_t gateway_port = 0, uint16_t stun_port = 0,
               const std::string& public_address = std::string());
    void Stop();

    RegionService region;
    GatewayService gateway;
    StunService stun;
};

}  // namespace cloudsim

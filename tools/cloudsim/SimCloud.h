// The cloud's public services on one loop: region service, gateway and
// STUN server and TCP relay server, the region answer naming the others.
#pragma once

#include <stdint.h>

#include <string>

#include "GatewayService.h"
#include "RegionService.h"
#include "RelayService.h"
#include "SimLoop.h"
#include "StunService.h"

namespace cloudsim {

class SimCloud {
public:
    explicit SimCloud(SimLoop& loop) : region(loop), gateway(loop), stun(loop), relay(loop) {}

    // Everything on `address`: the region service on `region_port`, the
    // others on free ports (or the ones given). `public_address` is what
    // the region answer names (the address itself when empty).
    bool Start(const std::string& address, uint16_t region_port, uint16_t gateway_port = 0, uint16_t stun_port = 0,
               const std::string& public_address = std::string());
    void Stop();

    RegionService region;
    GatewayService gateway;
    StunService stun;
    RelayService relay;
};

}  // namespace cloudsim

/*
 * Starts the gateway, STUN and relay services first, because the region answer needs the port
 * numbers they were given, and opens the region service last; the first failure ends the start
 * with false.
 */
#include "SimCloud.h"

namespace cloudsim {

bool SimCloud::Start(const std::string& address, uint16_t region_port, uint16_t gateway_port, uint16_t stun_port,
                     const std::string& public_address)
{
    if (!gateway.Start(address, gateway_port) || !stun.Start(address, stun_port) || !relay.Start(address, 0))
        return false;
    std::string named = public_address.empty() ? address : public_address;
    region.SetAnswer(named, gateway.Port(), named, relay.Port(), named, stun.Port());
    return region.Start(address, region_port);
}

void SimCloud::Stop()
{
    region.Stop();
    gateway.Stop();
    stun.Stop();
    relay.Stop();
}

}  // namespace cloudsim

// The region service: a bare PDU header in, the gateway, relay and STUN
// addresses out as three JSON texts in a ServiceAddrResp. The connection
// stays open until the app closes it.
#pragma once

#include <stdint.h>

#include <atomic>
#include <list>
#include <memory>
#include <string>

#include "BoundPort.h"
#include "PduLink.h"
#include "SimLoop.h"
#include "TcpListener.h"

namespace cloudsim {

class RegionService {
public:
    enum Mode {
        ANSWER,        // the three addresses
        DOWN,          // not listening: connections are refused, the address kept
        GARBAGE_JSON,  // a well-formed answer whose texts are no JSON
        BAD_FLAG,      // a header with another flag
    };

    explicit RegionService(SimLoop& loop) : _loop(loop) {}
    ~RegionService();

    bool Start(const std::string& address, uint16_t port);
    void Stop();
    uint16_t Port() const { return _port; }
    void SetAnswer(const std::string& gateway, uint16_t gateway_port, const std::string& relay, uint16_t relay_port,
                   const std::string& stun, uint16_t stun_port);
    void SetMode(Mode mode);
    int Queries() const { return _queries.load(); }

private:
    void OnQuery(PduLink* link, const WireHeader& header);
    void Reap();

    SimLoop& _loop;
    TcpListener _listener;
    BoundPort _kept;
    std::string _address;
    uint16_t _port = 0;
    Mode _mode = ANSWER;
    std::string _gateway, _relay, _stun;
    uint16_t _gateway_port = 0, _relay_port = 0, _stun_port = 0;
    std::list<std::unique_ptr<PduLink>> _links;
    std::atomic<int> _queries{0};
};

}  // namespace cloudsim

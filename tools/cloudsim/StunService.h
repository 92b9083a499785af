// The P2P server's STUN side (RFC 3489): a Binding Request in, a Binding
// Response with the request's source as MAPPED-ADDRESS out.
#pragma once

#include <stdint.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "SimLoop.h"

struct event;

namespace cloudsim {

struct StunRequestSeen {
    uint8_t id[16];
    uint32_t ip;  // host order
    uint16_t port;
};

class StunService {
public:
    enum Mode { ANSWER, SILENT, WRONG_ID };

    explicit StunService(SimLoop& loop) : _loop(loop) {}
    ~StunService();

    bool Start(const std::string& address, uint16_t port);
    void Stop();
    uint16_t Port() const { return _port; }
    void SetMode(Mode mode);
    int Requests() const { return _requests.load(); }
    std::vector<StunRequestSeen> Seen();

    // The answer to a request with this id from ip:port (host order).
    static std::string Answer(const uint8_t id[16], uint32_t ip, uint16_t port);

private:
    static void ReadCb(int fd, short what, void* self);

    SimLoop& _loop;
    int _sock = -1;
    uint16_t _port = 0;
    struct event* _event = nullptr;
    Mode _mode = ANSWER;
    std::atomic<int> _requests{0};
    std::mutex _mutex;
    std::vector<StunRequestSeen> _seen;
};

}  // namespace cloudsim

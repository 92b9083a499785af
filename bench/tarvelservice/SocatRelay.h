// The yardstick of the fan-out benchmark: a plain relay with no protocol
// work. One socat process per client copies a pipe from this process to a
// loopback connection; each packet is written into every pipe in turn.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class SocatRelay {
public:
    // The socat program on PATH; empty when there is none.
    static std::string Program();

    SocatRelay() = default;
    ~SocatRelay();
    SocatRelay(const SocatRelay&) = delete;
    SocatRelay& operator=(const SocatRelay&) = delete;

    // Starts n relays that connect to a listener of ours; *clients gets the
    // accepted sockets, the clients' ends. False when not all came.
    bool Start(int n, std::vector<int>* clients);
    // One packet into every pipe; false once a relay is gone.
    bool Feed(const char* data, size_t length);
    // Closes the pipes and waits for the relays to end.
    void Stop();

private:
    std::vector<int> m_pipes;
    std::vector<pid_t> m_children;
};

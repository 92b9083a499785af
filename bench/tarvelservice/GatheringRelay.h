// The yardstick of the fan-out benchmark: a plain relay with no protocol
// work that reads and writes as the service does. Its source is a loopback
// connection that gets one send per packet, as a device sends frames; one
// thread reads what the source has, keeps each piece once for every
// client, and writes each client everything queued for it in one gathered
// write per wake-up, watching a client whose socket is full until it takes
// more. The relay drops nobody: it stops reading its source while the
// slowest client is too far behind.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class GatheringRelay {
public:
    // The most bytes queued for the slowest client before the source waits.
    static constexpr size_t kMaxBehindBytes = 4 * 1024 * 1024;

    GatheringRelay() = default;
    ~GatheringRelay();
    GatheringRelay(const GatheringRelay&) = delete;
    GatheringRelay& operator=(const GatheringRelay&) = delete;

    // Connects the source and n loopback clients and starts the relay;
    // *clients gets the clients' ends. False when not all connected.
    bool Start(int n, std::vector<int>* clients);
    // Sends one packet into the source, as a device does: waits while the
    // relay does not read it. False once the source is ended.
    bool Feed(const char* data, size_t length);
    // Ends the source: a Feed waiting returns.
    void EndFeed();
    // Ends the relay thread and closes its ends.
    void Stop();

private:
    struct Client {
        int fd = -1;
        uint64_t next = 0;  // sequence number of the next piece to write
        size_t offset = 0;  // bytes of that piece already written
        bool blocked = false;
        bool failed = false;
    };

    void Run();
    // Reads what the source holds, up to the bound; false at its end.
    bool ReadSource();
    void WriteClient(Client& client);
    void Watch(int fd, uint64_t key, uint32_t events);
    // Lets go of the pieces every client has written.
    void Release();

    std::vector<Client> m_clients;
    int m_poller = -1;
    int m_wake = -1;
    int m_sourceIn = -1;  // the relay's end
    int m_sourceOut = -1; // the feeder's end
    bool m_reading = true;
    bool m_sourceEnded = false;
    std::deque<std::string> m_pieces;
    uint64_t m_base = 0; // sequence number of m_pieces.front()
    size_t m_queuedBytes = 0;
    std::vector<char> m_buffer;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

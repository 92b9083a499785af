// The clients of the fan-out benchmark: reader threads over loopback
// sockets that count the bytes delivered to each and, with a hand-over
// book, the time from a frame's hand-over to the last byte of its packet.
#pragma once

#include "HandOverBook.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FanOutReaders {
public:
    // Takes the sockets (closed at destruction); book may be null.
    FanOutReaders(std::vector<int> sockets, HandOverBook* book, int threads);
    ~FanOutReaders();
    FanOutReaders(const FanOutReaders&) = delete;
    FanOutReaders& operator=(const FanOutReaders&) = delete;

    // Bytes read so far on each socket.
    std::vector<uint64_t> Bytes() const;
    // Sockets the far end closed.
    int Closed() const;
    // Only frames handed over from now on give latencies: not those a
    // joining client is sent from before its join. Until it is called no
    // frame does: the catch-up a late joiner is sent on joining (the
    // stream's description and frames since its key frame) is read before
    // then and would count its wait for the join as latency.
    void CountFromNow();
    // Ends the threads; the latencies (microseconds) of every packet whose
    // frame the book knew, all sockets together.
    std::vector<double> Stop();

private:
    struct Connection {
        int fd = -1;
        std::atomic<uint64_t> bytes{0};
        std::atomic<bool> closed{false};
        std::string pending;
        bool unfollowable = false; // reader thread only
    };

    void Run(int part, int parts);
    void Parse(Connection& connection, HandOverBook::Clock::time_point at, std::vector<double>* latencies);

    std::unique_ptr<Connection[]> m_connections;
    size_t m_count = 0;
    HandOverBook* m_book;
    std::atomic<bool> m_stop{false};
    std::atomic<HandOverBook::Clock::rep> m_countFrom{HandOverBook::Clock::time_point::max().time_since_epoch().count()};
    std::vector<std::thread> m_threads;
    std::mutex m_latencyMutex;
    std::vector<double> m_latencies;
};

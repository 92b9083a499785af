// An in-process UDP relay between two loopback peers for transport tests.
// The client sends to port(); the relay forwards to the server's port and
// back. Per direction it can lose, duplicate, reorder and delay datagrams
// (seeded), drop datagrams by kind or count, black-hole a direction for a
// time, and send forged datagrams from a port of its own. Datagrams are
// classed by the transport's first header word: kinds 0-7 are control
// types, 8 data, 9 anything shorter than a header or of another type.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace testing_support {

enum class RelayDirection { ToServer = 0, ToClient = 1 };

struct RelayLink {
    double loss = 0.0;       // probability a datagram is lost
    double duplicate = 0.0;  // probability it is sent twice
    double reorder = 0.0;    // probability it is held back behind later ones
    std::chrono::microseconds delay{0};
    std::chrono::microseconds reorderHold{2000};
    uint32_t seed = 1;
};

struct RelayCounters {
    uint64_t forwarded[10] = {};
    uint64_t dropped[10] = {};
    uint64_t duplicated[10] = {};
    uint64_t total() const;
};

class UdpRelay {
public:
    static const int kData = 8;
    static const int kOther = 9;

    explicit UdpRelay(uint16_t serverPort);
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    uint16_t port() const { return frontPort_; }
    uint16_t forgerPort() const { return forgerPort_; }
    uint16_t serverFacingPort() const { return backPort_; }

    void configure(RelayDirection direction, const RelayLink& link);
    // Drops every datagram of the kind while on.
    void dropKind(RelayDirection direction, int kind, bool on);
    // Drops the next count datagrams of the kind (-1: of any kind).
    void dropNext(RelayDirection direction, int kind, int count);
    void blackHole(RelayDirection direction, std::chrono::milliseconds duration);
    // Sends a datagram from the forger's port to that direction's receiver.
    void forge(RelayDirection direction, const std::vector<uint8_t>& datagram);
    // Sends a datagram as if relayed: from the address the receiver knows as its peer.
    void inject(RelayDirection direction, const std::vector<uint8_t>& datagram);
    RelayCounters counters(RelayDirection direction) const;
    // Keeps a copy of every datagram of the kind that arrives for the direction.
    struct Captured {
        std::chrono::steady_clock::time_point at;
        std::vector<uint8_t> bytes;
    };
    void capture(RelayDirection direction, int kind, bool on);
    std::vector<Captured> captured(RelayDirection direction, int kind) const;
    // True once the client has sent something (its address is known).
    bool clientKnown() const;

    static int kindOf(const uint8_t* data, size_t length);
    // A socket bound to 127.0.0.1 on a free port (type SOCK_DGRAM or
    // SOCK_STREAM), with room for bursts; the port goes to *port.
    static int openLoopback(uint16_t* port, int type = SOCK_DGRAM);
    // The same, handing back the whole bound address.
    static int openLoopback(struct sockaddr_in* address, int type = SOCK_DGRAM);

private:
    struct Pending {
        std::chrono::steady_clock::time_point due;
        uint64_t order;
        int direction;
        std::vector<uint8_t> bytes;
        bool operator>(const Pending& other) const
        {
            return due != other.due ? due > other.due : order > other.order;
        }
    };
    struct Side {
        RelayLink link;
        std::mt19937 rng{1};
        bool dropKinds[10] = {};
        bool captureKinds[10] = {};
        std::vector<Captured> captured[10];
        int dropNextKind = -2;
        int dropNextCount = 0;
        std::chrono::steady_clock::time_point blackHoleUntil{};
        RelayCounters counters;
    };

    void run();
    void receiveOn(int sock, int direction);
    void handle(int direction, std::vector<uint8_t> bytes, std::chrono::steady_clock::time_point now);
    void sendNow(int direction, const std::vector<uint8_t>& bytes);
    void flushDue(std::chrono::steady_clock::time_point now);

    int front_ = -1;
    int back_ = -1;
    int forger_ = -1;
    uint16_t frontPort_ = 0;
    uint16_t backPort_ = 0;
    uint16_t forgerPort_ = 0;
    struct sockaddr_in server_ {};
    struct sockaddr_in client_ {};
    bool clientKnown_ = false;

    mutable std::mutex mutex_;
    Side sides_[2];
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> queue_;
    uint64_t order_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testing_support

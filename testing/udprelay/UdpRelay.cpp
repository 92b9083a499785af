/*
 * Relays UDP datagrams between one client and one server on loopback, and loses, delays, reorders
 * or duplicates them as a test asks. The client talks to the front socket and the server sees the
 * back socket, so each side takes the relay for its peer. A single thread polls both, passes each
 * datagram through the rules of its direction, and sends it at once or queues it until it is due.
 * Tests change rules and read counters from their own threads; one mutex guards the rules,
 * counters, captures, client address and queue.
 */
#include "UdpRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {


// Binds to port 0, so the kernel picks a free port, and getsockname then reads back which one it
// was.
int UdpRelay::openLoopback(uint16_t* port, int type)
{
    int s = socket(AF_INET, type, 0);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<struct sockaddr*>(&a), sizeof a);
    // Asks for 4 MiB each way (4 << 20 = 4194304 bytes), so that a burst is less likely to be lost
    // in the kernel, where the counters would not show it. The system may grant less.
    int size = 4 << 20;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<struct sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return s;
}

int UdpRelay::openLoopback(struct sockaddr_in* address, int type)
{
    uint16_t port = 0;
    int s = openLoopback(&port, type);
    memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address->sin_port = htons(port);
    return s;
}

uint64_t RelayCounters::total() const
{
    uint64_t t = 0;
    for (uint64_t v : forwarded)
        t += v;
    return t;
}

UdpRelay::UdpRelay(uint16_t serverPort)
{
    front_ = openLoopback(&frontPort_);
    back_ = openLoopback(&backPort_);
    forger_ = openLoopback(&forgerPort_);
    // receiveOn reads until nothing is left; on a blocking socket its last read would stall the
    // relay thread.
    for (int s : {front_, back_, forger_})
        fcntl(s, F_SETFL, fcntl(s, F_GETFL, 0) | O_NONBLOCK);
    server_.sin_family = AF_INET;
    server_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server_.sin_port = htons(serverPort);
    // Started last, because run() uses the sockets and the server address at once.
    thread_ = std::thread([this] { run(); });
}

// The thread sees stop_ after its current poll, which lasts at most 5 ms. It is joined before the
// sockets close, so it cannot poll a closed descriptor. Datagrams still queued are not sent.
UdpRelay::~UdpRelay()
{
    stop_ = true;
    thread_.join();
    close(front_);
    close(back_);
    close(forger_);
}

// Sorts a datagram by its first two bytes: top bit clear is data, otherwise the remaining 15 bits
// are the type. Bytes 80 02 (hex) give 2, while 81 02 give 258, which is above 7 and so kOther.
// The result indexes the per-kind arrays, so it must stay below 10.
int UdpRelay::kindOf(const uint8_t* data, size_t length)
{
    if (length < 16)
        return kOther;
    if ((data[0] & 0x80) == 0)
        return kData;
    int type = ((data[0] & 0x7F) << 8) | data[1];
    return type <= 7 ? type : kOther;
}

void UdpRelay::configure(RelayDirection direction, const RelayLink& link)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Side& side = sides_[static_cast<int>(direction)];
    side.link = link;
    // Reseeding restarts the random sequence, so the same seed, settings and traffic repeat the
    // same decisions. Drop rules, counters and captures are left as they are.
    side.rng.seed(link.seed);
}

void UdpRelay::dropKind(RelayDirection direction, int kind, bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (kind >= 0 && kind < 10)
        sides_[static_cast<int>(direction)].dropKinds[kind] = on;
}

// Replaces any count still pending for this direction. A kind of -1 matches every datagram.
void UdpRelay::dropNext(RelayDirection direction, int kind, int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Side& side = sides_[static_cast<int>(direction)];
    side.dropNextKind = kind;
    side.dropNextCount = count;
}

void UdpRelay::blackHole(RelayDirection direction, std::chrono::milliseconds duration)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sides_[static_cast<int>(direction)].blackHoleUntil = std::chrono::steady_clock::now() + duration;
}

// Sends from a third socket, so the receiver sees a source port that is neither of the relay's own
// two. The address is copied under the lock because the relay thread may be changing client_.
void UdpRelay::forge(RelayDirection direction, const std::vector<uint8_t>& datagram)
{
    struct sockaddr_in to;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        to = direction == RelayDirection::ToServer ? server_ : client_;
    }
    sendto(forger_, datagram.data(), datagram.size(), 0, reinterpret_cast<struct sockaddr*>(&to), sizeof to);
}

// Leaves through the relay's regular socket, so the receiver cannot tell it from relayed traffic
// by its source. It skips the drop rules, the counters and the queue.
void UdpRelay::inject(RelayDirection direction, const std::vector<uint8_t>& datagram)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sendNow(static_cast<int>(direction), datagram);
}

RelayCounters UdpRelay::counters(RelayDirection direction) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return sides_[static_cast<int>(direction)].counters;
}

void UdpRelay::capture(RelayDirection direction, int kind, bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (kind >= 0 && kind < 10)
        sides_[static_cast<int>(direction)].captureKinds[kind] = on;
}

std::vector<UdpRelay::Captured> UdpRelay::captured(RelayDirection direction, int kind) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (kind < 0 || kind >= 10)
        return {};
    return sides_[static_cast<int>(direction)].captured[kind];
}

bool UdpRelay::clientKnown() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return clientKnown_;
}

void UdpRelay::sendNow(int direction, const std::vector<uint8_t>& bytes)
{
    if (direction == static_cast<int>(RelayDirection::ToServer))
        sendto(back_, bytes.data(), bytes.size(), 0, reinterpret_cast<struct sockaddr*>(&server_), sizeof server_);
    else
        sendto(front_, bytes.data(), bytes.size(), 0, reinterpret_cast<struct sockaddr*>(&client_), sizeof client_);
}

// Called with the mutex held.
void UdpRelay::handle(int direction, std::vector<uint8_t> bytes, std::chrono::steady_clock::time_point now)
{
    // The order matters: capture comes first, so dropped datagrams are recorded too; then the
    // fixed rules, the counted drops and random loss. A datagram already dropped by an earlier
    // rule does not use up the dropNext count or a random number.
    Side& side = sides_[direction];
    int kind = kindOf(bytes.data(), bytes.size());
    if (side.captureKinds[kind])
        side.captured[kind].push_back(Captured{now, bytes});
    bool drop = side.dropKinds[kind] || now < side.blackHoleUntil;
    if (!drop && side.dropNextCount > 0 && (side.dropNextKind == -1 || side.dropNextKind == kind)) {
        side.dropNextCount--;
        drop = true;
    }
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (!drop && side.link.loss > 0 && chance(side.rng) < side.link.loss)
        drop = true;
    if (drop) {
        side.counters.dropped[kind]++;
        return;
    }
    side.counters.forwarded[kind]++;
    bool twice = side.link.duplicate > 0 && chance(side.rng) < side.link.duplicate;
    bool hold = side.link.reorder > 0 && chance(side.rng) < side.link.reorder;
    // Reordering works by holding one datagram back while later ones pass. With a delay of 10 ms
    // and a hold of 5 ms it is due after 15 ms, and a duplicate after 15.3 ms.
    auto due = now + side.link.delay + (hold ? side.link.reorderHold : std::chrono::microseconds(0));
    if (twice)
        side.counters.duplicated[kind]++;
    // The direct path is taken only while the queue is empty; otherwise an undelayed datagram
    // could overtake one that is already due but not yet sent.
    if (due <= now && queue_.empty()) {
        sendNow(direction, bytes);
        if (twice)
            sendNow(direction, bytes);
        return;
    }
    if (twice)
        queue_.push(Pending{due + std::chrono::microseconds(300), order_++, direction, bytes});
    queue_.push(Pending{due, order_++, direction, std::move(bytes)});
}

void UdpRelay::receiveOn(int sock, int direction)
{
    uint8_t buf[65536];
    // At most 64 datagrams per turn, so a flood from one side cannot keep the other side and the
    // queue waiting. The lock is taken anew for each one, which lets test calls in between.
    for (int i = 0; i < 64; ++i) {
        struct sockaddr_in from;
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(sock, buf, sizeof buf, 0, reinterpret_cast<struct sockaddr*>(&from), &len);
        if (n < 0)
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        if (direction == static_cast<int>(RelayDirection::ToServer)) {
            // The latest sender becomes the client, so replies follow a client that changes its
            // port.
            client_ = from;
            clientKnown_ = true;
        } else if (!clientKnown_) {
            // Until a client has sent something there is no address to forward to; such datagrams
            // are discarded without being counted or captured.
            continue;
        }
        handle(direction, std::vector<uint8_t>(buf, buf + n), std::chrono::steady_clock::now());
    }
}

void UdpRelay::flushDue(std::chrono::steady_clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Stops at the first entry not yet due, which relies on the queue keeping the earliest due
    // time on top.
    while (!queue_.empty() && queue_.top().due <= now) {
        sendNow(queue_.top().direction, queue_.top().bytes);
        queue_.pop();
    }
}

void UdpRelay::run()
{
    while (!stop_) {
        struct pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
        int timeoutMs = 1;
        {
            // The lock covers only the look at the queue and is released before the poll, so test
            // calls do not wait for it.
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty())
                timeoutMs = 5;
        }
        // A delayed datagram is sent within a millisecond of its time: the
        // poll wakes at least that often while anything waits.
        poll(fds, 2, timeoutMs);
        if (fds[0].revents & POLLIN)
            receiveOn(front_, static_cast<int>(RelayDirection::ToServer));
        if (fds[1].revents & POLLIN)
            receiveOn(back_, static_cast<int>(RelayDirection::ToClient));
        flushDue(std::chrono::steady_clock::now());
    }
}

}  // namespace testing_support

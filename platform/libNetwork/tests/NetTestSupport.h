// Waiting for libNetwork events in tests, with bounded waits.
#pragma once

#include <libNetwork/TcpClient.h>
#include <libNetwork/TcpServer.h>

#include <LoopbackPort.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

namespace nettest {

// The next event within ms, or null.
template <typename Object>
std::unique_ptr<libnetwork::NetEvent> NextEvent(Object& object, int ms = 60000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (object.Wait(20) > 0) {
            if (auto event = object.TakeEvent())
                return event;
        }
    }
    return nullptr;
}

// Collects data events until `bytes` bytes came or ms passed.
template <typename Object>
std::string ReadBytes(Object& object, size_t bytes, int ms = 60000)
{
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (received.size() < bytes && std::chrono::steady_clock::now() < deadline) {
        if (object.Wait(20) <= 0)
            continue;
        auto event = object.TakeEvent();
        if (event && event->Type() == libnetwork::NET_EVENT_DATA)
            received.append(event->Data(), static_cast<size_t>(event->DataLength()));
    }
    return received;
}

// A plain socket connected to 127.0.0.1:port, or -1.
inline int RawConnect(int port)
{
    return wardex_testing::ConnectLoopback(port);
}

} // namespace nettest

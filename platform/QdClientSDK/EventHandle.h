// The alarm events of one device connection (QdSdkEvent): attached to the
// plug-in's alarm delivery, started, and channels subscribed on it. A
// server's plug-in has no alarm object; its events only start and stop.
#pragma once

#include "Connection.h"

#include <memory>
#include <mutex>

namespace qdsdk {

class EventHandle {
public:
    explicit EventHandle(std::shared_ptr<Connection> connection) : m_connection(std::move(connection)) {}
    ~EventHandle() { close(); }
    EventHandle(const EventHandle&) = delete;
    EventHandle& operator=(const EventHandle&) = delete;

    Connection& connection() { return *m_connection; }
    int open();
    int start();
    int stop();
    int add(__tagQdChannelParam* channels, int count);
    int remove(__tagQdChannelParam* channels, int count);
    void close();

private:
    std::shared_ptr<Connection> m_connection;
    std::mutex m_mutex;
    bool m_open = false;
    bool m_started = false;
};

} // namespace qdsdk

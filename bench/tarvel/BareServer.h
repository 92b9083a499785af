// The yardstick of the heartbeat benchmark: a plain libevent server on one
// thread that cuts the stream into packets and answers each with a canned
// reply of a given size.
#pragma once

#include <string>
#include <thread>

struct event_base;
struct evconnlistener;

class BareServer {
public:
    BareServer(int port, std::string reply);
    ~BareServer();

    const std::string& Reply() const { return m_reply; }

private:
    event_base* m_base = nullptr;
    evconnlistener* m_listener = nullptr;
    std::string m_reply;
    std::thread m_thread;
};

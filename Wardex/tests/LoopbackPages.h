// A small HTTP server on 127.0.0.1 for a web cell: it serves a few fixed
// pages by path, answers anything else with 404, and keeps the path of
// every request it saw. Each connection gets one answer and is closed; the
// accept loop wakes a few times a second so that it stops with the object.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wardex_testing {

class LoopbackPages {
public:
    // Pages by path, each an HTML body.
    explicit LoopbackPages(std::map<std::string, std::string> pages) : m_pages(std::move(pages))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_socket < 0)
            return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_socket, 16) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(m_socket);
            m_socket = -1;
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~LoopbackPages()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }

    LoopbackPages(const LoopbackPages&) = delete;
    LoopbackPages& operator=(const LoopbackPages&) = delete;

    unsigned short port() const { return m_port; }

    std::string address(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    std::vector<std::string> requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    bool saw(const std::string& path) const
    {
        const std::vector<std::string> seen = requests();
        return std::find(seen.begin(), seen.end(), path) != seen.end();
    }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 200) <= 0)
                continue;
            const int connection = ::accept(m_socket, nullptr, nullptr);
            if (connection < 0)
                continue;
            answer(connection);
            ::close(connection);
        }
    }

    // Reads up to the end of the request's head, with a bound on both its
    // size and the time it may take.
    static std::string readHead(int connection)
    {
        std::string head;
        char buffer[2048];
        while (head.size() < 16384 && head.find("\r\n\r\n") == std::string::npos) {
            pollfd waiting{connection, POLLIN, 0};
            if (::poll(&waiting, 1, 2000) <= 0)
                break;
            const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            head.append(buffer, static_cast<size_t>(got));
        }
        return head;
    }

    void answer(int connection)
    {
        const std::string head = readHead(connection);
        const size_t start = head.find(' ');
        const size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
        if (end == std::string::npos)
            return;
        const std::string path = head.substr(start + 1, end - start - 1);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(path);
        }
        const auto page = m_pages.find(path);
        const std::string body = page == m_pages.end() ? std::string("not here") : page->second;
        const std::string status = page == m_pages.end() ? "404 Not Found" : "200 OK";
        const std::string reply = "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n" +
            "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        size_t sent = 0;
        while (sent < reply.size()) {
            const ssize_t wrote = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                return;
            sent += static_cast<size_t>(wrote);
        }
    }

    const std::map<std::string, std::string> m_pages;
    int m_socket = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace wardex_testing

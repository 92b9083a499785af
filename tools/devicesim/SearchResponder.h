// Answers the UDP search requests of the device protocol on loopback.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devicesim {

struct SearchIdentity {
    std::string address = "127.0.0.1";
    std::string mac = "00:11:22:33:44:55";
    std::string name = "SimCamera";
    uint32_t port = 5000;
    uint8_t channels = 1;
    int32_t deviceClass = 500;
    std::string firmware = "V1.0.0";
    std::string user = "admin";
    std::string password = "123456";
    std::string key = "58206972";  // enciphers the password field
};

class SearchResponder {
public:
    SearchResponder() = default;
    ~SearchResponder();
    SearchResponder(const SearchResponder&) = delete;
    SearchResponder& operator=(const SearchResponder&) = delete;

    bool Start(uint16_t port = 0);
    void Stop();
    uint16_t Port() const { return m_port; }

    // The datagram sent back for every request (cut to `length` bytes when
    // given, to play a device that answers short).
    void SetReply(const std::vector<char>& datagram);
    // One datagram for each device the responder speaks for, all sent back
    // for every request.
    void SetReplies(const std::vector<std::vector<char>>& datagrams);
    int RequestsSeen() const { return m_requests.load(); }

    static std::vector<char> MakeReply(const SearchIdentity& identity, size_t length = 544);

private:
    void Loop();

    int m_socket = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::mutex m_mutex;
    std::vector<std::vector<char>> m_replies{MakeReply(SearchIdentity{})};
    std::thread m_thread;
};

}  // namespace devicesim

// Finds the maker's devices on the local network: one broadcast request per
// host address, then every reply handed to the callback on the search
// thread, and a null record when 6.1 s pass without a datagram.
#pragma once

#include <qdnet/QdNetTypes.h>

#include <ThreadLib/Thread.h>

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace netaccess_zul {

struct RECVSOCK {
    int socket;        // 0 marks a dead entry
    uint32_t address;  // local IPv4 address, host order
};

class CSearchDevice : public ThreadLib::Thread {
public:
    using Callback = int (*)(DSC_SEARCH_RESPONSE_INFO* reply, void* user);

    static constexpr int kRequestSize = 114;
    static constexpr int kReplySize = 544;

    CSearchDevice();
    ~CSearchDevice() override;

    bool start(Callback callback, void* user);
    void stop();

    void Repetition() override;
    void SendtoSearchParam();
    // Both expect m_mutex held (SendtoSearchParam takes it).
    void CheckNetCardNew();
    bool CheckIPExistNew(unsigned long address);
    static void Ide();

    // Settings: the DES key of the replies' password field and where the
    // request goes (defaults: "58206972", 255.255.255.255, port 6789).
    void SetSearchKey(const std::string& key);
    void SetTarget(const std::string& address, int port);

    static void BuildRequest(char request[kRequestSize]);
    // True when the datagram is a search reply; its password field is then
    // deciphered in place under the key.
    static bool DecodeReply(char reply[kReplySize], const char key[8]);

private:
    void ReceivePass(const std::vector<pollfd>& watched, int ready);
    static bool IsReady(const std::vector<pollfd>& watched, int socket);
    void EndLoop();

    // Guards m_sockets, m_callback and m_user against a start() while the
    // loop runs. Recursive: a callback may start a new search.
    std::recursive_mutex m_mutex;
    std::list<RECVSOCK> m_sockets;
    std::atomic<bool> m_stop{false};
    // Set once the end record went out (the thread may still be finishing).
    std::atomic<bool> m_loopEnded{false};
    bool m_threadStarted = false;
    // Monotonic time at which the wait for replies ends (under m_mutex).
    uint64_t m_waitUntil = 0;
    Callback m_callback = nullptr;
    void* m_user = nullptr;
    char m_key[8];
    std::string m_targetAddress = "255.255.255.255";
    int m_targetPort = 6789;
};

}  // namespace netaccess_zul

// A scripted peer of the plug-in on loopback: accepts connections, splits
// what the plug-in sends into packets with the codec's measuring and hands
// each request to the test's script, which answers with encoded packets or
// with raw bytes a real service never sends.
#pragma once

#include <TarvelProtocol/TarvelProtocol.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvel_test {

struct Request {
    int connection = 0;
    std::string name;
    unsigned int seq = 0;
    std::string token;
    std::string contentType;
    std::string authorization;
    std::string body;
};

class ScriptedServer {
public:
    using Script = std::function<void(ScriptedServer& server, const Request& request)>;

    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int Port() const { return m_port; }
    // Runs for every request on the reader thread of its connection. Waits
    // for a script that is running to end, so that what the old script read
    // (a test's locals) is done with once this returns.
    void SetScript(Script script);
    // Bytes to the connection (-1: the last one accepted).
    void Send(const std::string& bytes, int connection = -1);
    // Closes the connection as a server that went away does.
    void CloseConnection(int connection = -1);

    std::vector<Request> Requests();
    int Count(const std::string& name);
    bool WaitFor(const std::string& name, int times = 1, int ms = 60000);
    int Connections();

private:
    struct Peer;
    void AcceptLoop();
    void ReadLoop(Peer* peer);
    Peer* PeerAt(int connection);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    // Held while a script runs; taken before m_mutex.
    std::mutex m_running;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<Peer>> m_peers;
    std::vector<Request> m_requests;
    Script m_script;
};

// Packets as a service writes them.
std::string Packet(const std::string& contentType, const std::string& body, int status = 200);
std::string XmlAnswer(const std::string& name, unsigned int seq, const std::string& inner);
// The first whole packet an encoder writes.
std::string Encoded(const std::function<int(char*, int)>& encode, int size = 1 << 20);
std::string LoginAnswer(int result, const std::string& token, unsigned int seq);

} // namespace tarvel_test

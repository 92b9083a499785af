// Where the program's commands come from: standard input and a Unix stream
// socket. Each line read is handed to the handler and its answer written
// back as a line. The end of standard input only ends its reading.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace devicesim {

class LineServer {
public:
    using Handler = std::function<std::string(const std::string&)>;

    explicit LineServer(Handler handler);
    ~LineServer();
    LineServer(const LineServer&) = delete;
    LineServer& operator=(const LineServer&) = delete;

    // Reads commands from descriptor 0, answers on descriptor 1.
    void ReadStandardInput();
    // Listens on a Unix stream socket at path (an old socket file there is
    // replaced); false with a line on stderr when it cannot.
    bool Listen(const std::string& path);
    void Stop();

private:
    void AcceptLoop();
    // Serves one descriptor pair until its input ends or the server stops.
    void Serve(int in, int out);

    Handler m_handler;
    std::atomic<bool> m_stop{false};
    std::string m_path;
    int m_listen = -1;
    std::mutex m_mutex;
    std::list<std::thread> m_threads;
};

}  // namespace devicesim

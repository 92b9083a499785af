// Stall watchdog of one engine: a table of stream ids with the time of their
// last frame; entries silent for 10 s are dropped with a log line.
#pragma once

#include <ThreadLib/ReadWriteMutex.h>
#include <ThreadLib/TaskObject.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <map>
#include <string>

namespace netaccess_tarvel {

class IapClient;

struct __tagRealDataStatus {
    std::string address;
    IapClient* client = nullptr;
    long lastFrame = 0;
};

class Datastatus : public ThreadLib::TaskObject {
public:
    Datastatus();
    ~Datastatus() override = default;

    int AddClient(int id, const std::string& address, IapClient* client);
    int RemoveClient(int id);
    int CommitStatus(int id);
    void SetFinish();
    void ClearData();
    void OnTaskRuning() override;

    // One scan of the table (the loop runs it once a second).
    void Scan();
    bool Exists(int id);

private:
    std::atomic<bool> m_finished{false};
    std::mutex m_wakemutex;
    std::condition_variable m_wake;
    long m_lastScan;
    std::map<int, __tagRealDataStatus> m_table;
    ThreadLib::ReadWriteMutex m_lock;
};

} // namespace netaccess_tarvel

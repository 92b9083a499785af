// Stall watchdog of one engine: a table of stream ids with the time of their
// last frame; entries silent for 10 s are dropped with a log line. The
// receive loop, where the frames arrive, scans it once a second, so the
// watchdog needs no thread of its own.
#pragma once

#include <ThreadLib/ReadWriteMutex.h>

#include <map>
#include <string>

namespace netaccess_tarvel {

class IapClient;

struct __tagRealDataStatus {
    std::string address;
    IapClient* client = nullptr;
    long lastFrame = 0;
};

class Datastatus {
public:
    int AddClient(int id, const std::string& address, IapClient* client);
    int RemoveClient(int id);
    int CommitStatus(int id);
    void ClearData();

    // One scan of the table.
    void Scan();
    bool Exists(int id);

private:
    std::map<int, __tagRealDataStatus> m_table;
    ThreadLib::ReadWriteMutex m_lock;
};

} // namespace netaccess_tarvel

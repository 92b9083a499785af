// The upload channel of one session: sends a firmware file to the device on
// a TCP connection of its own (request 0x2002, then the file in 1024-byte
// chunks) from a thread of its own, and reports progress (event 10 with the
// percentage), acceptance (event 8) or failure (event 9) to the session.
#pragma once

#include "CTcpClient.h"
#include "IAccessEvent.h"

#include <ThreadLib/Thread.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace netaccess_zul {

// How long the upload waits for the device's answer after the last byte,
// in milliseconds.
extern std::atomic<int> nMsUpgradeReplyWait;

class CUpgrade : public ThreadLib::Thread {
public:
    explicit CUpgrade(IAccessEvent* sink);
    ~CUpgrade() override;
    CUpgrade(const CUpgrade&) = delete;
    CUpgrade& operator=(const CUpgrade&) = delete;

    // Connects (3 s at most), opens the file and starts the upload thread:
    // 0, or -1 (nothing started, no event).
    int startUpgrade(const char* address, int port, int sessionId, const char* path, int encryptedLogin);
    // Closes the connection, ends the upload thread if it runs and closes
    // the file.
    void stopUpgrade();
    bool IsUpgrading() const { return m_running.load(); }

    // The upload, once; the thread ends after it.
    void Repetition() override;

private:
    struct FileCloser {
        void operator()(FILE* file) const { std::fclose(file); }
    };

    // Sends the file; true when every byte went out.
    bool SendFile();
    bool AcceptedByDevice();
    void Finish(int event);

    IAccessEvent* m_sink;
    uint32_t m_sessionId = 0;
    std::unique_ptr<FILE, FileCloser> m_file;
    int m_fileLength = 0;
    int m_encryptedLogin = 0;
    std::unique_ptr<CTcpClient> m_tcp;
    std::atomic<bool> m_running{false};
};

}  // namespace netaccess_zul

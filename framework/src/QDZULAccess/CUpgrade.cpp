/*
 * Uploads one firmware file per start. startUpgrade runs on the caller's thread: it connects,
 * opens and measures the file, then starts the thread whose single Repetition sends the request
 * header and the file and waits for the device's answer. Finish then reports the outcome to the
 * sink from that same thread. m_running links the two threads: it is set before the thread starts
 * and cleared before the outcome is told.
 */
#include "CUpgrade.h"

#include "NetProtocol.h"
#include "NetTime.h"

#include <Logsmith/Logsmith.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>

namespace netaccess_zul {

// Read once per upload, when the wait begins, so a later change does not touch a wait under way.
// Zero or a negative value fails the upload without reading an answer.
std::atomic<int> nMsUpgradeReplyWait{60000};

namespace {

constexpr unsigned kConnectWaitMs = 3000;
constexpr int kSendBufferSize = 8192;
constexpr int kChunkSize = 1024;
constexpr int kUploadStackSize = 1048576;

constexpr int kEventAccepted = 8;
constexpr int kEventFailed = 9;
constexpr int kEventProgress = 10;

// The upload's Chinese lines are written in the GBK code page.
constexpr const char* kLineHeaderFailed = "\xB7\xA2\xCB\xCD\xC9\xFD\xBC\xB6\xC3\xFC\xC1\xEE\xB3\xF6\xB4\xED\n";
constexpr const char* kLineStart =
    "***********\xBF\xAA\xCA\xBC\xB7\xA2\xCB\xCD\xC9\xFD\xBC\xB6\xCE\xC4\xBC\xFE************\n";
constexpr const char* kLineSendFailed = "\xB7\xA2\xCB\xCD\xCE\xC4\xBC\xFE\xB3\xF6\xB4\xED\n";
constexpr const char* kLineEnd =
    "***********\xBD\xE1\xCA\xF8\xB7\xA2\xCB\xCD\xC9\xFD\xBC\xB6\xCE\xC4\xBC\xFE************\n";
constexpr const char* kLineSucceeded = "\xC9\xFD\xBC\xB6\xB3\xC9\xB9\xA6\n";
constexpr const char* kLineFailed = "\xC9\xFD\xBC\xB6\xCA\xA7\xB0\xDC\n";

}  // namespace

CUpgrade::CUpgrade(IAccessEvent* sink) : m_sink(sink), m_tcp(std::make_unique<CTcpClient>()) {}

CUpgrade::~CUpgrade()
{
    stopUpgrade();
}

int CUpgrade::startUpgrade(const char* address, int port, int sessionId, const char* path, int encryptedLogin)
{
    if (m_running.load() || path == nullptr)
        return -1;
    // The previous upload's thread has ended; reap it.
    DestroyThread();
    if (!m_tcp->Connect(address, port, kConnectWaitMs))
        return -1;
    m_tcp->SetSendBuff(kSendBufferSize);
    m_sessionId = static_cast<uint32_t>(sessionId);
    m_encryptedLogin = encryptedLogin;
    m_file.reset(std::fopen(path, "rb"));
    if (!m_file)
        return -1;
    struct stat info {};
    // m_fileLength and the counters of SendFile are int, so a larger file could not be counted. An
    // empty file passes with length 0.
    if (fstat(fileno(m_file.get()), &info) != 0 || info.st_size > INT_MAX) {
        m_file.reset();
        return -1;
    }
    m_fileLength = static_cast<int>(info.st_size);
    // Repetition left the exit flag set in the previous upload, so it has to be cleared before a
    // new thread starts.
    SetExit(false);
    // Set before the thread exists: a short upload may reach Finish at once, and setting the flag
    // afterwards would leave it true with no upload running.
    m_running.store(true);
    if (!CreateThread(true, kUploadStackSize)) {
        m_running.store(false);
        m_file.reset();
        return -1;
    }
    return 0;
}

void CUpgrade::stopUpgrade()
{
    // The order matters. Shutdown makes a blocked Send or Recv return so that the thread can end;
    // the descriptor and the file are released after that, because the thread uses both.
    m_tcp->Shutdown();
    DestroyThread();
    m_tcp->Close();
    m_file.reset();
    m_running.store(false);
}

void CUpgrade::Repetition()
{
    // Asked for at the start, so that the thread ends after this one pass.
    SetExit(true);
    ARG_CMD header = MakeCommandHeader(kCmdFirmwareUpload, m_encryptedLogin != 0, m_sessionId,
                                       static_cast<uint32_t>(m_fileLength), 1);
    if (!m_tcp->Send(reinterpret_cast<const char*>(&header), sizeof(header))) {
        Jw_Write_Log(600, "Repetition", "%s", kLineHeaderFailed);
        Finish(kEventFailed);
        return;
    }
    Jw_Write_Log(600, "Repetition", "%s", kLineStart);
    bool whole = SendFile();
    Jw_Write_Log(600, "Repetition", "%s", kLineEnd);
    // A file sent in part cannot be accepted: no answer is awaited for it.
    if (whole && AcceptedByDevice()) {
        Jw_Write_Log(600, "Repetition", "%s", kLineSucceeded);
        Finish(kEventAccepted);
        return;
    }
    Jw_Write_Log(600, "Repetition", "%s", kLineFailed);
    Finish(kEventFailed);
}

bool CUpgrade::SendFile()
{
    char chunk[kChunkSize];
    int sent = 0;
    int lastPercent = 0;
    while (sent < m_fileLength) {
        // The last chunk is cut to what is left: a file of 2500 bytes goes out as 1024, 1024 and
        // 452.
        size_t want = static_cast<size_t>(std::min(kChunkSize, m_fileLength - sent));
        size_t got = std::fread(chunk, 1, want, m_file.get());
        // Reached when the file shrank after it was measured or a read failed.
        if (got == 0)
            return false;
        if (!m_tcp->Send(chunk, static_cast<int>(got))) {
            Jw_Write_Log(600, "Repetition", "%s", kLineSendFailed);
            return false;
        }
        sent += static_cast<int>(got);
        int percent = static_cast<int>(static_cast<float>(sent) / static_cast<float>(m_fileLength) * 100.0f);
        // Told only when the whole percentage changes: 2500 bytes give 40, 81 and 100. The pointer
        // refers to a local variable, so a receiver that needs the value later must copy it.
        if (percent != lastPercent && percent > 0) {
            Jw_Write_Log(600, "Repetition", "updategrade percentage: %d%%\n", percent);
            m_sink->MessageNotify(kEventProgress, -1, &percent);
            lastPercent = percent;
        }
    }
    return true;
}

bool CUpgrade::AcceptedByDevice()
{
    // Only a whole reply header for this request with status 0, within the
    // wait, accepts.
    ARG_CMD reply{};
    auto* into = reinterpret_cast<char*>(&reply);
    int held = 0;
    // One deadline for the whole header: an answer arriving in small pieces does not prolong the
    // wait.
    uint64_t deadline = GetMonotonicTime() + static_cast<uint64_t>(std::max(0, nMsUpgradeReplyWait.load()));
    while (held < static_cast<int>(sizeof(reply))) {
        uint64_t now = GetMonotonicTime();
        if (now >= deadline)
            return false;
        pollfd waiting{m_tcp->Descriptor(), POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(deadline - now)) <= 0)
            return false;
        int received = 0;
        if (!m_tcp->Recv(into + held, static_cast<int>(sizeof(reply)) - held, received))
            return false;
        held += received;
    }
    return reply.kind == 0 && reply.code == kCmdFirmwareUpload && reply.status == 0;
}

void CUpgrade::Finish(int event)
{
    m_file.reset();
    // Idle before the outcome is told, so that its receiver may start the next upload.
    m_running.store(false);
    m_sink->MessageNotify(event, -1, nullptr);
}

}  // namespace netaccess_zul

// Command channel of one session: serial-number challenge, DES login,
// heartbeat, logout, the dispatcher of every command-connection packet and
// the one-at-a-time request and reply mechanism of the configuration
// commands.
#pragma once

#include "CNetAccess.h"
#include "CReplyBody.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>

namespace netaccess_zul {

// Reply wait of every configuration request, in milliseconds.
extern int nMsWaitTime;
// How long a data reply that finds an earlier body still held waits before
// it replaces that body, in milliseconds.
extern int nMsReplacePause;

class CLoginAccess : public CNetAccess {
public:
    // Receives the body of a data reply (element size and count as the reply
    // header gave them, length the bytes actually held) before it is freed.
    using ReplyReader = std::function<void(const char* body, int elementSize, int count, int length)>;

    explicit CLoginAccess(IAccessEvent* sink);
    ~CLoginAccess() override;

    int Login(_QD_CLIENTINFO* record);
    int RequestStreamSerialNum();
    int RequestLogin();
    int SendHeartbeat();
    int RequestLogout();
    void Logout();

    void Repetition() override;
    int ProcessCMD(ARG_CMD* header, char* body) override;

    // One request at a time per channel: the lock is held from arming the
    // reply state to copying the reply out, so concurrent callers cannot
    // take each other's replies. 0 on status 0, -1 on a failed send, a
    // time-out, a refusal, a broken link, or (with a reader) no body.
    int SendRequest(const char* function, int code, const void* body, int elementSize, int count,
                    const ReplyReader& reader = nullptr, const char* timeoutLine = nullptr);

    // A request whose data reply `read` takes apart while the channel holds
    // it (the reply-length rule of CReplyBody). 0 only when the device
    // answered with status 0 and `read` gave 0; -1 otherwise.
    using BodyReader = std::function<int(const CReplyBody& reply)>;
    int Query(const char* function, int code, const void* body, int elementSize, int count,
              const BodyReader& read, const char* timeoutLine = nullptr);
    // Writes `count` records as elements of elementSize, each built by
    // build(record, element) into a zero-filled element, in one request.
    // A negative count, or records missing for a positive count: -1, nothing sent.
    template <typename Record, typename Build>
    int WriteList(const char* function, int code, const Record* records, int count, int elementSize,
                  Build build, const char* timeoutLine = nullptr);
    // The call line every configuration command logs first.
    static void LogCall(const char* function);

    // Record file search.
    int SearchRecordFile(int channel, QD_PLAYBACK_GREP_INFO* request, QD_PLAYBACK_FILE_INFO* array, int max,
                         int* count);

    // PTZ control, settings, presets, cruise points and lines, serial port.
    int PTZCtrl(int channel, QD_PTZ_OPTION* option);
    int GetPTZProperty(int channel, QD_PTZ_PROPERTY* property);
    int SetPTZProperty(int channel, QD_PTZ_PROPERTY* property);
    int GetPresetPointProperty(int channel, unsigned char selector, QD_PRESET_POINT_PROPERTY* array, int max,
                               int* count);
    int SetPresetPointProperty(int channel, QD_PRESET_POINT_PROPERTY* records, int count);
    int GetCruisePointProperty(int channel, unsigned char first, unsigned char second,
                               QD_CRUISE_POINT_PROPERTY* array, int max, int* count);
    int SetCruisePointProperty(int channel, QD_CRUISE_POINT_PROPERTY* records, int count);
    int GetCruiseLineProperty(int channel, unsigned char selector, QD_CRUISE_LINE_PROPERTY* array, int max,
                              int* count);
    int SetCruiseLineProperty(int channel, QD_CRUISE_LINE_PROPERTY* records, int count);
    int GetSerialProperty(int number, QD_PTZ_SERIAL_PROPERTY* array, int max, int* count);
    int SetSerialProperty(QD_PTZ_SERIAL_PROPERTY* records, int count);

    void SetConnectWaitTime(unsigned ms) { m_connectWaitMs = ms; }
    const unsigned char* SerialNumber() const { return ucSerialNum; }

    // Host offset west of UTC in seconds (negative east of Greenwich).
    static int GetTimeZone();

private:
    static bool IsAckCode(int code);
    static bool IsDataCode(int code);
    void HandleDataReply(const ARG_CMD& header, const char* body);

    unsigned char ucSerialNum[9] = {};
    unsigned m_connectWaitMs = 3000;
    ThreadLib::ThreadMutex m_requestMutex;
};

template <typename Record, typename Build>
int CLoginAccess::WriteList(const char* function, int code, const Record* records, int count, int elementSize,
                            Build build, const char* timeoutLine)
{
    if (count < 0 || (count > 0 && records == nullptr))
        return -1;
    uint64_t length = static_cast<uint64_t>(count) * static_cast<uint64_t>(elementSize);
    if (length > static_cast<uint64_t>(INT32_MAX - kPacketHeaderSize))
        return -1;
    std::unique_ptr<char[]> elements(new (std::nothrow) char[length > 0 ? length : 1]);
    if (!elements)
        return -1;
    for (int i = 0; i < count; ++i)
        build(records[i], elements.get() + static_cast<uint64_t>(i) * elementSize);
    LogCall(function);
    return SendRequest(function, code, count > 0 ? elements.get() : nullptr, elementSize, count, nullptr,
                       timeoutLine);
}

}  // namespace netaccess_zul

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
    // The call line, then a one-record read: `request` goes out as one
    // element of requestSize (an empty body when that is 0) and `read`
    // takes the reply apart.
    int ReadRecord(const char* function, int code, const void* request, int requestSize, const BodyReader& read,
                   const char* timeoutLine = nullptr);
    // The call line, then `body` as one element of `size`; the outcome of
    // the status reply.
    int WriteRecord(const char* function, int code, const void* body, int size, const char* timeoutLine = nullptr);
    // Encrypted-login flag of the connection record.
    bool EncryptedLogin() const { return m_clientInfo.encryptedLogin != 0; }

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

    // User accounts.
    int UserConfig(QD_USER_INFO_& account, int operation);
    int GetUserConfig(QD_USER_INFO_* array, int max, int* count);

    // Image, channel scope, encoding.
    int SetVideoParam(int channel, QD_IMAGE_PROPERTY& property);
    int GetVideoParam(int channel, QD_IMAGE_PROPERTY* property);
    int GetChannelScope(QD_CHANNEL_SCOPE* scope);
    int GetEncodingScope(int channel, QD_ENCODING_SCOPE* scope);
    int SetClientParam(int channel, QD_ENCODING_PROPERTY* records, int count);
    int GetClientParam(int channel, int stream, QD_ENCODING_PROPERTY* array, int max, int* count);

    // Network and time.
    int SetNetParam(int channel, QD_NET_PROPERTY* property);
    int GetNetParam(int channel, QD_NET_PROPERTY* property);
    int SetTimeParam(QD_TIME_INFO& time);
    int GetTimeParam(QD_TIME_INFO& time);

    // Motion detection and privacy masks.
    int GetMDInfo(int channel, QD_MOTION_DETECT_INFO* info);
    int SetMDInfo(int channel, QD_MOTION_DETECT_INFO* info);
    int GetNvrMDInfo(int channel, QD_NVR_MOTIONDETECTION_PROPERTY* info);
    int SetNvrMDInfo(int channel, QD_NVR_MOTIONDETECTION_PROPERTY* info);
    int GetMDInfoEx2(int channel, QD_MOTIONDETECTION_EX_PROPERTY* info);
    int SetMDInfoEx2(int channel, QD_MOTIONDETECTION_EX_PROPERTY* info);
    int GetVideoCover(int channel, QD_VIDEOCOVER_PROPERTY* cover);
    int SetVideoCover(int channel, QD_VIDEOCOVER_PROPERTY* cover);
    int GetNvrVideoCover(int channel, QD_NVR_VIDEOCOVER_PROPERTY* cover);
    int SetNvrVideoCover(int channel, QD_NVR_VIDEOCOVER_PROPERTY* cover);
    int GetVideoCoverEx(int channel, char* setting);
    int SetVideoCoverEx(int channel, char setting, const char* path);

    // Reboot, reset, logs.
    int Reboot();
    int RestoreDefault();
    int RestoreDefaultEx(int optionByte, unsigned long optionValue);
    int GetLogInfo(QD_LOG_GREP_INFO* criteria, QD_LOG_INFO* summary);
    int GetLogFile(QD_LOG_GREP_INFO* criteria, QD_LOG_EVENT_INFO* array, int max, int* count);
    int DeleteLogFile(QD_LOG_GREP_INFO* criteria);

    // E-mail, FTP, DDNS.
    int GetSmtp(int channel, QD_SMTP_PROPERTY* property);
    int SetSmtp(int channel, QD_SMTP_PROPERTY* property);
    int GetFtp(int channel, QD_FTP_PROPERTY* property);
    int SetFtp(int channel, QD_FTP_PROPERTY* property);
    int GetDDNS(int channel, QD_DDNS_PROPERTY* property);
    int SetDDNS(int channel, QD_DDNS_PROPERTY* property);
    int GetDvrDDNS(int channel, int selector, QD_DDNS_PROPERTY* array, int max, int* count);
    int SetDvrDDNS(int channel, QD_DDNS_PROPERTY* records, int count);

    // Storage.
    int GetStorageProperty(int channel, int first, unsigned char second, QD_STORAGE_PROPERTY* array, int max,
                           int* count);
    int SetStorageProperty(int channel, QD_STORAGE_PROPERTY* records, int count);
    int StorageOption(int channel, QD_STORAGE_OPTION* option);
    int GetStorageInfo(int channel, int first, unsigned char second, QD_STORAGE_INFO_* array, int max, int* count);

    // On-screen display and audio.
    int GetOSD(int channel, QD_DISPLAY_PROPERTY* property);
    int SetOSD(int channel, QD_DISPLAY_PROPERTY* property);
    int GetAudio(int channel, QD_AUDIO_PROPERTY* property);
    int SetAudio(int channel, QD_AUDIO_PROPERTY* property);

    // Device information, timed reboot, P2P.
    int GetDeviceInfo(QD_DEV_INFO* info);
    int SetDeviceInfo(QD_DEV_INFO* info);
    int GetTimeReboot(QD_SYSREBOOT_PROPERTY* property);
    int SetTimeReboot(QD_SYSREBOOT_PROPERTY* property);
    int GetP2P(QD_P2P_PROPERTY* property);
    int SetP2P(QD_P2P_PROPERTY* property);
    int GetP2PInfo(QD_P2P_INFO* info);

    // Protocol properties.
    int GetAgreementProperty(int channel, int protocol, QD_AGREEMENT_PROPERTY* array, int max, int* count);
    int SetAgreementProperty(int channel, QD_AGREEMENT_PROPERTY* records, int count);

    // Alarm scope and properties.
    int GetAlarmScope(int channel, QD_ALARM_SCOPE* scope);
    int GetNvrAlarmScope(int channel, QD_ALARM_SCOPE* scope);
    int GetAlarmProperty(int channel, int selector, QD_ALARM_PROPERTY* array, int max, int* count);
    int SetAlarmProperty(int channel, QD_ALARM_PROPERTY* records, int count);
    int GetNvrAlarmProperty(int channel, int selector, QD_NVR_ALARM_PROPERTY* array, int max, int* count);
    int SetNvrAlarmProperty(int channel, QD_NVR_ALARM_PROPERTY* records, int count);

    // Record and snapshot schedules.
    int GetRegularRecordProperty(int channel, QD_REGULAR_RECORD_PROPERTY* property);
    int SetRegularRecordProperty(int channel, QD_REGULAR_RECORD_PROPERTY* property);
    int GetNvrRegularRecordProperty(int channel, QD_NVR_REGULAR_RECORD_PROPERTY* property);
    int SetNvrRegularRecordProperty(int channel, QD_NVR_REGULAR_RECORD_PROPERTY* property);
    int GetRegularSnapProperty(int channel, QD_REGULAR_SNAP_PROPERTY* property);
    int SetRegularSnapProperty(int channel, QD_REGULAR_SNAP_PROPERTY* property);
    int GetNvrRegularSnapProperty(int channel, QD_NVR_REGULAR_SNAP_PROPERTY* property);
    int SetNvrRegularSnapProperty(int channel, QD_NVR_REGULAR_SNAP_PROPERTY* property);

    // Regions of interest, lens correction, video output, common system.
    int GetROIProperty(int channel, QD_ROI_PROPERTY* property);
    int SetROIProperty(int channel, QD_ROI_PROPERTY* property);
    int GetLDCProperty(int channel, QD_LDC_PROPERTY* property);
    int SetLDCProperty(int channel, QD_LDC_PROPERTY* property);
    int GetVideoOutputProperty(int channel, QD_VIDEO_OUTPUT_PROPERTY* property);
    int SetVideoOutputProperty(int channel, QD_VIDEO_OUTPUT_PROPERTY* property);
    int GetCommonSysProperty(int channel, QD_COMMON_SYS_PROPERTY* property);
    int SetCommonSysProperty(int channel, QD_COMMON_SYS_PROPERTY* property);

    // Channel properties.
    int GetChannelProperty(int channel, QD_CHANNEL_PROPERTY_* array, int max, int* count);
    int SetChannelProperty(QD_CHANNEL_PROPERTY_* records, int count);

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

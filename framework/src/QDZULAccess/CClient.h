// One login to one device: the command channel, the stream channels opened
// on it, and a thread of its own that keeps the login alive (heartbeat,
// re-login of a lost command channel, restart of lost streams, no-data
// checks). Frames go to the callbacks registered per stream, header first;
// channel events become the codes of the one process-wide message callback.
//
// A process-wide table of 512 login slots maps login handles to sessions
// and counts who holds each one, so that a call can use a session while
// another thread logs it out: the session goes when its last holder lets go.
#pragma once

#include "CLoginAccess.h"
#include "CUpgrade.h"
#include "IAccessEvent.h"

#include <qdnet/QdNetTypes.h>

#include <ThreadLib/Event.h>
#include <ThreadLib/Thread.h>
#include <ThreadLib/ThreadMutex.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

namespace netaccess_zul {

class CClient;
class CDataQueue;
class CDisplay;
class CPlayBack;
class CRealPlay;

// One slot of the login table.
struct QD_LOGIN_INFO {
    QD_LOGIN_INFO();
    char address[128];   // kept, never read
    int port;            // 0 at start, -1 once released; kept, never read
    CClient* session;    // null: the slot is free
    int refCount;        // the login itself and every call using the session
    // The login's own hold is in place: set once the login succeeded,
    // cleared when it is given back. Without it the handle names no
    // session, so a second logout cannot take another caller's hold.
    bool active;
};

class CClient : public IAccessEvent, public ThreadLib::Thread {
public:
    static constexpr int kMaxLogins = 512;
    static constexpr int kMaxStreams = 512;

    CClient();
    ~CClient() override;
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;

    // ---- The login table (all under g_threadMutex) ----
    // Takes the lowest free slot for a new session with one holder, not yet
    // active. 0, or -1 (index -1) when every slot is taken.
    static int CreateClientObject(_QD_CLIENTINFO* record, CClient** session, short* index);
    // Lowest free slot, -1 when none; the caller holds g_threadMutex.
    static int GetUnusedLoginInfoIndex();
    // Marks a created slot's login as in place (after its Login succeeded).
    static void ActivateClientObject(int loginHandle);
    // The session of an active slot with one more holder, or null.
    static CClient* GetClientObject(int loginHandle);
    // One holder less; the last one frees the slot, then logs the session
    // out and destroys it outside the lock.
    static void ReleaseClientObject(int loginHandle);
    // Gives back the login's own hold once: 0, or -1 when the slot names no
    // active login.
    static int ReleaseLogin(int loginHandle);

    // ---- Process-wide settings ----
    static void SetWaitTime(int waitMs, int tries, int intervalSeconds);
    static int WaitTime() { return m_WaitTime.load(); }
    static int TryNum() { return m_TryNum.load(); }
    static int TryInterval() { return m_TryInterval.load(); }
    static void SetMessageCallBack(QdNetMessageCallback callback, void* user);
    static int StartSearchDevice(QdNetSearchCallback callback, void* user);
    static void StopSearchDevice();
    // Where the device search sends its request (default
    // 255.255.255.255:6789); applied to the search object when it is made.
    static void SetSearchTarget(const std::string& address, int port);

    // ---- The session ----
    void SetLoginID(int loginHandle) { m_loginId.store(loginHandle); }
    int LoginID() const { return m_loginId.load(); }
    bool IsLogined() const { return m_logined.load(); }
    bool IsOnline() const { return m_online.load(); }
    int Login(_QD_CLIENTINFO* record);
    void Logout();
    void CreateReconnect();
    void DestroyReconnect();

    // Streams. A stream index names a slot 0..511; an index outside that
    // range or a slot without a stream is never followed.
    int OpenRealPlay(int loginHandle, _QD_CLIENTINFO* record, QdNetStreamDataCallback callback, void* user);
    int PlayBackStart(_QD_CLIENTINFO* record, QD_PLAYBACK_FILE_INFO* file, QdNetStreamDataCallback callback,
                      void* user);
    int DownloadRecordFileStart(_QD_CLIENTINFO* record, QD_PLAYBACK_FILE_INFO* file, const char* fileName,
                                QdNetStreamDataCallback callback, void* user);
    int CloseRealPlay(short index);
    int PlayBackPause(short index, int pause);
    int PlayBackSpeed(short index, unsigned speed);
    int PlayBackSeek(short index, int position);
    int PlayBackByFrame(short index);
    int SetAVDataCallBack(short index, QdNetStreamDataCallback callback, void* user);
    int SetPlayBackCallBack(short index, QdNetStreamDataCallback callback, void* user);
    int SetDownloadDataCallBack(short index, QdNetStreamDataCallback callback, void* user);
    int SetRestoreFrame(short index, int value);
    int GetBitStreamInfo(short index, unsigned long* bitRate, unsigned long* frameRate, unsigned long* unused1,
                         unsigned long* unused2);
    // Attaches a delivery stage: the stream's frames are then queued as
    // copies and handed on by the stage's thread.
    int StartDisplay(short index, _QD_STREAM_INFO* info);
    uint64_t GetLoginState() const { return m_loginState; }
    int GetRealPlayState(short) const { return 0; }

    int ProcessData(short index, char* data, int length, _QD_STREAM_INFO* info) override;
    int MessageNotify(int type, short index, void* data) override;
    void Repetition() override;

    // ---- Configuration commands ----
    // Every command runs on the command channel while the session is
    // online, else gives -1. Those taking a stream index send the channel
    // of that stream's record; Command gets (CLoginAccess&, int channel).
    template <typename Command>
    int OnCommandChannel(Command command);
    template <typename Command>
    int OnStreamChannel(short index, Command command);

    // Waits up to 5 s for the session to come online, then searches the
    // channel of the connection record.
    int SearchRecordFile(_QD_CLIENTINFO* record, QD_PLAYBACK_GREP_INFO* request, QD_PLAYBACK_FILE_INFO* array,
                         int max, int* count);
    int PTZCtrl(short index, QD_PTZ_OPTION* option);
    int GetPTZProperty(short index, QD_PTZ_PROPERTY* property);
    int SetPTZProperty(short index, QD_PTZ_PROPERTY* property);
    int GetPresetPointProperty(short index, unsigned char selector, QD_PRESET_POINT_PROPERTY* array, int max,
                               int* count);
    int SetPresetPointProperty(short index, QD_PRESET_POINT_PROPERTY* records, int count);
    int GetCruisePointProperty(short index, unsigned char first, unsigned char second,
                               QD_CRUISE_POINT_PROPERTY* array, int max, int* count);
    int SetCruisePointProperty(short index, QD_CRUISE_POINT_PROPERTY* records, int count);
    int GetCruiseLineProperty(short index, unsigned char selector, QD_CRUISE_LINE_PROPERTY* array, int max,
                              int* count);
    int SetCruiseLineProperty(short index, QD_CRUISE_LINE_PROPERTY* records, int count);
    int GetSerialProperty(int number, QD_PTZ_SERIAL_PROPERTY* array, int max, int* count);
    int SetSerialProperty(QD_PTZ_SERIAL_PROPERTY* records, int count);

    // ---- Device settings (see CClientConfig.cpp) ----
    int UserConfig(QD_USER_INFO_& account, int operation);
    int GetUserConfig(QD_USER_INFO_* array, int max, int* count);
    int SetVideoParam(short index, QD_IMAGE_PROPERTY& property);
    int SetVideoParam2(int channel, QD_IMAGE_PROPERTY& property);
    int GetVideoParam(short index, QD_IMAGE_PROPERTY* property);
    int GetVideoParam2(int channel, QD_IMAGE_PROPERTY* property);
    int GetChannelScope(QD_CHANNEL_SCOPE* scope);
    int GetEncodingScope(short index, QD_ENCODING_SCOPE* scope);
    int GetEncodingScope2(int channel, QD_ENCODING_SCOPE* scope);
    int SetClientParam(short index, QD_ENCODING_PROPERTY* records, int count);
    int SetClientParam2(int channel, QD_ENCODING_PROPERTY* records, int count);
    int GetClientParam(short index, int stream, QD_ENCODING_PROPERTY* array, int max, int* count);
    int GetClientParam2(int channel, int stream, QD_ENCODING_PROPERTY* array, int max, int* count);
    int SetNetParam(int channel, QD_NET_PROPERTY* property);
    int GetNetParam(int channel, QD_NET_PROPERTY* property);
    int SetTimeParam(QD_TIME_INFO& time);
    int GetTimeParam(QD_TIME_INFO& time);
    int GetMDInfo(short index, QD_MOTION_DETECT_INFO* info);
    int GetMDInfo(int channel, QD_MOTION_DETECT_INFO* info);
    int SetMDInfo(short index, QD_MOTION_DETECT_INFO* info);
    int SaveMDInfo(int channel, QD_MOTION_DETECT_INFO* info);
    int GetNvrMDInfo(short index, QD_NVR_MOTIONDETECTION_PROPERTY* info);
    int GetNvrMDInfo(int channel, QD_NVR_MOTIONDETECTION_PROPERTY* info);
    int SetNvrMDInfo(short index, QD_NVR_MOTIONDETECTION_PROPERTY* info);
    int SaveNvrMDInfo(int channel, QD_NVR_MOTIONDETECTION_PROPERTY* info);
    int GetMDInfoEx2(int channel, QD_MOTIONDETECTION_EX_PROPERTY* info);
    int SetMDInfoEx2(int channel, QD_MOTIONDETECTION_EX_PROPERTY* info);
    int GetVideoCover(short index, QD_VIDEOCOVER_PROPERTY* cover);
    int SetVideoCover(short index, QD_VIDEOCOVER_PROPERTY* cover);
    int GetNvrVideoCover(short index, QD_NVR_VIDEOCOVER_PROPERTY* cover);
    int SetNvrVideoCover(short index, QD_NVR_VIDEOCOVER_PROPERTY* cover);
    int GetVideoCoverEx(short index, char* setting);
    int SetVideoCoverEx(short index, char setting, const char* path);
    int Reboot();
    int RestoreDefault();
    int RestoreDefaultEx(int optionByte, unsigned long optionValue);
    int GetLogInfo(QD_LOG_GREP_INFO* criteria, QD_LOG_INFO* summary);
    int GetLogFile(QD_LOG_GREP_INFO* criteria, QD_LOG_EVENT_INFO* array, int max, int* count);
    int DeleteLogFile(QD_LOG_GREP_INFO* criteria);
    int GetSmtp(short index, QD_SMTP_PROPERTY* property);
    int GetSmtp2(int channel, QD_SMTP_PROPERTY* property);
    int SetSmtp(short index, QD_SMTP_PROPERTY* property);
    int SetSmtp2(int channel, QD_SMTP_PROPERTY* property);
    int GetFtp(short index, QD_FTP_PROPERTY* property);
    int GetFtp2(int channel, QD_FTP_PROPERTY* property);
    int SetFtp(short index, QD_FTP_PROPERTY* property);
    int SetFtp2(int channel, QD_FTP_PROPERTY* property);
    int GetDDNS(short index, QD_DDNS_PROPERTY* property);
    int GetDDNS2(int channel, QD_DDNS_PROPERTY* property);
    int SetDDNS(short index, QD_DDNS_PROPERTY* property);
    int SetDDNS2(int channel, QD_DDNS_PROPERTY* property);
    int GetDvrDDNS(int channel, int selector, QD_DDNS_PROPERTY* array, int max, int* count);
    int SetDvrDDNS(int channel, QD_DDNS_PROPERTY* records, int count);
    int GetStorageProperty(short index, int first, unsigned char second, QD_STORAGE_PROPERTY* array, int max, int* count);
    int GetStorageProperty2(int channel, int first, unsigned char second, QD_STORAGE_PROPERTY* array, int max, int* count);
    int SetStorageProperty(short index, QD_STORAGE_PROPERTY* records, int count);
    int SetStorageProperty2(int channel, QD_STORAGE_PROPERTY* records, int count);
    int StorageOption(short index, QD_STORAGE_OPTION* option);
    int StorageOption2(int channel, QD_STORAGE_OPTION* option);
    int GetStorageInfo(short index, int first, unsigned char second, QD_STORAGE_INFO_* array, int max, int* count);
    int GetStorageInfo2(int channel, int first, unsigned char second, QD_STORAGE_INFO_* array, int max, int* count);
    int GetOSD(short index, QD_DISPLAY_PROPERTY* property);
    int GetOSD2(int channel, QD_DISPLAY_PROPERTY* property);
    int SetOSD(short index, QD_DISPLAY_PROPERTY* property);
    int SetOSD2(int channel, QD_DISPLAY_PROPERTY* property);
    int GetAudio(short index, QD_AUDIO_PROPERTY* property);
    int GetAudioEx(int channel, QD_AUDIO_PROPERTY* property);
    int SetAudio(short index, QD_AUDIO_PROPERTY* property);
    int SetAudioEx(int channel, QD_AUDIO_PROPERTY* property);
    int GetDeviceInfo(QD_DEV_INFO* info);
    int SetDeviceInfo(QD_DEV_INFO* info);
    int GetTimeReboot(QD_SYSREBOOT_PROPERTY* property);
    int SetTimeReboot(QD_SYSREBOOT_PROPERTY* property);
    int GetP2P(QD_P2P_PROPERTY* property);
    int SetP2P(QD_P2P_PROPERTY* property);
    int GetP2PInfo(QD_P2P_INFO* info);
    int GetAgreementProperty(int channel, int protocol, QD_AGREEMENT_PROPERTY* array, int max, int* count);
    int SetAgreementProperty(int channel, QD_AGREEMENT_PROPERTY* records, int count);
    int GetAlarmProperty(int channel, int selector, QD_ALARM_PROPERTY* array, int max, int* count);
    int SetAlarmProperty(int channel, QD_ALARM_PROPERTY* records, int count);
    int GetNvrAlarmProperty(int channel, int selector, QD_NVR_ALARM_PROPERTY* array, int max, int* count);
    int SetNvrAlarmProperty(int channel, QD_NVR_ALARM_PROPERTY* records, int count);
    int GetRegularRecordProperty(int channel, QD_REGULAR_RECORD_PROPERTY* property);
    int SetRegularRecordProperty(int channel, QD_REGULAR_RECORD_PROPERTY* property);
    int GetNvrRegularRecordProperty(int channel, QD_NVR_REGULAR_RECORD_PROPERTY* property);
    int SetNvrRegularRecordProperty(int channel, QD_NVR_REGULAR_RECORD_PROPERTY* property);
    int GetRegularSnapProperty(int channel, QD_REGULAR_SNAP_PROPERTY* property);
    int SetRegularSnapProperty(int channel, QD_REGULAR_SNAP_PROPERTY* property);
    int GetNvrRegularSnapProperty(int channel, QD_NVR_REGULAR_SNAP_PROPERTY* property);
    int SetNvrRegularSnapProperty(int channel, QD_NVR_REGULAR_SNAP_PROPERTY* property);
    int GetROIProperty(int channel, QD_ROI_PROPERTY* property);
    int SetROIProperty(int channel, QD_ROI_PROPERTY* property);
    int GetLDCProperty(int channel, QD_LDC_PROPERTY* property);
    int SetLDCProperty(int channel, QD_LDC_PROPERTY* property);
    int GetVideoOutputProperty(int channel, QD_VIDEO_OUTPUT_PROPERTY* property);
    int SetVideoOutputProperty(int channel, QD_VIDEO_OUTPUT_PROPERTY* property);
    int GetCommonSysProperty(int channel, QD_COMMON_SYS_PROPERTY* property);
    int SetCommonSysProperty(int channel, QD_COMMON_SYS_PROPERTY* property);
    int GetChannelProperty(int channel, QD_CHANNEL_PROPERTY_* array, int max, int* count);
    int SetChannelProperty(QD_CHANNEL_PROPERTY_* records, int count);
    // ---- Written by hand ----
    // The recorder layout when the session logged in with encryption.
    int GetAlarmScope(int channel, QD_ALARM_SCOPE* scope);

    // ---- Firmware upgrade ----
    // Reads the device information, checks the file against it and starts
    // the upload: 0 once it runs, -1 otherwise (offline, an upload already
    // running, no device information, a refused file, no connection or an
    // unreadable file). Progress and outcome come as messages 1024..1026.
    int Upgrade(const char* path);
    // 0 when the file may be sent to the device, -1 when not.
    static int CompareUpgradeFile(QD_DEV_INFO& info, const char* path);
    // The header form: chip and sensor names and the length of the file.
    static int CheckUpgradFile(QD_DEV_INFO& info, const char* path);
    // The application form; the model code is not used.
    static int CheckUpgradFile2(int modelCode, const char* path);

private:
    enum class StreamKind { None, Live, Playback, Download };

    struct StreamCallback {
        std::atomic<QdNetStreamDataCallback> callback{nullptr};
        std::atomic<void*> user{nullptr};
        void Set(QdNetStreamDataCallback c, void* u)
        {
            callback.store(c);
            user.store(u);
        }
    };

    static bool ValidIndex(short index) { return index >= 0 && index < kMaxStreams; }
    // The stream handle of a slot.
    int StreamHandle(int index) const { return (m_loginId.load() << 16) | index; }
    void SendMessage(long code, void* data);
    void Deliver(StreamCallback& slot, int handle, char* data, int length, _QD_STREAM_INFO* info);
    void DeliverHeader(int index, int handle, _QD_STREAM_INFO* frameInfo);
    // The lowest slot without a channel, -1 when none; stream lock held.
    int FreeStreamSlot() const;
    // Makes a stream slot ready for a new channel; stream lock held.
    void PrepareSlot(int index, StreamKind kind, std::unique_ptr<CRealPlay> channel);
    // Stream lock held.
    void CloseSlot(int index);
    void DetachDisplay(int index);
    CPlayBack* PlaybackChannel(int index) const;
    bool StreamChannelNumber(short index, int& channel);
    void OnStreamLost(short index);
    void OnStreamRefused(short index);

    void LoginAccess();
    void StreamAccess();
    void RestartStream(int index);
    void SendHeartbeat();
    void CheckStreams();
    // How long the session thread sleeps after a step.
    int NextStepMs() const;

    // Process-wide settings, changed without a lock.
    static std::atomic<int> m_WaitTime;
    static std::atomic<int> m_TryNum;
    static std::atomic<int> m_TryInterval;
    static std::atomic<QdNetMessageCallback> m_fNetMessageCallBack;
    static std::atomic<void*> m_pMesgUser;

    std::array<std::unique_ptr<CDataQueue>, kMaxStreams> m_queues;
    std::atomic<int> m_loginId{-1};
    std::array<std::atomic<bool>, kMaxStreams> m_headerMarks;
    std::array<StreamCallback, kMaxStreams> m_liveCallbacks;
    std::array<StreamCallback, kMaxStreams> m_playbackCallbacks;
    std::array<StreamCallback, kMaxStreams> m_downloadCallbacks;
    std::array<std::unique_ptr<CDisplay>, kMaxStreams> m_displays;
    std::unique_ptr<CLoginAccess> m_loginAccess;
    _QD_CLIENTINFO m_loginInfo;
    std::atomic<bool> m_cmdReconnect{false};
    std::atomic<time_t> m_cmdFailTime{0};
    std::atomic<int> m_cmdTryCount{0};
    // Written by no operation: what it should report is left open.
    uint64_t m_loginState = 0;
    std::array<std::unique_ptr<CRealPlay>, kMaxStreams> m_streams;
    std::array<_QD_CLIENTINFO, kMaxStreams> m_streamRecords;
    std::array<std::atomic<int>, kMaxStreams> m_streamTries;
    std::array<std::atomic<bool>, kMaxStreams> m_streamReconnect;
    std::array<std::atomic<bool>, kMaxStreams> m_streamClosing;
    std::array<std::atomic<time_t>, kMaxStreams> m_streamFailTimes;
    std::array<std::unique_ptr<QD_PLAYBACK_FILE_INFO>, kMaxStreams> m_fileRecords;
    std::atomic<time_t> m_heartbeatTime{0};
    std::atomic<bool> m_online{false};
    std::atomic<bool> m_logined{false};
    std::array<std::string, kMaxStreams> m_downloadNames;
    ThreadLib::ThreadMutex m_streamMutex;
    ThreadLib::ThreadMutex m_cmdMutex;
    // The upload channel; one upgrade at a time.
    std::unique_ptr<CUpgrade> m_upgrade;
    std::mutex m_upgradeMutex;

    // What other threads read of a slot without the stream lock: its kind,
    // and the queue and stage while one is attached. Written under the lock.
    std::array<std::atomic<StreamKind>, kMaxStreams> m_streamKinds;
    std::array<std::atomic<CDataQueue*>, kMaxStreams> m_queueViews;
    std::array<std::atomic<CDisplay*>, kMaxStreams> m_displayViews;
    std::atomic<int> m_openStreams{0};
    // Cleared by Logout: no frame or message goes out after it.
    std::atomic<bool> m_delivering{true};
    // Wakes the session thread early (a stream opened, the thread is ending).
    ThreadLib::Event m_wake{false, false};
};

template <typename Command>
int CClient::OnCommandChannel(Command command)
{
    if (!m_loginAccess || !m_online.load())
        return -1;
    return command(*m_loginAccess);
}

template <typename Command>
int CClient::OnStreamChannel(short index, Command command)
{
    int channel = 0;
    if (!StreamChannelNumber(index, channel))
        return -1;
    return OnCommandChannel([&](CLoginAccess& access) { return command(access, channel); });
}

}  // namespace netaccess_zul

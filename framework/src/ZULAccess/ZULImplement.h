// The per-device object of the access plug-in, kept in a device context's
// object slot: the device's connection data and login, its live stream,
// playback and download, PTZ, alarm subscriptions, network settings and
// firmware upgrade, all through the device protocol client's exported
// functions. Frames of the protocol client become the shared data records,
// its messages become host events.
#pragma once

#include "CZULCallbackRecord.h"

#include <qd/QdAccessPlugin.h>
#include <qdnet/QdNetTypes.h>

#include <ThreadLib/Event.h>
#include <ThreadLib/Thread.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace netaccess_zul {

class CZulEvent;

class ZULImplement : public ThreadLib::Thread {
public:
    ZULImplement();
    ~ZULImplement() override;

    // ---- Process-wide ----
    static int CnbSdkInit();
    static int CnbSdkRelease();
    static int SetWaitTime(int waitSeconds, int tries, int intervalSeconds);
    static int WaitTime() { return m_nWaitTime.load(); }

    // ---- Connection, login and live stream ----
    // Stores the connection data and tests that the device answers on its
    // port within the wait time: 0 reachable, -1 not.
    int Connect(const std::string& address, int port, const std::string& userName, const std::string& password,
                const std::string& deviceGuid, int encryptedLogin);
    int DisConnect();
    int Login();
    int Logout();
    int SetAutoConnect(int on);
    int GetVersion(__tagQdVersionInfo* version);
    int RealPlayStart(__tagQdChannelContext* channel, QdDataCallback callback, void* user);
    int RealPlayStop();

    static void MsgCallback(int loginHandle, long code, void* data, void* user);
    // The stream callback of every stream the object opens; user names the
    // stream's route (live, playback or download).
    static void AvDataCallback(int streamHandle, char* data, long length, _QD_STREAM_INFO* info, void* user);
    int CheckFrameRate(int, _QD_STREAM_INFO* info);
    int Ide(unsigned int milliseconds);
    void Repetition() override;

    // ---- Alarms ----
    int CreateEvent();
    int CloseEvent();
    int AddAlarmParam(const __tagQdChannelParam* channels, int count);
    int DelAlarmParam(const __tagQdChannelParam* channels, int count);
    int SetAlarmCallback(QdEventCallback callback, void* user);
    int AlarmStart() { return 0; }
    int AlarmStop() { return 0; }

    // ---- Recorded video and PTZ ----
    int SearchRecord(__tagQdChannelContext* channel, unsigned start, unsigned stop, __enumQdRecordMode mode,
                     QdRecordCallback callback, void* user);
    int PlaybackRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackParam* request,
                       QdDataCallback callback, void* user);
    int PlaybackNextRecord(int loginHandle, _QD_CLIENTINFO record);
    void SetPlaybackNextRecord(bool next);
    int PlaybackStop();
    int CloseRecordFile();
    int PlaybackCtrl(__tagQdPlayBackCtrl* control);
    int SeekFile(int position);
    int DownloadRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackParam* request,
                       QdDataCallback callback, void* user);
    int DownloadStop();
    int CtrlPtz(__tagQdPtzParam* ptz);

    // ---- Device search, network settings, upgrade ----
    static int StartSearchDevice(int reserved, QdResultCallback callback, void* user);
    static int StopSearchDevice();
    static int DeviceParamCallback(DSC_SEARCH_RESPONSE_INFO* reply, void* user);
    int GetNetParam(__tagQdDeviceNetParam* net, int reserved);
    int SetNetParam(__tagQdDeviceNetParam* net, int reserved);
    // Starts the upload; progress and outcome come as events 304.
    int Upgrade(const char* path);

private:
    enum class Route { Live, Playback, Download };
    struct StreamRoute {
        ZULImplement* owner;
        Route route;
    };

    void OnMessage(long code, void* data);
    void OnStreamData(Route route, char* data, long length, _QD_STREAM_INFO* info);
    void OnPlaybackData(char* data, long length, _QD_STREAM_INFO* info);
    void SendEvent(int type);
    void SendUpgradeEvent(int code, int percent);
    void SendDownloadEnd();
    void OnAlarmPush(const void* body);
    void LogMessage(const char* text);
    // A connection record of the object's address and account, channel and
    // stream type given.
    _QD_CLIENTINFO StreamRecord(int channel, int streamType) const;
    // Stops the playback stream so that a producer waiting on a full pacer
    // queue gives up; playback lock held.
    void StopPlaybackStream();
    int StartPlaybackFile(_QD_CLIENTINFO* record, QD_PLAYBACK_FILE_INFO* file);
    std::vector<QD_PLAYBACK_FILE_INFO> PlaybackFiles() const;
    // Names the device in the process-wide file lists: address and port.
    std::string FileListKey() const;
    // At the end of the list: stops once the pacer has delivered what it
    // holds. True when the playback has ended.
    bool FinishPlayback();

    // Process-wide.
    static std::atomic<int> m_nWaitTime;
    static std::atomic<int> m_nTryNum;
    static std::atomic<int> m_nTryInterval;
    static std::atomic<QdResultCallback> m_cbfun;

    std::string m_address;
    int m_port = 0;
    std::string m_userName;
    std::string m_password;
    std::string m_deviceGuid;

    mutable std::mutex m_liveMutex;
    std::string m_liveChannelGuid;  // live mutex
    std::atomic<__tagQdChannelContext*> m_liveChannel{nullptr};
    std::atomic<int> m_liveHandle{-1};
    std::atomic<QdDataCallback> m_liveCallback{nullptr};
    std::atomic<void*> m_liveUser{nullptr};
    std::atomic<QdEventCallback> m_eventCallback{nullptr};
    std::atomic<void*> m_eventUser{nullptr};

    // Playback: the pacer, stream and list position, changed by the host's
    // calls and by the object's thread under the playback lock.
    mutable std::recursive_mutex m_playbackMutex;
    std::unique_ptr<CZULCallbackRecord> m_pacerOwner;
    std::atomic<CZULCallbackRecord*> m_pacer{nullptr};
    std::atomic<int> m_playbackHandle{-1};
    std::atomic<bool> m_playbackStopping{false};
    std::atomic<QdDataCallback> m_playbackCallback{nullptr};
    std::atomic<void*> m_playbackUser{nullptr};
    _QD_CLIENTINFO m_playbackInfo{};
    int m_playbackChannel = 0;  // whose file list the playback follows
    int Nowfilenum = 0;
    bool m_playbackEnding = false;

    std::atomic<int> m_downloadHandle{-1};
    std::atomic<QdDataCallback> m_downloadCallback{nullptr};
    std::atomic<void*> m_downloadUser{nullptr};
    std::atomic<__tagQdChannelContext*> m_downloadChannel{nullptr};
    QD_PLAYBACK_FILE_INFO m_downloadFile{};
    std::atomic<uint32_t> m_downloadStop{0};

    std::mutex m_alarmMutex;
    CZulEvent* m_alarm = nullptr;  // alarm mutex
    std::atomic<int> m_autoConnect{0};
    std::atomic<int> m_loginHandle{-1};
    std::unique_ptr<_QD_CLIENTINFO> m_clientInfo;
    std::atomic<bool> m_liveStopped{false};
    std::atomic<bool> m_nextRecord{false};
    ThreadLib::Event m_wake{false, false};

    StreamRoute m_liveRoute{this, Route::Live};
    StreamRoute m_playbackRoute{this, Route::Playback};
    StreamRoute m_downloadRoute{this, Route::Download};
};

}  // namespace netaccess_zul
